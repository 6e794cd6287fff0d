// warp_image: each destination pixel takes ceil(spread) x ceil(spread) sub-samples (1 to 4 a
// side, the spread being how far its neighbours' centres land from its own in the source), each
// a bicubic, bilinear or nearest read of the premultiplied source. The taps find their source
// tile by index on a grid over the stored keys, a tap row's weights are worked once per
// sub-sample, two bicubic sub-samples share the lanes of one AVX2 register, and whatever reads
// only the transparent outside of the picture (whole tiles, pixels, sub-samples) is left at
// the zeros it would sum to. Every sum runs in the order and with the operations of the plain
// per-tap road (tests/raster/ops/warp_reference.h), so the bits are the same.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <immintrin.h>

#include "raster/transform.h"
#include "raster/transform_internal.h"

namespace raster {

namespace {

using warp_detail::map_point;

// The Keys cubic (a = -0.5) weights of fraction t for the taps -1, 0, 1 and 2, lane by lane with
// the operations, in the order, of
//   w(-1) = -0.5 t^3 + t^2 - 0.5 t   w(0) = 1.5 t^3 - 2.5 t^2 + 1
//   w(1) = -1.5 t^3 + 2 t^2 + 0.5 t  w(2) = 0.5 t^3 - 0.5 t^2
// written left to right in single precision (t^2 of w(-1) as (1 t) t, the same bits).
[[gnu::always_inline]] inline __m128 keys_weights(float t) {
    const __m128 T = _mm_set1_ps(t);
    const __m128 cubed =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_setr_ps(-0.5f, 1.5f, -1.5f, 0.5f), T), T), T);
    const __m128 squared = _mm_mul_ps(_mm_mul_ps(_mm_setr_ps(1.0f, 2.5f, 2.0f, 0.5f), T), T);
    const __m128 sum =
        _mm_add_ps(cubed, _mm_xor_ps(squared, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f)));
    const float half_t = 0.5f * t;
    const __m128 ends = _mm_add_ps(sum, _mm_setr_ps(-half_t, 1.0f, half_t, 0.0f));
    // w(2) has no third term: its lane is the sum as it stands.
    const __m128 last = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return _mm_or_ps(_mm_and_ps(last, sum), _mm_andnot_ps(last, ends));
}

// What every tile of one warp shares.
struct WarpPlan {
    const TiledImage* source = nullptr;
    Matrix3 inv{};
    bool affine = false;  // w is 1 everywhere: no division
    ResampleFilter filter = ResampleFilter::bilinear;
    unsigned n = 0;
    bool has_extra = false, one_alpha = false, flt = false;
    // The pixel a tap reads where no tile is stored: the default, premultiplied as the tiles
    // are; all zeros lets reads of only such pixels be left out.
    std::vector<float> default_pixel;
    bool zero_default = false;
    // The stored tiles' keys: col0 <= col < col1, row0 <= row < row1; their pixels' box.
    std::int64_t col0 = 0, row0 = 0, col1 = 0, row1 = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One worker's source tiles as the taps read them (floats, premultiplied where the source has
// an extra channel), loaded when first read, at most `limit` at a time; found through a grid
// over the stored keys rather than a hash of keys.
class TapTiles {
  public:
    explicit TapTiles(const WarpPlan& plan)
        : plan_(plan), cols_(std::uint64_t(plan.col1 - plan.col0)) {
        // A picture whose tiles lie far apart keeps its few slots by key instead: the grid
        // would take memory for every empty place between them.
        const std::uint64_t cells = cols_ * std::uint64_t(plan.row1 - plan.row0);
        if (cells <= most_grid_cells) dense_.assign(std::size_t(cells), unknown);
    }

    // The samples of tile (col, row), row-major; null where the source stores none.
    [[gnu::always_inline]] const float* tile(std::int32_t col, std::int32_t row) {
        if (col < plan_.col0 || col >= plan_.col1 || row < plan_.row0 || row >= plan_.row1)
            return nullptr;
        const std::uint64_t cell =
            std::uint64_t(row - plan_.row0) * cols_ + std::uint64_t(col - plan_.col0);
        const std::int32_t s = slot(cell);
        if (s >= 0) return loaded_[std::size_t(s)].data();
        if (s == absent) return nullptr;
        return load(cell, {col, row});
    }
    // A tap's samples: its tile's, or the default pixel.
    [[gnu::always_inline]] const float* tap(std::int32_t x, std::int32_t y) {
        const float* t = tile(x >> tile_shift, y >> tile_shift);
        return t ? t + (std::size_t(y & 255) * tile_size + std::size_t(x & 255)) * plan_.n
                 : plan_.default_pixel.data();
    }
    // Called before `tiles` more may be read: the pointers read since stay valid until the
    // next call.
    void make_room(std::size_t tiles) {
        if (used_ + tiles > limit) forget();
    }
    // A new destination tile: nothing kept from the last one but the buffers' storage.
    void forget() {
        for (std::uint64_t c : touched_) slot(c) = unknown;
        touched_.clear();
        used_ = 0;
    }

  private:
    static constexpr std::int32_t unknown = -2, absent = -1;
    static constexpr std::size_t limit = 32;
    static constexpr std::uint64_t most_grid_cells = std::uint64_t(1) << 18;

    [[gnu::always_inline]] std::int32_t& slot(std::uint64_t cell) {
        if (!dense_.empty()) return dense_[std::size_t(cell)];
        return sparse_.try_emplace(cell, unknown).first->second;
    }

    const float* load(std::uint64_t cell, TileKey key) {
        touched_.push_back(cell);
        if (!plan_.source->tile(key)) {
            slot(cell) = absent;
            return nullptr;
        }
        if (used_ == loaded_.size()) loaded_.emplace_back(tile_pixels * plan_.n);
        FloatBuffer buf;
        buf.width = tile_size, buf.height = tile_size, buf.channels = plan_.n;
        buf.data = std::move(loaded_[used_]);
        const Rect r = key.rect();
        // A tile at the 32-bit end is cut short: the rest reads as the default.
        if (r.width() < tile_size || r.height() < tile_size)
            std::fill(buf.data.begin(), buf.data.end(), plan_.source->default_value());
        read_tiles_into_buffer(buf, *plan_.source, r);
        const unsigned n = plan_.n;
        if (plan_.has_extra && n > 1)
            for (std::size_t p = 0; p < tile_pixels; ++p) {
                float* px = buf.data.data() + p * n;
                for (unsigned c = 0; c + 1 < n; ++c) px[c] *= px[n - 1];
            }
        loaded_[used_] = std::move(buf.data);
        slot(cell) = std::int32_t(used_);
        return loaded_[used_++].data();
    }

    const WarpPlan& plan_;
    std::uint64_t cols_;
    // Per tile place of the grid: unknown, absent, or the index of its loaded samples.
    std::vector<std::int32_t> dense_;
    std::unordered_map<std::uint64_t, std::int32_t> sparse_;
    std::vector<std::uint64_t> touched_;
    std::vector<std::vector<float>> loaded_;
    std::size_t used_ = 0;
};

// Whether a tap place can be told apart from the far outside: beyond 2^40 pixels every tap
// lands on the 32-bit ends, where no tile is stored (a place that is not a number too).
[[gnu::always_inline]] inline bool near_enough(double fu, double fv) {
    constexpr double far = double(std::int64_t(1) << 40);
    return std::abs(fu) < far && std::abs(fv) < far;
}

// Whether the 4 x 4 taps from (iu - 1, iv - 1) lie in one tile, with coordinates away from the
// 32-bit ends.
[[gnu::always_inline]] inline bool block_in_one_tile(std::int64_t iu, std::int64_t iv) {
    constexpr std::int64_t far = std::int64_t(1) << 30;
    return iu > -far && iu < far && iv > -far && iv < far &&
           ((iu - 1) >> tile_shift) == ((iu + 2) >> tile_shift) &&
           ((iv - 1) >> tile_shift) == ((iv + 2) >> tile_shift);
}

// The 16 taps of a bicubic sub-sample at source place (sx, sy), row by row, and its fractions;
// false when it reads only the zero default (it then stands for zeros, which the sums add as
// nothing).
struct CubicTaps {
    const float* t[16];
    float tx, ty;
};

[[gnu::always_inline]] inline bool gather_cubic(TapTiles& taps, const WarpPlan& p, double sx,
                                                double sy, CubicTaps& c) {
    const double u = sx - 0.5, v = sy - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const float** t = c.t;
    if (!near_enough(fu, fv)) {
        if (p.zero_default) return false;
        std::fill_n(t, 16, p.default_pixel.data());
    } else if (const std::int64_t iu = std::int64_t(fu), iv = std::int64_t(fv);
               block_in_one_tile(iu, iv)) {
        const float* block =
            taps.tile(std::int32_t((iu - 1) >> tile_shift), std::int32_t((iv - 1) >> tile_shift));
        if (!block && p.zero_default) return false;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                t[j * 4 + i] = block ? block + (std::size_t((iv - 1 + j) & 255) * tile_size +
                                                std::size_t((iu - 1 + i) & 255)) *
                                                   p.n
                                     : p.default_pixel.data();
    } else {
        bool any = false;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const float* q = taps.tap(sat_i32(iu - 1 + i), sat_i32(iv - 1 + j));
                any = any || q != p.default_pixel.data();
                t[j * 4 + i] = q;
            }
        if (!any && p.zero_default) return false;
    }
    c.tx = float(u - fu), c.ty = float(v - fv);
    return true;
}

// With exactly one extra channel (alpha): alpha to 0..1, colour to 0..alpha (0..largest float at
// float depths).
[[gnu::always_inline]] inline void limit_to_alpha(const WarpPlan& p, unsigned n, float* o) {
    if (!p.one_alpha || n < 2) return;
    float& a = o[n - 1];
    a = std::clamp(a, 0.0f, 1.0f);
    const float hi = p.flt ? std::numeric_limits<float>::max() : a;
    for (unsigned c = 0; c + 1 < n; ++c) o[c] = std::clamp(o[c], 0.0f, hi);
}

// One bicubic sub-sample into o[0..n): a tap's weight is wx * wy, and each channel sums its 16
// taps in row order from 0.
template <unsigned N>
[[gnu::always_inline]] inline bool cubic_sample(TapTiles& taps, const WarpPlan& p, double sx,
                                                double sy, float* o) {
    const unsigned n = N ? N : p.n;
    CubicTaps c;
    if (!gather_cubic(taps, p, sx, sy, c)) return false;
    const __m128 wx = keys_weights(c.tx);
    alignas(16) float wy[4];
    _mm_store_ps(wy, keys_weights(c.ty));
    if constexpr (N == 4) {
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < 4; ++j) {
            const __m128 w = _mm_mul_ps(wx, _mm_set1_ps(wy[j]));
            const float* const* q = c.t + j * 4;
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(w, w, 0x00), _mm_loadu_ps(q[0])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(w, w, 0x55), _mm_loadu_ps(q[1])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(w, w, 0xaa), _mm_loadu_ps(q[2])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(w, w, 0xff), _mm_loadu_ps(q[3])));
        }
        _mm_storeu_ps(o, sum);
    } else {
        std::fill(o, o + n, 0.0f);
        for (int j = 0; j < 4; ++j) {
            alignas(16) float w[4];
            _mm_store_ps(w, _mm_mul_ps(wx, _mm_set1_ps(wy[j])));
            for (int i = 0; i < 4; ++i) {
                const float* q = c.t[j * 4 + i];
                for (unsigned ch = 0; ch < n; ++ch) o[ch] += w[i] * q[ch];
            }
        }
    }
    limit_to_alpha(p, n, o);
    return true;
}

// Two bicubic sub-samples of four channels side by side, one in each half of 8 lanes: each lane
// runs the very operations of cubic_sample<4>. got[k] as cubic_sample's answer for sample k.
[[gnu::target("avx2")]] void cubic_pair_avx2(TapTiles& taps, const WarpPlan& p, const PointF* s,
                                             float* o, bool* got) {
    CubicTaps c[2];
    got[0] = gather_cubic(taps, p, s[0].x, s[0].y, c[0]);
    got[1] = gather_cubic(taps, p, s[1].x, s[1].y, c[1]);
    if (!got[0] || !got[1]) {
        // One at most to work: as cubic_sample does it, on the taps already gathered.
        for (int k = 0; k < 2; ++k)
            if (got[k]) got[k] = cubic_sample<4>(taps, p, s[k].x, s[k].y, o + 4 * k);
        return;
    }
    const __m256 wx = _mm256_set_m128(keys_weights(c[1].tx), keys_weights(c[0].tx));
    alignas(16) float wy[2][4];
    _mm_store_ps(wy[0], keys_weights(c[0].ty));
    _mm_store_ps(wy[1], keys_weights(c[1].ty));
    __m256 sum = _mm256_setzero_ps();
    for (int j = 0; j < 4; ++j) {
        const __m256 w =
            _mm256_mul_ps(wx, _mm256_set_m128(_mm_set1_ps(wy[1][j]), _mm_set1_ps(wy[0][j])));
        const float* const* a = c[0].t + j * 4;
        const float* const* b = c[1].t + j * 4;
        sum = _mm256_add_ps(
            sum, _mm256_mul_ps(_mm256_shuffle_ps(w, w, 0x00), _mm256_loadu2_m128(b[0], a[0])));
        sum = _mm256_add_ps(
            sum, _mm256_mul_ps(_mm256_shuffle_ps(w, w, 0x55), _mm256_loadu2_m128(b[1], a[1])));
        sum = _mm256_add_ps(
            sum, _mm256_mul_ps(_mm256_shuffle_ps(w, w, 0xaa), _mm256_loadu2_m128(b[2], a[2])));
        sum = _mm256_add_ps(
            sum, _mm256_mul_ps(_mm256_shuffle_ps(w, w, 0xff), _mm256_loadu2_m128(b[3], a[3])));
    }
    _mm256_storeu_ps(o, sum);
    limit_to_alpha(p, 4, o);
    limit_to_alpha(p, 4, o + 4);
}

template <unsigned N>
bool linear_sample(TapTiles& taps, const WarpPlan& p, double sx, double sy, float* o) {
    const unsigned n = N ? N : p.n;
    const double u = sx - 0.5, v = sy - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const float* d = p.default_pixel.data();
    const float *p00 = d, *p10 = d, *p01 = d, *p11 = d;
    if (near_enough(fu, fv)) {
        const std::int64_t iu = std::int64_t(fu), iv = std::int64_t(fv);
        constexpr std::int64_t far = std::int64_t(1) << 30;
        if (iu > -far && iu < far && iv > -far && iv < far && (iu & 255) != 255 &&
            (iv & 255) != 255) {
            // The 2 x 2 taps in one tile.
            if (const float* t =
                    taps.tile(std::int32_t(iu >> tile_shift), std::int32_t(iv >> tile_shift))) {
                p00 = t + (std::size_t(iv & 255) * tile_size + std::size_t(iu & 255)) * n;
                p10 = p00 + n, p01 = p00 + std::size_t(tile_size) * n, p11 = p01 + n;
            }
        } else {
            p00 = taps.tap(sat_i32(iu), sat_i32(iv));
            p10 = taps.tap(sat_i32(iu + 1), sat_i32(iv));
            p01 = taps.tap(sat_i32(iu), sat_i32(iv + 1));
            p11 = taps.tap(sat_i32(iu + 1), sat_i32(iv + 1));
        }
    }
    if (p.zero_default && p00 == d && p10 == d && p01 == d && p11 == d) return false;
    const float fx = float(u - fu), fy = float(v - fv);
    for (unsigned c = 0; c < n; ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * fx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
        o[c] = top + (bottom - top) * fy;
    }
    return true;
}

template <unsigned N>
bool nearest_sample(TapTiles& taps, const WarpPlan& p, double sx, double sy, float* o) {
    const unsigned n = N ? N : p.n;
    const double fx = std::floor(sx), fy = std::floor(sy);
    const float* q = near_enough(fx, fy)
                         ? taps.tap(sat_i32(std::int64_t(fx)), sat_i32(std::int64_t(fy)))
                         : p.default_pixel.data();
    if (p.zero_default && q == p.default_pixel.data()) return false;
    std::copy_n(q, n, o);
    return true;
}

// Which of 1..4 a side ceil(length) of (dx, dy) asks for, clamped; 0 when the squared length
// is too near a whole number (or not finite) to tell without hypot.
int spread_of(double dx, double dy) {
    const double q = dx * dx + dy * dy;
    // q is within 3 units in the last place of the true square, and hypot within a few of the
    // true length: 1e-13 leaves a margin of a hundred times either side of each boundary.
    constexpr double e = 1e-13;
    if (q < 1 - e) return 1;
    if (q > 1 + e && q < 4 * (1 - e)) return 2;
    if (q > 4 * (1 + e) && q < 9 * (1 - e)) return 3;
    if (q > 9 * (1 + e) && q <= std::numeric_limits<double>::max()) return 4;
    return 0;
}

// The sub-samples a side of the pixel whose centre lands at c0 and its right and lower
// neighbours' at c1 and c2: ceil of the larger distance, 1 to 4; the squared distances settle
// it where they are clearly between whole numbers, hypot where not.
int sub_samples(const PointF& c0, const PointF& c1, const PointF& c2) {
    const int a = spread_of(c1.x - c0.x, c1.y - c0.y), b = spread_of(c2.x - c0.x, c2.y - c0.y);
    if (a && b) return std::max(a, b);
    const double dist =
        std::max(std::hypot(c1.x - c0.x, c1.y - c0.y), std::hypot(c2.x - c0.x, c2.y - c0.y));
    return int(std::clamp(std::ceil(dist), 1.0, 4.0));
}

[[gnu::always_inline]] inline PointF map_inv(const WarpPlan& p, double x, double y, bool& ok) {
    if (p.affine) {
        ok = true;
        const Matrix3& k = p.inv;
        return {k[0] * x + k[1] * y + k[2], k[3] * x + k[4] * y + k[5]};
    }
    return map_point(p.inv, x, y, ok);
}

// Whether a destination tile reads only where the source stores no tile: its corners all map
// to finite places with w > 0 (so the whole square maps into the box around them), and no
// stored tile lies within the taps' reach of that box.
bool reads_nothing(const WarpPlan& p, const Rect& tr) {
    double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
    const double xs[2] = {double(tr.x0), double(tr.x1)}, ys[2] = {double(tr.y0), double(tr.y1)};
    bool first = true;
    for (double y : ys)
        for (double x : xs) {
            bool ok = false;
            const PointF s = map_point(p.inv, x, y, ok);
            if (!ok || !std::isfinite(s.x) || !std::isfinite(s.y)) return false;
            lo_x = first ? s.x : std::min(lo_x, s.x), hi_x = first ? s.x : std::max(hi_x, s.x);
            lo_y = first ? s.y : std::min(lo_y, s.y), hi_y = first ? s.y : std::max(hi_y, s.y);
            first = false;
        }
    // Taps reach 2.5 pixels either side of a sample place; 4 leaves room for rounding.
    const double big = double(std::int64_t(1) << 40);
    auto key_of = [&](double v) {
        return std::int64_t(std::floor(std::clamp(v, -big, big))) >> tile_shift;
    };
    const std::int64_t c0 = std::max(key_of(lo_x - 4), p.col0),
                       c1 = std::min(key_of(hi_x + 4) + 1, p.col1);
    const std::int64_t r0 = std::max(key_of(lo_y - 4), p.row0),
                       r1 = std::min(key_of(hi_y + 4) + 1, p.row1);
    // A tile that reaches over many source tiles (a strong reduction) is worked as it comes.
    if (c1 > c0 && r1 > r0 && (c1 - c0) * (r1 - r0) > 64) return false;
    for (std::int64_t r = r0; r < r1; ++r)
        for (std::int64_t c = c0; c < c1; ++c)
            if (p.source->tile({std::int32_t(c), std::int32_t(r)})) return false;
    return true;
}

using SampleFn = bool (*)(TapTiles&, const WarpPlan&, double, double, float*);

// Whether an affine warp's pixel whose centre lands at c0, and its right and lower neighbours'
// at c1 and c2, reads only where no tile is stored, with a zero default: its sub-samples lie
// within half of both steps of c0, and their taps within 2.5 pixels of those (3 and a pixel
// to spare for rounding).
[[gnu::always_inline]] inline bool far_outside(const WarpPlan& p, const PointF& c0,
                                               const PointF& c1, const PointF& c2) {
    if (!p.affine || !p.zero_default) return false;
    const double reach = 4 + 0.5 * (std::max(std::abs(c1.x - c0.x), std::abs(c1.y - c0.y)) +
                                    std::max(std::abs(c2.x - c0.x), std::abs(c2.y - c0.y)));
    return c0.x < p.x0 - reach || c0.x > p.x1 + reach || c0.y < p.y0 - reach || c0.y > p.y1 + reach;
}

// The sub-sample places of the destination pixel (px, py), f x f of them (i + 0.5) / f apart,
// row by row, those whose w is valid; how many. f is 0 for a pixel whose centre has no valid w.
[[gnu::always_inline]] inline int sub_sample_places(const WarpPlan& p, double px, double py,
                                                    PointF* s, int& f) {
    bool ok = false;
    f = 0;
    const PointF c0 = map_inv(p, px + 0.5, py + 0.5, ok);
    if (!ok) return 0;
    f = 1;
    if (p.filter != ResampleFilter::nearest) {
        bool ok1 = false, ok2 = false;
        const PointF c1 = map_inv(p, px + 1.5, py + 0.5, ok1);
        const PointF c2 = map_inv(p, px + 0.5, py + 1.5, ok2);
        if (ok1 && ok2) {
            if (far_outside(p, c0, c1, c2)) return 0;
            f = sub_samples(c0, c1, c2);
        }
    }
    // One sub-sample sits at the centre, where c0 already is.
    if (f == 1) {
        s[0] = c0;
        return 1;
    }
    double off[4];
    for (int i = 0; i < f; ++i) off[i] = (i + 0.5) / f;
    int m = 0;
    for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
            bool oks = false;
            const PointF q = map_inv(p, px + off[i], py + off[j], oks);
            if (oks) s[m++] = q;
        }
    return m;
}

// A destination tile: each pixel the mean of its sub-samples, summed in order from 0 and
// multiplied by 1 / f^2; with `Pairs`, bicubic sub-samples of four channels are worked two at a
// time (cubic_pair_avx2).
template <unsigned N, SampleFn Sample, bool Pairs>
[[gnu::always_inline]] inline void warp_tile_body(const WarpPlan& p, TapTiles& taps, const Rect& tr,
                                                  std::vector<float>& buf) {
    const unsigned n = N ? N : p.n;
    std::array<float, N ? 17 * N : 1> fixed{};
    std::vector<float> loose(N ? 0 : 17 * n);
    float* subs = N ? fixed.data() : loose.data();  // 16 sub-samples, then the sum
    float* acc = subs + 16 * n;
    PointF places[16];
    bool got[16];
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            const double px = double(tr.x0) + x, py = double(tr.y0) + y;
            int f = 0;
            const int m = sub_sample_places(p, px, py, places, f);
            if (m == 0) continue;
            int k = 0;
            if constexpr (Pairs) {
                for (; k + 1 < m; k += 2) {
                    taps.make_room(8);
                    cubic_pair_avx2(taps, p, places + k, subs + k * 4, got + k);
                }
            }
            for (; k < m; ++k) {
                taps.make_room(4);
                got[k] = Sample(taps, p, places[k].x, places[k].y, subs + std::size_t(k) * n);
            }
            std::fill(acc, acc + n, 0.0f);
            bool any = false;
            for (k = 0; k < m; ++k) {
                if (!got[k]) continue;
                any = true;
                for (unsigned c = 0; c < n; ++c) acc[c] += subs[std::size_t(k) * n + c];
            }
            if (!any) continue;
            float* o = buf.data() + (std::size_t(y) * tile_size + std::size_t(x)) * n;
            const float inv_f2 = 1.0f / float(f * f);
            for (unsigned c = 0; c < n; ++c) o[c] = acc[c] * inv_f2;
        }
}

template <unsigned N, SampleFn Sample>
void warp_tile(const WarpPlan& p, TapTiles& taps, const Rect& tr, std::vector<float>& buf) {
    warp_tile_body<N, Sample, false>(p, taps, tr, buf);
}

[[gnu::target("avx2")]] void warp_tile_cubic_pairs(const WarpPlan& p, TapTiles& taps,
                                                   const Rect& tr, std::vector<float>& buf) {
    warp_tile_body<4, &cubic_sample<4>, true>(p, taps, tr, buf);
}

using TileWarp = void (*)(const WarpPlan&, TapTiles&, const Rect&, std::vector<float>&);

template <unsigned N>
TileWarp tile_warp_for(ResampleFilter f) {
    switch (f) {
        case ResampleFilter::nearest:
            return &warp_tile<N, &nearest_sample<N>>;
        case ResampleFilter::bilinear:
            return &warp_tile<N, &linear_sample<N>>;
        default:
            if constexpr (N == 4)
                if (__builtin_cpu_supports("avx2")) return &warp_tile_cubic_pairs;
            return &warp_tile<N, &cubic_sample<N>>;
    }
}

TileWarp tile_warp(unsigned n, ResampleFilter f) {
    switch (n) {
        case 1:
            return tile_warp_for<1>(f);
        case 2:
            return tile_warp_for<2>(f);
        case 3:
            return tile_warp_for<3>(f);
        case 4:
            return tile_warp_for<4>(f);
        case 5:
            return tile_warp_for<5>(f);
        default:
            return tile_warp_for<0>(f);
    }
}

WarpPlan plan_warp(const TiledImage& src, const Matrix3& inv, ResampleFilter filter) {
    WarpPlan p;
    p.source = &src;
    p.inv = inv;
    p.affine = inv[6] == 0 && inv[7] == 0 && inv[8] == 1;
    p.filter = filter;
    p.n = src.samples_per_pixel();
    p.has_extra = src.extra_channels() > 0;
    p.one_alpha = src.extra_channels() == 1;
    p.flt = src.depth() == SampleDepth::f16 || src.depth() == SampleDepth::f32;
    p.default_pixel.assign(p.n, src.default_value());
    if (p.has_extra && p.n > 1)
        for (unsigned c = 0; c + 1 < p.n; ++c) p.default_pixel[c] *= p.default_pixel[p.n - 1];
    p.zero_default = std::all_of(p.default_pixel.begin(), p.default_pixel.end(),
                                 [](float v) { return std::bit_cast<std::uint32_t>(v) == 0; });
    const Rect stored = stored_tiles_rect(src);
    if (!stored.empty()) {
        p.col0 = stored.x0 >> tile_shift, p.row0 = stored.y0 >> tile_shift;
        p.col1 = ((std::int64_t(stored.x1) - 1) >> tile_shift) + 1;
        p.row1 = ((std::int64_t(stored.y1) - 1) >> tile_shift) + 1;
        p.x0 = double(p.col0 * tile_size), p.y0 = double(p.row0 * tile_size);
        p.x1 = double(p.col1 * tile_size), p.y1 = double(p.row1 * tile_size);
    }
    return p;
}

// The workers' tap tiles, handed out one per tile under way and kept for the next.
class TapTilesPool {
  public:
    explicit TapTilesPool(const WarpPlan& plan) : plan_(plan) {}
    std::unique_ptr<TapTiles> take() {
        {
            std::lock_guard g(lock_);
            if (!free_.empty()) {
                std::unique_ptr<TapTiles> t = std::move(free_.back());
                free_.pop_back();
                return t;
            }
        }
        return std::make_unique<TapTiles>(plan_);
    }
    void give(std::unique_ptr<TapTiles> t) {
        t->forget();
        std::lock_guard g(lock_);
        free_.push_back(std::move(t));
    }

  private:
    const WarpPlan& plan_;
    std::mutex lock_;
    std::vector<std::unique_ptr<TapTiles>> free_;
};

}  // namespace

common::Result<TiledImage, RasterOpError> warp_image(const TiledImage& src, const Matrix3& m,
                                                     ResampleFilter filter, std::stop_token stop) {
    TiledImage out(src.pool(), src.mode(), src.depth(), src.extra_channels(), src.default_value());
    const std::optional<Matrix3> inverse = warp_detail::invert(m);
    if (!inverse) return out;
    const Rect sb = src.content_bounds();
    if (sb.empty()) return out;
    const Rect db = LUMARA_TRY(warp_detail::warp_bounds(m, sb));
    if (db.empty()) return out;
    const WarpPlan plan = plan_warp(src, *inverse, filter);
    const TileWarp warp_one = tile_warp(plan.n, filter);
    TapTilesPool pool(plan);
    warp_detail::build_tiles(out, TiledImage::tiles_in_rect(db),
                             [&](TileKey key, std::vector<float>& buf) {
                                 if (stop.stop_requested()) return false;
                                 const Rect tr = key.rect();
                                 if (plan.zero_default && reads_nothing(plan, tr)) return true;
                                 std::unique_ptr<TapTiles> taps = pool.take();
                                 warp_one(plan, *taps, tr, buf);
                                 pool.give(std::move(taps));
                                 clamp_resampled_samples(buf, plan.n, plan.has_extra, plan.flt);
                                 if (plan.n > 1 && plan.has_extra)
                                     divide_resampled_alpha(buf, plan.n, src.depth());
                                 return true;
                             });
    out.carry_loss_from(src);
    return out;
}

}  // namespace raster
