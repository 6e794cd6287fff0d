/*
 * Computes the new samples of one tile for each filter, in picture coordinates, so a pattern or
 * distortion runs on across tile borders. Source pixels come from the unchanged plane through a
 * sampler local to the call, or from the prefiltered copy, and results go only to `out`. The
 * distortions share one loop, distort, and differ just in the function that maps a pixel centre to
 * its source point. Kernels that mix, such as glow, vignette and lens flare, read the old samples
 * from `out`, so it must be loaded before the call. No state outlives a call.
 */
#include "corvel_app/ops/filters/kernels.h"

#include <algorithm>
#include <cmath>

#include "common/luma.h"
#include "corvel_app/ops/filters/lattice.h"
#include "corvel_app/ops/filters/sampler.h"

namespace corvel_app::ops::filters {
namespace {

using raster::FloatBuffer;
using raster::TileKey;
constexpr int T = raster::tile_size;
// Size of the per-pixel stack arrays in bilinear, radial_blur_tile and halftone_tile; a plane with
// more channels than this would overrun them.
constexpr unsigned max_channels = 5;
constexpr double two_pi = 6.283185307179586;

struct Origin {
    std::int64_t x0, y0;
};
// Widened to 64 bits before the multiplication, so that adding an offset inside the tile cannot
// overflow at the far end of the 32-bit plane. With tiles of 256 pixels, column 3 starts at x =
// 768.
Origin origin(TileKey key) {
    return {std::int64_t(key.col) * T, std::int64_t(key.row) * T};
}

// The buffer starts out at the plane's default value, so a pixel the read leaves untouched holds
// that value.
FloatBuffer read_plane(const raster::TiledImage& img, const raster::Rect& r) {
    FloatBuffer b =
        FloatBuffer::filled(r.width(), r.height(), img.samples_per_pixel(), img.default_value());
    raster::read_tiles_into_buffer(b, img, r);
    return b;
}

// Bilinear read in premultiplied form at a source point given in pixel-centre coordinates
// (the half-pixel offset is taken off here), channels in `out`.
void bilinear(LruTileSampler& s, double sx, double sy, unsigned n, float* out) {
    // Moves from pixel-centre coordinates to pixel indices: sx = 10.5 gives u = 10 and a fraction
    // of 0, so pixel 10 comes back unblended; sx = 11 gives an even mix of pixels 10 and 11.
    const double u = sx - 0.5, v = sy - 0.5;
    const std::int32_t i = floor_to_i32(u), j = floor_to_i32(v);
    const float fx = float(u - std::floor(u)), fy = float(v - std::floor(v));
    // The saturating step keeps the right and lower neighbours inside 32 bits: at the last index a
    // pixel is its own neighbour.
    const std::int32_t i1 = raster::sat_add(i, 1), j1 = raster::sat_add(j, 1);
    float p00[max_channels], p10[max_channels], p01[max_channels], p11[max_channels];
    // Each pixel is copied out before the next lookup, so no pointer into the sampler has to stay
    // valid across a later call.
    std::copy_n(s.pixel(i, j), n, p00);
    std::copy_n(s.pixel(i1, j), n, p10);
    std::copy_n(s.pixel(i, j1), n, p01);
    std::copy_n(s.pixel(i1, j1), n, p11);
    for (unsigned c = 0; c < n; ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * fx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = top + (bottom - top) * fy;
    }
}

// Divides the colours by alpha, the last channel: a premultiplied 0.3 at alpha 0.6 becomes 0.5. A
// plane of one channel has no alpha and is left alone. Where alpha is almost zero the division is
// skipped, as it would blow up rounding noise; the clamp catches small overshoots elsewhere.
void unpremultiply(float* px, unsigned n) {
    if (n < 2) return;
    const float a = px[n - 1];
    if (a > 0.000001f)
        for (unsigned c = 0; c + 1 < n; ++c) px[c] = std::clamp(px[c] / a, 0.0f, 1.0f);
}

// The shared frame of the distortions: every pixel centre maps to a source point that is read
// bilinearly in premultiplied alpha.
template <class Map>
void distort(const TileInput& in, TileKey key, FloatBuffer& out, Map&& map) {
    // Blending premultiplied samples keeps the hidden colour of transparent pixels from bleeding
    // into the result, hence the unpremultiply after each read.
    LruTileSampler s(in.image, 32, true);
    s.hold_edges(in.held);
    const auto [x0, y0] = origin(key);
    const unsigned n = in.n;
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const auto src = map(double(x0 + q) + 0.5, double(y0 + r) + 0.5);
            float* px = out.data.data() + (std::size_t(r) * T + q) * n;
            bilinear(s, src[0], src[1], n, px);
            unpremultiply(px, n);
        }
}

// Blends the lattice values at the four corners of cell (ix, iy). The weights come in already
// smoothed by the caller, and `salt` selects the lattice field, so different salts give different
// patterns at the same place.
float noise_at(std::int64_t ix, std::int64_t iy, float wx, float wy, std::uint64_t salt) {
    const float c00 = lattice_unit(ix, iy, salt), c10 = lattice_unit(ix + 1, iy, salt);
    const float c01 = lattice_unit(ix, iy + 1, salt), c11 = lattice_unit(ix + 1, iy + 1, salt);
    const float top = c00 + (c10 - c00) * wx, bottom = c01 + (c11 - c01) * wx;
    return top + (bottom - top) * wy;
}

// The jittered point of lattice cell (i, j) of side c.
std::array<double, 2> cell_point(std::int64_t i, std::int64_t j, double c) {
    // The jitter depends only on the cell indices, so neighbouring tiles find the same point for a
    // shared cell. With c = 10, cell 2 and a lattice value of 0.25 the coordinate is 22.5.
    return {(double(i) + double(lattice_unit(i, j, 3))) * c,
            (double(j) + double(lattice_unit(i, j, 5))) * c};
}

}  // namespace

// Rotates the point about the centre by an angle that falls with the square of the distance: the
// full angle in the middle, a quarter of it at half the radius, none at the rim, so the twirl
// joins the untouched surroundings without a step.
std::array<double, 2> twirl_source(const TwirlParams& p, double x, double y) {
    const double dx = x - p.cx, dy = y - p.cy, d = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a radius of zero, or a NaN, also returns the point
    // unchanged before the division by the radius.
    if (!(d < p.radius)) return {x, y};
    const double t = 1.0 - d / p.radius, phi = t * t * p.angle;
    const double c = std::cos(phi), s = std::sin(phi);
    return {p.cx + dx * c - dy * s, p.cy + dx * s + dy * c};
}

std::array<double, 2> pinch_source(const PinchParams& p, double x, double y) {
    const double dx = x - p.cx, dy = y - p.cy, d = std::sqrt(dx * dx + dy * dy);
    if (!(d < p.radius) || d < 1e-9) return {x, y};
    // A factor above 1 reads from farther out and so shrinks the content; a negative strength
    // reads nearer the centre and enlarges it. With radius 100, strength 1 and d = 50, t is 0.5
    // and f is 1.15, so the source lies 57.5 from the centre.
    const double t = 1.0 - d / p.radius, f = 1.0 + t * t * p.strength * 0.6;
    return {p.cx + dx * f, p.cy + dy * f};
}

// Shifts the point by smooth noise on a lattice of 12-pixel cells, with separate salts so that the
// two axes move independently. Noise of 0.5 means no shift; 0.75 with a distortion of 20 moves the
// source by 5 pixels.
std::array<double, 2> glass_source(const GlassParams& p, double x, double y) {
    const double gx = x / 12.0, gy = y / 12.0;
    const std::int64_t ix = floor_to_i64(gx), iy = floor_to_i64(gy);
    const float fx = float(gx - std::floor(gx)), fy = float(gy - std::floor(gy));
    // These cubic weights have zero slope at both ends of a cell, so the lattice lines do not show
    // as creases in the glass.
    const float wx = fx * fx * (3.0f - 2.0f * fx), wy = fy * fy * (3.0f - 2.0f * fy);
    const float nx = noise_at(ix, iy, wx, wy, 11), ny = noise_at(ix, iy, wx, wy, 23);
    return {x + (double(nx) - 0.5) * p.distortion, y + (double(ny) - 0.5) * p.distortion};
}

std::array<double, 2> offset_source(const OffsetParams& p, double x, double y) {
    // Subtracting moves the content right and down for positive values, since this is the point
    // read from, not the point written to.
    double sx = x - p.across, sy = y - p.down;
    if (p.wrap) {
        auto wrap = [](double t, double m) {
            // fmod keeps the sign of its first argument, so a negative remainder is lifted by one
            // period: -19.5 with a width of 100 becomes 80.5.
            double r = std::fmod(t, m);
            return r < 0 ? r + std::fabs(m) : r;
        };
        sx = wrap(sx, p.width);
        sy = wrap(sy, p.height);
    }
    return {sx, sy};
}

void twirl_tile(const TileInput& in, const TwirlParams& p, TileKey key, FloatBuffer& out) {
    distort(in, key, out, [&](double x, double y) { return twirl_source(p, x, y); });
}
void pinch_tile(const TileInput& in, const PinchParams& p, TileKey key, FloatBuffer& out) {
    distort(in, key, out, [&](double x, double y) { return pinch_source(p, x, y); });
}
void wave_tile(const TileInput& in, const WaveParams& p, TileKey key, FloatBuffer& out) {
    distort(in, key, out, [&](double x, double y) {
        // Each axis is displaced by a sine of the other one, by at most `height` pixels: at y =
        // length / 4 the horizontal shift is the full height. `length` must not be zero.
        return std::array<double, 2>{x + p.height * std::sin(two_pi * y / p.length),
                                     y + p.height * std::sin(two_pi * x / p.length)};
    });
}
void glass_tile(const TileInput& in, const GlassParams& p, TileKey key, FloatBuffer& out) {
    distort(in, key, out, [&](double x, double y) { return glass_source(p, x, y); });
}
void offset_tile(const TileInput& in, const OffsetParams& p, TileKey key, FloatBuffer& out) {
    distort(in, key, out, [&](double x, double y) { return offset_source(p, x, y); });
}

void radial_blur_tile(const TileInput& in, const RadialBlurParams& p, TileKey key,
                      FloatBuffer& out) {
    LruTileSampler s(in.image, 64, true);
    s.hold_edges(in.held);
    const auto [x0, y0] = origin(key);
    const unsigned n = in.n;
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            float acc[max_channels] = {};
            const double x = double(x0 + q) + 0.5, y = double(y0 + r) + 0.5;
            for (int i = 0; i < 16; ++i) {
                // Sixteen samples run from the pixel itself towards the centre. The scale never
                // quite reaches 1 - k: with k = 0.4 the last one is 0.625. Pixels far from the
                // centre therefore smear over a longer path than those near it.
                const double sc = 1.0 - i * p.k * 0.0625;
                float v[max_channels];
                bilinear(s, p.cx + (x - p.cx) * sc, p.cy + (y - p.cy) * sc, n, v);
                // The weight is 1/16, and the sum stays premultiplied; the division by alpha comes
                // once, after the loop, so transparent samples add no colour.
                for (unsigned c = 0; c < n; ++c) acc[c] = v[c] * 0.0625f + acc[c];
            }
            unpremultiply(acc, n);
            std::copy_n(acc, n, out.data.data() + (std::size_t(r) * T + q) * n);
        }
}

void tilt_shift_tile(const TileInput& in, const TiltShiftParams& p, TileKey key, FloatBuffer& out) {
    // `copy` is dereferenced unchecked, so the caller must supply it for this kernel, as for
    // reduce_noise_tile and glow_tile.
    const FloatBuffer b = read_plane(*in.copy, key.rect());
    const std::int64_t y0 = origin(key).y0;
    const std::size_t row = std::size_t(T) * in.n;
    for (int r = 0; r < T; ++r) {
        // The mix is 0 inside the sharp band and rises to 1 over the feather. With centre 500,
        // half 100 and feather 50, row 625 lies 25.5 beyond the band and takes 0.51 of the copy.
        // The weight is the same along a row, and alpha is mixed too.
        double t = std::fabs(double(y0 + r) + 0.5 - p.centre) - p.half;
        if (t <= 0) t = 0;
        t /= p.feather;
        if (t >= 1) t = 1;
        const float w = float(t);
        float* o = out.data.data() + r * row;
        const float* bb = b.data.data() + r * row;
        for (std::size_t i = 0; i < row; ++i) o[i] = (bb[i] - o[i]) * w + o[i];
    }
}

void reduce_noise_tile(const TileInput& in, const ReduceNoiseParams& p, TileKey key,
                       FloatBuffer& out) {
    const FloatBuffer d = read_plane(*in.copy, key.rect());
    // `keep` is the share of the old sample that survives: old 0.8, copy 0.6 and keep 0.25 give
    // 0.65. Alpha goes through the same mix.
    for (std::size_t i = 0; i < out.data.size(); ++i)
        out.data[i] = (out.data[i] - d.data[i]) * p.keep + d.data[i];
}

void glow_tile(const TileInput& in, const GlowParams& p, TileKey key, FloatBuffer& out) {
    const FloatBuffer b = read_plane(*in.copy, key.rect());
    for (std::size_t i = 0; i < raster::tile_pixels; ++i)
        for (unsigned c = 0; c < in.nc; ++c) {
            const std::size_t at = i * in.n + c;
            const float o = out.data[at], bv = b.data[at];
            // Screen lightens and multiply darkens: two samples of 0.5 give 0.75 or 0.25. Strength
            // then moves the old value towards that result, so screen at strength 0.5 ends at
            // 0.625. Alpha is not touched.
            const float m = p.screen ? 1.0f - (1.0f - bv) * (1.0f - o) : bv * o;
            out.data[at] = (m - o) * p.strength + o;
        }
}

void comic_tile(const TileInput& in, const ComicParams& p, TileKey key, FloatBuffer& out) {
    const raster::Rect tr = key.rect();
    // One extra pixel on each side lets the 3 x 3 edge operator work at the tile's border without
    // a seam.
    const raster::Rect br{raster::sat_add(tr.x0, -1), raster::sat_add(tr.y0, -1),
                          raster::sat_add(tr.x1, 1), raster::sat_add(tr.y1, 1)};
    FloatBuffer a = read_plane(in.image, br);
    // Must come before the luminance pass: otherwise the picture's frame would be read as an edge
    // and drawn as a line.
    raster::continue_edges(a, br.x0, br.y0, in.held);
    const unsigned n = in.n;
    // Luminance of the border buffer once, so each pixel reads nine floats.
    std::vector<float> lum(a.width * a.height);
    for (std::size_t i = 0; i < lum.size(); ++i) {
        const float* px = a.data.data() + i * n;
        lum[i] = in.nc >= 3 ? common::rec709_luma(px[0], px[1], px[2]) : px[0];
    }
    // A tile at the 32-bit edge has a narrower border; such pixels treat the missing side as
    // its nearest row or column.
    const std::int64_t ox = std::int64_t(tr.x0) - br.x0, oy = std::int64_t(tr.y0) - br.y0;
    // Takes coordinates relative to the tile, where -1 is the border column or row. Normally ox is
    // 1, so L(-1, -1) reads buffer pixel (0, 0).
    auto L = [&](std::int64_t x, std::int64_t y) {
        x = std::clamp<std::int64_t>(x + ox, 0, std::int64_t(a.width) - 1);
        y = std::clamp<std::int64_t>(y + oy, 0, std::int64_t(a.height) - 1);
        return lum[std::size_t(y) * a.width + std::size_t(x)];
    };
    for (int r = 0; r < int(tr.height()); ++r)
        for (int q = 0; q < int(tr.width()); ++q) {
            const float tl = L(q - 1, r - 1), tm = L(q, r - 1), trr = L(q + 1, r - 1);
            const float ml = L(q - 1, r), mr = L(q + 1, r);
            const float bl = L(q - 1, r + 1), bm = L(q, r + 1), brr = L(q + 1, r + 1);
            // Sobel differences across and down. A luminance step of 0.25 along a straight
            // vertical edge already gives gx = 1, so stronger edges are cut to the same full
            // strength.
            const float gx = (trr + 2 * mr + brr) - (tl + 2 * ml + bl);
            const float gy = (bl + 2 * bm + brr) - (tl + 2 * tm + trr);
            const float e = std::min(std::sqrt(gx * gx + gy * gy), 1.0f);
            float* px = out.data.data() + (std::size_t(r) * T + q) * n;
            for (unsigned c = 0; c < in.nc; ++c) {
                if (!p.comic) {
                    px[c] = 1.0f - e;
                } else {
                    // Rounds to multiples of 1 / levels: with 4 levels 0.6 becomes 0.5. The
                    // outline then darkens towards black, fully from an edge strength of 0.5 when
                    // `outline` is 1.
                    const float qv = std::round(px[c] * p.levels) / p.levels;
                    const float o = std::min(p.outline * (e + e), 1.0f);
                    px[c] = (1.0f - o) * qv;
                }
            }
        }
}

void solarize_tile(const TileInput& in, TileKey, FloatBuffer& out) {
    for (std::size_t i = 0; i < raster::tile_pixels; ++i)
        for (unsigned c = 0; c < in.nc; ++c) {
            float& o = out.data[i * in.n + c];
            // Folds the range at the middle and doubles it, so 0.25 and 0.75 both become 0.5,
            // while 0.5 becomes 1.
            const float v = o > 0.5f ? 1.0f - o : o;
            o = std::min(2.0f * v, 1.0f);
        }
}

void vignette_tile(const TileInput& in, const VignetteParams& p, TileKey key, FloatBuffer& out) {
    const auto [x0, y0] = origin(key);
    // The floor of 1 keeps a tiny or zero radius from dividing by zero.
    const double rr = std::max(p.radius, 1.0);
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const double dy = double(y0 + r) - p.cy, dx = double(x0 + q) - p.cx;
            const float d = float(std::sqrt(dy * dy + dx * dx) / rr);
            float qd = d * d;
            if (qd >= 1.0f) qd = 1.0f;
            // Darkening grows with the square of the distance and stops growing at the radius.
            // Half-way out with strength 0.8 the factor is 1 - 0.25 * 0.8 = 0.8; beyond the radius
            // it stays at 0.2.
            const float g = 1.0f - qd * p.strength;
            float* px = out.data.data() + (std::size_t(r) * T + q) * in.n;
            for (unsigned c = 0; c < in.nc; ++c) px[c] *= g;
        }
}

void cell_tile(const TileInput& in, const CellParams& p, TileKey key, FloatBuffer& out) {
    LruTileSampler s(in.image, 64, false);
    s.hold_edges(in.held);
    const auto [x0, y0] = origin(key);
    const double c = p.cell;
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const double x = double(x0 + q), y = double(y0 + r);
            const std::int64_t gx = floor_to_i64(x / c), gy = floor_to_i64(y / c);
            double best = INFINITY;
            std::array<double, 2> pt{x, y};
            // Because the points are jittered, one in a neighbouring cell can be nearer than the
            // pixel's own. On a tie the first in scan order wins, which keeps the choice
            // repeatable.
            for (std::int64_t j = gy - 1; j <= gy + 1; ++j)
                for (std::int64_t i = gx - 1; i <= gx + 1; ++i) {
                    const auto f = cell_point(i, j, c);
                    const double d = (f[0] - x) * (f[0] - x) + (f[1] - y) * (f[1] - y);
                    if (d < best) {
                        best = d;
                        pt = f;
                    }
                }
            // All channels of the pixel under the winning point are taken as they are, alpha
            // included, so each cell comes out flat.
            std::copy_n(s.pixel(trunc_to_i32(pt[0]), trunc_to_i32(pt[1])), in.n,
                        out.data.data() + (std::size_t(r) * T + q) * in.n);
        }
}

void pointillize_tile(const TileInput& in, const DotsParams& p, TileKey key, FloatBuffer& out) {
    LruTileSampler s(in.image, 64, false);
    s.hold_edges(in.held);
    const auto [x0, y0] = origin(key);
    // `rad` is the squared dot radius, compared with squared distances to avoid a root: a cell of
    // 10 gives a radius of 5.5 and rad = 30.25.
    const double c = p.cell, rad = (c * 0.55) * (c * 0.55);
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            float* px = out.data.data() + (std::size_t(r) * T + q) * in.n;
            // Paper goes down first and dots cover it; a channel without a paper value gets 1.
            // Only colour is written, so the old alpha stays.
            for (unsigned k = 0; k < in.nc; ++k) px[k] = k < p.paper.size() ? p.paper[k] : 1.0f;
            const double x = double(x0 + q), y = double(y0 + r);
            const std::int64_t gx = floor_to_i64(x / c), gy = floor_to_i64(y / c);
            for (std::int64_t j = gy - 1; j <= gy + 1; ++j)
                for (std::int64_t i = gx - 1; i <= gx + 1; ++i) {
                    const auto f = cell_point(i, j, c);
                    // There is no early exit: where dots overlap, the last cell in scan order lies
                    // on top. The radius is less than one cell, so the 3 x 3 neighbourhood is
                    // enough.
                    if ((f[0] - x) * (f[0] - x) + (f[1] - y) * (f[1] - y) <= rad)
                        std::copy_n(s.pixel(trunc_to_i32(f[0]), trunc_to_i32(f[1])), in.nc, px);
                }
        }
}

void halftone_tile(const TileInput& in, const HalftoneParams& p, TileKey key, FloatBuffer& out) {
    LruTileSampler s(in.image, 64, false);
    s.hold_edges(in.held);
    const auto [x0, y0] = origin(key);
    const double d = p.dot;
    double sn[max_channels], cs[max_channels];
    for (unsigned k = 0; k < in.nc; ++k) {
        // Each channel's screen is turned 0.52 radians further than the one before, so the dots of
        // different channels do not line up.
        const double th = k * 0.52 + p.angle;
        sn[k] = std::sin(th);
        cs[k] = std::cos(th);
    }
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const double X = double(x0 + q) + 0.5, Y = double(y0 + r) + 0.5;
            float* px = out.data.data() + (std::size_t(r) * T + q) * in.n;
            for (unsigned k = 0; k < in.nc; ++k) {
                const double si = sn[k], co = cs[k];
                // Rotates the pixel into the channel's grid, finds the centre of its grid cell,
                // then rotates that centre back to read the one sample that sizes the whole dot.
                const double u = X * co + Y * si, v = Y * co - X * si;
                const double iu = std::floor(u / d), iv = std::floor(v / d);
                const double cu = d * (iu + 0.5), cv = d * (iv + 0.5);
                const double sx = co * cu - si * cv, sy = cv * co + cu * si;
                const float g = s.pixel(trunc_to_i32(sx), trunc_to_i32(sy))[k];
                const double du = u / d - (iu + 0.5), dv = v / d - (iv + 0.5);
                const double delta = std::sqrt(du * du + dv * dv);
                // The root makes the circle's area proportional to 1 - g: g = 0.75 gives a radius
                // of 0.35 cells, half that of g = 0. Distances are in cell units too, so the dot
                // size drops out. At g = 1 the radius is 0 and the pixel stays white.
                const double rad = 0.7 * std::sqrt(1.0 - double(g));
                px[k] = rad > delta ? 0.0f : 1.0f;
            }
        }
}

void clouds_tile(const TileInput& in, const CloudsParams& p, TileKey key, FloatBuffer& out) {
    const auto [x0, y0] = origin(key);
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const double x = double(x0 + q), y = double(y0 + r);
            float sum = 0.0f, amp = 0.5f;
            double f = 1.0 / p.scale;
            // Six layers of noise, each with half the amplitude and twice the frequency of the
            // last, the first having cells `scale` pixels wide. The amplitudes add up to 63/64, so
            // the sum stays just short of full weight. Each layer has its own salt.
            for (int o = 0; o < 6; ++o) {
                const double X = x * f, Y = y * f;
                const std::int64_t i = floor_to_i64(X), j = floor_to_i64(Y);
                const float tx = float(X - std::floor(X)), ty = float(Y - std::floor(Y));
                const float wx = tx * tx * (3.0f - 2.0f * tx), wy = ty * ty * (3.0f - 2.0f * ty);
                sum = sum + noise_at(i, j, wx, wy, 17 + o) * amp;
                amp *= 0.5f;
                f *= 2.0;
            }
            float* px = out.data.data() + (std::size_t(r) * T + q) * in.n;
            for (unsigned k = 0; k < in.nc; ++k) {
                // Missing colour entries fall back to 0 for the first colour and 1 for the second.
                const float a = k < p.a.size() ? p.a[k] : 0.0f;
                const float b = k < p.b.size() ? p.b[k] : 1.0f;
                px[k] = (b - a) * sum + a;
            }
            // The clouds replace the content entirely, so the tile becomes opaque where the plane
            // has alpha.
            if (in.n > in.nc) px[in.n - 1] = 1.0f;
        }
}

void lens_flare_tile(const TileInput& in, const LensFlareParams& p, TileKey key, FloatBuffer& out) {
    struct Ghost {
        double t, z;
        float w[3];
    };
    static constexpr Ghost ghosts[3] = {{0.5, 0.06, {0.9f, 0.6f, 0.3f}},
                                        {1.2, 0.04, {0.4f, 0.7f, 1.0f}},
                                        {1.6, 0.09, {0.6f, 1.0f, 0.6f}}};
    const auto [x0, y0] = origin(key);
    for (int r = 0; r < T; ++r)
        for (int q = 0; q < T; ++q) {
            const double x = double(x0 + q), y = double(y0 + r);
            const double r0 = std::sqrt((x - p.fx) * (x - p.fx) + (y - p.fy) * (y - p.fy)) / p.core;
            const double w = std::max(1.0 - r0, 0.0);
            // A wide glow that fades slowly plus a tight cubic peak that ends at r0 = 1. At the
            // flare's own position they give 0.6 + 1 = 1.6; at r0 = 1 only about 0.012 is left.
            const float core = float(0.02 / (r0 + 0.02)) * 0.6f + float(w * w * w);
            float sums[3] = {core, core, core};
            for (const Ghost& g : ghosts) {
                // Ghosts lie on the line from the flare through (cx, cy): t = 0.5 would fall
                // exactly on that point and t = 1 on the flare's mirror image.
                const double gx = (g.t * (p.cx - p.fx)) * 2.0 + p.fx;
                const double gy = (g.t * (p.cy - p.fy)) * 2.0 + p.fy;
                const double ratio =
                    std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy)) / (g.z * p.ghost_scale);
                if (ratio < 1.0) {
                    const float gv = float((1.0 - ratio) * 0.35);
                    for (int k = 0; k < 3; ++k) sums[k] = sums[k] + gv * g.w[k];
                }
            }
            float* px = out.data.data() + (std::size_t(r) * T + q) * in.n;
            for (unsigned k = 0; k < in.nc; ++k) {
                // Channels after the third reuse the third sum. The cap at 1 matters for the
                // screen below, which would otherwise overshoot white; with it the flare can only
                // lighten, for example 0.5 over 0.5 gives 0.75.
                const float v = std::min(p.strength * sums[std::min(k, 2u)], 1.0f);
                px[k] = 1.0f - (1.0f - v) * (1.0f - px[k]);
            }
        }
}

}  // namespace corvel_app::ops::filters
