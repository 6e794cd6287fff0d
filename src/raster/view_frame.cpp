#include "raster/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "common/pool.h"

// A frame of the view: each output pixel sampled from the level tiles the transform asks for,
// a row at a time and, where the processor has them, several pixels a step.
namespace raster {

namespace {

// std::floor without the library call (exact for the magnitudes of view coordinates).
inline double floor_fast(double v) {
    const double t = double(std::int64_t(v));
    return t > v ? t - 1 : t;
}

// Where an output pixel's centre lands on one axis of the render's level: the two bilinear
// neighbours (one pixel twice for nearest) as a tile of the frame's grid and a pixel in it.
struct AxisSample {
    std::uint32_t tile0 = 0, tile1 = 0;
    std::uint32_t px0 = 0, px1 = 0;
    float weight = 0;  // of the second neighbour
    bool inside = false;
    bool adjacent = false;    // the bilinear neighbours side by side in one tile
    std::uint8_t parity = 0;  // of the checker square's index
};

struct AxisParams {
    double extent;  // of the document
    double inv_u;   // a power of two: exact
    std::int64_t max;
    std::int64_t first_tile, tiles;
    double q;  // checker square in document pixels
    bool bilinear, checker;
};

inline std::uint32_t grid_tile(std::int64_t level_px, const AxisParams& p) {
    const std::int64_t t = (level_px >> 8) - p.first_tile;
    return std::uint32_t(t >= 0 && t < p.tiles ? t : p.tiles);
}

AxisSample axis_sample(double v, const AxisParams& p) {
    AxisSample s;
    s.inside = v >= 0 && v < p.extent;  // false for NaN
    if (!s.inside) return s;
    std::int64_t a, b;
    if (p.bilinear) {
        const double X = v * p.inv_u - 0.5;
        const double f0 = floor_fast(X);
        s.weight = float(X - f0);
        const std::int64_t i = std::int64_t(f0);
        a = std::clamp<std::int64_t>(i, 0, p.max);
        b = std::clamp<std::int64_t>(i + 1, 0, p.max);
    } else {
        a = b = std::int64_t(v * p.inv_u);
    }
    s.tile0 = grid_tile(a, p), s.tile1 = grid_tile(b, p);
    s.px0 = std::uint32_t(a & 255), s.px1 = std::uint32_t(b & 255);
    s.adjacent = p.bilinear && s.tile0 == s.tile1 && s.px1 == s.px0 + 1;
    // v is not negative here, so truncation is the floor.
    if (p.checker) s.parity = std::uint8_t(std::int64_t(v / p.q) & 1);
    return s;
}

[[gnu::always_inline]] inline __m128 load_texel(const std::uint8_t* p) {
    std::int32_t b;
    std::memcpy(&b, p, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(b), z), z));
}

// The two level rows an output row reads.
struct RowSample {
    const std::uint8_t* const* g0;
    const std::uint8_t* const* g1;
    std::size_t y0, y1;
    __m128 fy;
    RowSample(const std::uint8_t* const* grid, std::size_t gcols, const AxisSample& s)
        : g0(grid + s.tile0 * gcols),
          g1(grid + s.tile1 * gcols),
          y0(std::size_t(s.px0) << 10),
          y1(std::size_t(s.px1) << 10),
          fy(_mm_set1_ps(s.weight)) {}

    // Premultiplied R, G, B, A as floats 0..255, in the scalar rule's order of operations.
    [[gnu::always_inline]] __m128 sample(const AxisSample& sx, bool bilinear) const {
        const __m128 p00 = load_texel(g0[sx.tile0] + y0 + sx.px0 * 4);
        if (!bilinear) return p00;
        const __m128 p10 = load_texel(g0[sx.tile1] + y0 + sx.px1 * 4);
        const __m128 p01 = load_texel(g1[sx.tile0] + y1 + sx.px0 * 4);
        const __m128 p11 = load_texel(g1[sx.tile1] + y1 + sx.px1 * 4);
        const __m128 fx = _mm_set1_ps(sx.weight);
        const __m128 top = _mm_add_ps(p00, _mm_mul_ps(_mm_sub_ps(p10, p00), fx));
        const __m128 bottom = _mm_add_ps(p01, _mm_mul_ps(_mm_sub_ps(p11, p01), fx));
        return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy));
    }
};

// A sampled pixel over the background, to B, G, R, A bytes.
struct PixelShade {
    __m128 colour[2];
    bool background;
    explicit PixelShade(const ViewRenderOptions& o)
        : background(o.background != ViewRenderOptions::Background::none) {
        for (int k = 0; k < 2; ++k)
            colour[k] = _mm_setr_ps(float(o.colours[k][0]), float(o.colours[k][1]),
                                    float(o.colours[k][2]), 0.0f);
    }
    [[gnu::always_inline]] void put(__m128 px, unsigned k, std::uint8_t* o) const {
        put(px, k, o, background);
    }
    [[gnu::always_inline]] void put(__m128 px, unsigned k, std::uint8_t* o, bool background) const {
        __m128 v = px;
        if (background) {
            const float a = _mm_cvtss_f32(_mm_shuffle_ps(px, px, _MM_SHUFFLE(3, 3, 3, 3))) / 255.0f;
            v = _mm_add_ps(_mm_mul_ps(colour[k & 1], _mm_set1_ps(1 - a)), px);
        }
        // to_byte on each lane, R and B swapped.
        v = _mm_min_ps(_mm_max_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_setzero_ps()),
                       _mm_set1_ps(255.0f));
        __m128i b = _mm_cvttps_epi32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)));
        b = _mm_packs_epi32(b, b);
        std::uint32_t r = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(b, b)));
        if (background) r |= 0xFF000000u;
        std::memcpy(o, &r, 4);
    }
};

using RowFn = void (*)(const AxisSample*, std::uint32_t, const RowSample&, std::uint8_t,
                       const PixelShade&, std::uint32_t, std::uint8_t*);

// One output row of a frame without rotation, sampled at the columns' precomputed places.
template <bool Bilinear, bool Background>
void shade_row_sse2(const AxisSample* cols, std::uint32_t width, const RowSample& row_in,
                    std::uint8_t parity, const PixelShade& shade_in, std::uint32_t outside,
                    std::uint8_t* o) {
    // Copies, so that the stores into the frame need not be assumed to change them.
    const RowSample row = row_in;
    const PixelShade shade = shade_in;
    for (std::uint32_t i = 0; i < width; ++i, o += 4) {
        if (!cols[i].inside)
            std::memcpy(o, &outside, 4);
        else
            shade.put(row.sample(cols[i], Bilinear), cols[i].parity ^ parity, o, Background);
    }
}

// The first step of RowSample::sample's bilinear rule for neighbours side by side in memory:
// the upper pair's blend in the low half, the lower pair's in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 blend_pairs_avx2(
    const std::uint8_t* upper, const std::uint8_t* lower, float fx) {
    const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper));
    const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower));
    const __m128i m = _mm_unpacklo_epi32(u, l);  // p00 p01 p10 p11
    const __m256 left = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(m));
    const __m256 right = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(m, m)));
    return _mm256_add_ps(left, _mm256_mul_ps(_mm256_sub_ps(right, left), _mm256_set1_ps(fx)));
}

// PixelShade::put for two pixels, one in each half.
[[gnu::target("avx2"), gnu::always_inline]] inline void put_pair_avx2(__m256 px, __m256 colour,
                                                                      bool background,
                                                                      std::uint8_t* o) {
    __m256 v = px;
    if (background) {
        const __m256 a = _mm256_div_ps(px, _mm256_set1_ps(255.0f));
        const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_permute_ps(a, 0xFF));
        v = _mm256_add_ps(_mm256_mul_ps(colour, rest), px);
    }
    v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()),
                      _mm256_set1_ps(255.0f));
    const __m256i w = _mm256_cvttps_epi32(_mm256_permute_ps(v, _MM_SHUFFLE(3, 0, 1, 2)));
    const __m128i h = _mm_packs_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
    __m128i b = _mm_packus_epi16(h, h);
    if (background) b = _mm_or_si128(b, _mm_set1_epi32(std::int32_t(0xFF000000u)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), b);
}

// shade_row_sse2 two pixels a step where both are inside and, for bilinear, have their
// neighbours side by side; the same operations on each lane, so the same bytes.
template <bool Bilinear, bool Background>
[[gnu::target("avx2")]] void shade_row_avx2(const AxisSample* cols, std::uint32_t width,
                                            const RowSample& row_in, std::uint8_t parity,
                                            const PixelShade& shade_in, std::uint32_t outside,
                                            std::uint8_t* o) {
    // Copies, so that the stores into the frame need not be assumed to change them.
    const RowSample row = row_in;
    const PixelShade shade = shade_in;
    __m256 colours[4];  // by the two pixels' checker squares
    for (int k = 0; k < 4; ++k)
        colours[k] = _mm256_set_m128(shade.colour[k >> 1], shade.colour[k & 1]);
    const __m256 fy = _mm256_set1_ps(_mm_cvtss_f32(row.fy));
    auto one = [&](const AxisSample& e, std::uint8_t* q) {
        if (!e.inside)
            std::memcpy(q, &outside, 4);
        else
            shade.put(row.sample(e, Bilinear), e.parity ^ parity, q, Background);
    };
    std::uint32_t i = 0;
    for (; i + 1 < width; i += 2, o += 8) {
        const AxisSample& c = cols[i];
        const AxisSample& d = cols[i + 1];
        const bool pair = Bilinear ? c.adjacent && d.adjacent : c.inside && d.inside;
        if (!pair) {
            one(c, o);
            one(d, o + 4);
            continue;
        }
        __m256 px;
        if (Bilinear) {
            const __m256 tc = blend_pairs_avx2(row.g0[c.tile0] + row.y0 + c.px0 * 4,
                                               row.g1[c.tile0] + row.y1 + c.px0 * 4, c.weight);
            const __m256 td = blend_pairs_avx2(row.g0[d.tile0] + row.y0 + d.px0 * 4,
                                               row.g1[d.tile0] + row.y1 + d.px0 * 4, d.weight);
            const __m256 top = _mm256_permute2f128_ps(tc, td, 0x20);
            const __m256 bottom = _mm256_permute2f128_ps(tc, td, 0x31);
            px = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy));
        } else {
            std::int32_t pc, pd;
            std::memcpy(&pc, row.g0[c.tile0] + row.y0 + c.px0 * 4, 4);
            std::memcpy(&pd, row.g0[d.tile0] + row.y0 + d.px0 * 4, 4);
            px = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_setr_epi32(pc, pd, 0, 0)));
        }
        const unsigned k = ((c.parity ^ parity) & 1) | (((d.parity ^ parity) & 1) << 1);
        put_pair_avx2(px, colours[k], Background, o);
    }
    if (i < width) one(cols[i], o);
}

}  // namespace

namespace {

RowFn pick_row_fn(bool bilinear, bool background) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return bilinear ? (background ? shade_row_avx2<true, true> : shade_row_avx2<true, false>)
                        : (background ? shade_row_avx2<false, true> : shade_row_avx2<false, false>);
    return bilinear ? (background ? shade_row_sse2<true, true> : shade_row_sse2<true, false>)
                    : (background ? shade_row_sse2<false, true> : shade_row_sse2<false, false>);
}

}  // namespace

namespace {

// The rows of a turned frame. The range of columns whose pixel centres land inside the picture
// is found from the row's two end points (the place moves linearly along a row), a column to
// spare on each side; every pixel in it is still tested, so the range only spares the work of
// the pixels plainly outside. Inside, a pixel whose bilinear neighbours sit side by side in one
// level tile reads them straight from it.
struct TurnedRows {
    const double* dx;
    const double* bx;
    ViewTransform v;
    double det;
    AxisParams ax, ay;
    const std::uint8_t* const* grid;
    std::size_t gcols;
    const PixelShade& shade;
    std::uint32_t outside;
    bool bilinear;

    // The columns [lo, hi) where the place along one axis, p(i) = p0 + i * step, may lie in
    // [0, extent), widened by two columns; all of them when the step is not finite.
    static void inside_columns(double p0, double p1, std::uint32_t width, double extent,
                               std::int64_t& lo, std::int64_t& hi) {
        const double step = width > 1 ? (p1 - p0) / double(width - 1) : 0.0;
        if (!std::isfinite(p0) || !std::isfinite(step)) return;
        if (std::abs(step) < 1e-300) {
            if (!(p0 >= -1 && p0 <= extent + 1)) hi = lo;
            return;
        }
        double a = (0 - p0) / step, b = (extent - p0) / step;
        if (a > b) std::swap(a, b);
        if (!(b > -1e18) || !(a < 1e18)) {
            hi = lo;
            return;
        }
        lo = std::max(lo, std::int64_t(std::floor(std::max(a, -1e18))) - 2);
        hi = std::min(hi, std::int64_t(std::ceil(std::min(b, 1e18))) + 2);
    }

    // A pixel inside the picture whose four bilinear neighbours lie side by side in one level
    // tile: axis_sample's rule for it without its clamps, its tile lookups twice over and the
    // checker square's division, which only a pixel the background shows through needs (over
    // an opaque sample the background's share is 0). False, with nothing written, otherwise.
    [[gnu::always_inline]] bool interior(double x, double y, std::uint8_t* q) const {
        const double X = x * ax.inv_u - 0.5, Y = y * ay.inv_u - 0.5;
        const double fx0 = floor_fast(X), fy0 = floor_fast(Y);
        const std::int64_t ix = std::int64_t(fx0), iy = std::int64_t(fy0);
        if (ix < 0 || iy < 0 || ix >= ax.max || iy >= ay.max || (ix & 255) == 255 ||
            (iy & 255) == 255)
            return false;
        const std::int64_t tc = (ix >> 8) - ax.first_tile, tr = (iy >> 8) - ay.first_tile;
        if (tc < 0 || tc >= ax.tiles || tr < 0 || tr >= ay.tiles) return false;
        const std::uint8_t* t = grid[std::size_t(tr) * gcols + std::size_t(tc)] +
                                (std::size_t(iy & 255) << 10) + std::size_t(ix & 255) * 4;
        const __m128 p00 = load_texel(t), p10 = load_texel(t + 4);
        const __m128 p01 = load_texel(t + 1024), p11 = load_texel(t + 1028);
        const __m128 fx = _mm_set1_ps(float(X - fx0)), fy = _mm_set1_ps(float(Y - fy0));
        const __m128 top = _mm_add_ps(p00, _mm_mul_ps(_mm_sub_ps(p10, p00), fx));
        const __m128 bottom = _mm_add_ps(p01, _mm_mul_ps(_mm_sub_ps(p11, p01), fx));
        const __m128 px = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy));
        unsigned parity = 0;
        if (ax.checker && _mm_cvtss_f32(_mm_shuffle_ps(px, px, _MM_SHUFFLE(3, 3, 3, 3))) < 255.0f)
            parity = unsigned((std::int64_t(x / ax.q) ^ std::int64_t(y / ay.q)) & 1);
        shade.put(px, parity, q);
        return true;
    }

    void draw(double row_y, std::uint32_t width, std::uint8_t* o) const {
        const double Y = row_y - v.f;
        const double cy = v.c * Y, ay_ = v.a * Y;
        std::int64_t lo = 0, hi = width;
        inside_columns((dx[0] - cy) / det, (dx[width - 1] - cy) / det, width, ax.extent, lo, hi);
        inside_columns((bx[0] + ay_) / det, (bx[width - 1] + ay_) / det, width, ay.extent, lo, hi);
        lo = std::clamp<std::int64_t>(lo, 0, width);
        hi = std::clamp<std::int64_t>(hi, lo, width);
        for (std::int64_t i = 0; i < lo; ++i) std::memcpy(o + 4 * i, &outside, 4);
        for (std::int64_t i = hi; i < std::int64_t(width); ++i) std::memcpy(o + 4 * i, &outside, 4);
        // The places first, a row span at a time: the divisions run several lanes a step.
        thread_local std::vector<double> xs, ys;
        xs.resize(width), ys.resize(width);
        for (std::int64_t i = lo; i < hi; ++i) xs[i] = (dx[i] - cy) / det;
        for (std::int64_t i = lo; i < hi; ++i) ys[i] = (bx[i] + ay_) / det;
        for (std::int64_t i = lo; i < hi; ++i) {
            std::uint8_t* q = o + 4 * i;
            const double x = xs[i], y = ys[i];
            if (!(x >= 0 && x < ax.extent && y >= 0 && y < ay.extent)) {
                std::memcpy(q, &outside, 4);
                continue;
            }
            if (bilinear && interior(x, y, q)) continue;
            const AxisSample sx = axis_sample(x, ax);
            const AxisSample sy = axis_sample(y, ay);
            const RowSample row(grid, gcols, sy);
            shade.put(row.sample(sx, bilinear), sx.parity ^ sy.parity, q);
        }
    }
};

}  // namespace

namespace {

// The mip level a view of width x height samples, and the range of that level's tiles under the
// inverse image of the output rect (a level pixel to spare for the bilinear neighbours); the
// range is empty when the view cannot be inverted.
struct ViewSpan {
    std::uint32_t level = 0;
    std::int64_t col0 = 0, col1 = -1, row0 = 0, row1 = -1;
};

ViewSpan view_span(const Document& doc, const ViewTransform& v, std::uint32_t width,
                   std::uint32_t height) {
    ViewSpan span;
    const std::uint32_t n = top_view_level(doc);
    const double s = v.scale();
    if (s < 1) {
        const double lv = std::floor(std::log2(1.0 / s));
        span.level = std::uint32_t(std::clamp(lv, 0.0, double(n)));
    }
    const double u = double(std::uint64_t(1) << span.level);
    const double W = doc.width, H = doc.height;
    const double det = v.a * v.d - v.b * v.c;
    const std::int64_t lw = std::int64_t(std::ceil(W / u)), lh = std::int64_t(std::ceil(H / u));
    if (!(std::isfinite(det) && det != 0) || lw <= 0 || lh <= 0) return span;
    const std::int64_t max_x = lw - 1, max_y = lh - 1;
    auto inverse = [&](double X, double Y, double& x, double& y) {
        X -= v.e, Y -= v.f;
        x = (v.d * X - v.c * Y) / det;
        y = (-v.b * X + v.a * Y) / det;
    };
    double xs[4], ys[4];
    inverse(0, 0, xs[0], ys[0]);
    inverse(width, 0, xs[1], ys[1]);
    inverse(0, height, xs[2], ys[2]);
    inverse(width, height, xs[3], ys[3]);
    const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    auto level_px = [&](double d, std::int64_t hi) {
        if (!(d == d)) return std::int64_t(0);
        return std::int64_t(std::clamp(std::floor(d / u), 0.0, double(hi)));
    };
    span.col0 = level_px(x0 - u, max_x) >> 8, span.col1 = level_px(x1 + u, max_x) >> 8;
    span.row0 = level_px(y0 - u, max_y) >> 8, span.row1 = level_px(y1 + u, max_y) >> 8;
    return span;
}

// True when no pixel centre of the width x height frame can land inside the picture: the
// inverse image of the whole frame lies more than a document pixel past one of its sides.
// Such a frame is the outside colour alone and reads no level tile. A frame nearer the edge
// than that goes the ordinary way, which tests each pixel.
bool frame_misses_picture(const Document& doc, const ViewTransform& v, std::uint32_t width,
                          std::uint32_t height) {
    const double det = v.a * v.d - v.b * v.c;
    if (!(std::isfinite(det) && det != 0) || !std::isfinite(v.e) || !std::isfinite(v.f))
        return false;
    double xs[4], ys[4];
    const double X[4] = {0, double(width), 0, double(width)};
    const double Y[4] = {0, 0, double(height), double(height)};
    for (int i = 0; i < 4; ++i) {
        const double dx = X[i] - v.e, dy = Y[i] - v.f;
        xs[i] = (v.d * dx - v.c * dy) / det;
        ys[i] = (-v.b * dx + v.a * dy) / det;
    }
    const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    return x1 < -1 || y1 < -1 || x0 > double(doc.width) + 1 || y0 > double(doc.height) + 1;
}

}  // namespace

bool view_tiles_made(const ViewCache& cache, const Document& doc, const ViewTransform& view,
                     std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || frame_misses_picture(doc, view, width, height)) return true;
    const ViewSpan span = view_span(doc, view, width, height);
    if (span.col1 < span.col0 || span.row1 < span.row0) return true;
    return cache.holds_current(span.level, span.col0, span.row0, span.col1, span.row1);
}

std::vector<std::uint8_t> render_view_mipmapped(ViewCache& cache, const Document& doc,
                                                std::uint64_t stamp, const ViewTransform& v,
                                                std::uint32_t width, std::uint32_t height,
                                                const ViewRenderOptions& options,
                                                const RenderCancelled& cancelled) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4, 0);
    if (width == 0 || height == 0) return out;
    if (frame_misses_picture(doc, v, width, height)) {
        // In the margin around the picture: neither the level tiles at its edge, which the
        // clamped span would fetch and wait for, nor a pass over the pixels.
        for (std::size_t i = 0; i < out.size(); i += 4)
            std::memcpy(&out[i], options.outside.data(), 4);
        return out;
    }
    const ViewSpan span = view_span(doc, v, width, height);
    const std::uint32_t L = span.level;
    const double s = v.scale();
    const bool bilinear = options.smooth || s < 1;
    const double u = double(std::uint64_t(1) << L);
    const bool checker = options.background == ViewRenderOptions::Background::checkerboard;
    const double q = checker ? double(std::max(options.square, 1u)) / s : 1.0;
    const double W = doc.width, H = doc.height;
    const double det = v.a * v.d - v.b * v.c;
    const bool invertible = std::isfinite(det) && det != 0;
    auto inverse = [&](double X, double Y, double& x, double& y) {
        X -= v.e, Y -= v.f;
        x = (v.d * X - v.c * Y) / det;
        y = (-v.b * X + v.a * Y) / det;
    };
    // Level pixels of the document: the clamp range of the bilinear neighbours.
    const std::int64_t lw = std::int64_t(std::ceil(W / u)), lh = std::int64_t(std::ceil(H / u));
    const std::int64_t max_x = std::max<std::int64_t>(lw - 1, 0),
                       max_y = std::max<std::int64_t>(lh - 1, 0);
    const std::int64_t tc0 = span.col0, tc1 = span.col1, tr0 = span.row0, tr1 = span.row1;
    const std::int64_t tcols = tc1 - tc0 + 1, trows = tr1 - tr0 + 1;
    std::vector<ViewTile> tiles(tcols > 0 && trows > 0 ? std::size_t(tcols * trows) : 0);
    if (!LevelTileFetch::fetch(cache, doc, stamp, L, tc0, tr0, tcols, tiles, options,
                               cancelled ? &cancelled : nullptr))
        return {};
    // Building missing tiles stores their lower levels too, and under a tight budget those
    // stores can push out level tiles this render fetched earlier; keeping the frame's own
    // tiles as the most recent lets the next frame of the same view hit them all.
    if (L > 0)
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] != cache.blank_)
                cache.retain({L, std::int32_t(tc0 + std::int64_t(i) % tcols),
                              std::int32_t(tr0 + std::int64_t(i) / tcols)},
                             tiles[i], stamp);
    // Tile rows and columns one past the frame's range point at the blank tile, so a sample
    // outside the fetched tiles reads zeros.
    const std::int64_t gx = std::max<std::int64_t>(tcols, 0), gy = std::max<std::int64_t>(trows, 0);
    const std::size_t gcols = std::size_t(gx) + 1;
    std::vector<const std::uint8_t*> grid(gcols * std::size_t(gy + 1), cache.blank_->data());
    for (std::size_t r = 0; r < std::size_t(gy); ++r)
        for (std::size_t c = 0; c < std::size_t(gx); ++c)
            grid[r * gcols + c] = tiles[r * std::size_t(gx) + c]->data();
    const AxisParams px_axis{W, 1.0 / u, max_x, tc0, gx, q, bilinear, checker};
    const AxisParams py_axis{H, 1.0 / u, max_y, tr0, gy, q, bilinear, checker};
    const PixelShade shade(options);
    std::uint32_t outside;
    std::memcpy(&outside, options.outside.data(), 4);
    auto fill_outside = [&](std::uint8_t* o, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) std::memcpy(o + 4 * i, &outside, 4);
    };

    // Without rotation or shear an output column always maps to the same document x and a row
    // to the same y (the cross terms are zeros), so each axis is sampled once per frame.
    const bool separable = invertible && v.b == 0 && v.c == 0 && std::isfinite(v.a) &&
                           std::isfinite(v.d) && std::isfinite(v.e) && std::isfinite(v.f);
    if (separable) {
        std::vector<AxisSample> cols(width), rows(height);
        for (std::uint32_t i = 0; i < width; ++i) {
            double x, y;
            inverse(i + 0.5, 0.5, x, y);
            cols[i] = axis_sample(x, px_axis);
        }
        for (std::uint32_t j = 0; j < height; ++j) {
            double x, y;
            inverse(0.5, double(j) + 0.5, x, y);
            rows[j] = axis_sample(y, py_axis);
        }
        const RowFn shade_row = pick_row_fn(bilinear, shade.background);
        common::parallel_for_chunks(height, [&](std::size_t j0, std::size_t j1) {
            for (std::size_t j = j0; j < j1; ++j) {
                std::uint8_t* o = out.data() + j * std::size_t(width) * 4;
                if (!rows[j].inside)
                    fill_outside(o, width);
                else
                    shade_row(cols.data(), width, RowSample(grid.data(), gcols, rows[j]),
                              rows[j].parity, shade, outside, o);
            }
        });
        return out;
    }

    if (!invertible) {
        fill_outside(out.data(), std::size_t(width) * height);
        return out;
    }
    // A turned or sheared view: per column the products of the output x, computed once, so a
    // pixel's place costs two subtractions and two divisions, the same operations in the same
    // order as the inverse above; a row's pixels outside the picture form one span or two.
    std::vector<double> dx(width), bx(width);
    for (std::uint32_t i = 0; i < width; ++i) {
        const double X = (i + 0.5) - v.e;
        dx[i] = v.d * X;
        bx[i] = -v.b * X;
    }
    const TurnedRows rows{dx.data(),   bx.data(), v,     det,     px_axis, py_axis,
                          grid.data(), gcols,     shade, outside, bilinear};
    common::parallel_for_chunks(height, [&](std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j)
            rows.draw(double(j) + 0.5, width, out.data() + j * std::size_t(width) * 4);
    });
    return out;
}

}  // namespace raster
