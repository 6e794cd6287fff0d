#include "raster/brush.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <immintrin.h>

#include "common/pool.h"

namespace raster {

namespace {

constexpr double deg = 0.017453292;

std::int32_t sat_floor(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(std::floor(v));
}

float dab_size(const BrushStroke& s, float pressure) {
    float size = std::clamp(s.size, 0.5f, 5000.0f);
    if (s.size_curve)
        size *= std::max(eval_pressure_curve(*s.size_curve, pressure),
                         std::clamp(s.min_size, 0.0f, 1.0f));
    return size;
}

float curve_factor(const std::optional<PressureCurve>& c, float p) {
    return c ? eval_pressure_curve(*c, p) : 1.0f;
}

struct DabShape {
    double r, q, soft, cs, sn, hard;
};

DabShape shape_of(const BrushStroke& s, float size) {
    DabShape d;
    d.r = size / 2.0;
    d.q = std::clamp(double(s.roundness), 0.01, 1.0);
    d.hard = std::clamp(double(s.hardness), 0.0, 1.0);
    d.soft = std::max((1.0 - d.hard) * d.r, 1.0);
    d.cs = std::cos(double(s.angle) * deg);
    d.sn = std::sin(double(s.angle) * deg);
    return d;
}

float coverage(const DabShape& d, double dx, double dy) {
    const double u = d.cs * dx + d.sn * dy;
    const double w = (d.cs * dy - d.sn * dx) / d.q;
    const double dist = std::sqrt(u * u + w * w);
    const double t = std::clamp((d.r - dist) / d.soft + 0.5, 0.0, 1.0);
    return float(t * t * (3.0 - 2.0 * t));
}

// Where row py crosses the dab's ellipse of radius `a` (in the dab's own axes): none, the whole
// row (when something is not a number), or dx in (lo, hi) from the centre.
enum class Chord { none, all, part };
Chord chord(const DabShape& d, double a, double cy, std::int32_t py, double& lo, double& hi) {
    const double dy = py + 0.5 - cy, iq2 = 1.0 / (d.q * d.q);
    // u^2 + w^2 = a^2 as a quadratic in dx.
    const double A = d.cs * d.cs + d.sn * d.sn * iq2;
    const double B = 2 * dy * d.cs * d.sn * (1 - iq2);
    const double C = dy * dy * (d.sn * d.sn + d.cs * d.cs * iq2) - a * a;
    const double disc = B * B - 4 * A * C;
    if (disc < 0) return Chord::none;
    if (!(disc >= 0) || !(A > 0)) return Chord::all;
    const double root = std::sqrt(disc);
    lo = (-B - root) / (2 * A), hi = (-B + root) / (2 * A);
    return Chord::part;
}

// The columns [x0, x1) of pixel row `py` outside which a dab's coverage is 0: the row's chord
// of the ellipse where coverage ends (distance r + soft / 2), that ellipse grown by one and the
// chord widened by two pixels so that rounding never cuts a covered pixel; empty when the row
// misses it.
void covered_span(const DabShape& d, double cx, double cy, std::int32_t py, std::int32_t& x0,
                  std::int32_t& x1) {
    double lo = 0, hi = 0;
    switch (chord(d, d.r + d.soft / 2 + 1, cy, py, lo, hi)) {
        case Chord::none:
            x0 = x1 = 0;
            return;
        case Chord::all:
            // Not a number anywhere: the whole row, as every pixel was tried before.
            x0 = std::numeric_limits<std::int32_t>::min();
            x1 = std::numeric_limits<std::int32_t>::max();
            return;
        case Chord::part:
            break;
    }
    // Pixel px is covered only when lo < px + 0.5 - cx < hi.
    x0 = sat_add(sat_floor(cx + lo - 0.5), -2);
    x1 = sat_add(sat_floor(cx + hi - 0.5), 3);
}

// The columns [x0, x1) of row py where coverage is exactly 1: inside the ellipse where the soft
// edge begins (distance r - soft / 2), shrunk by one and the chord narrowed by two pixels, so
// that t reaches 1 there by far more than any rounding; empty when there is none.
void full_span(const DabShape& d, double cx, double cy, std::int32_t py, std::int32_t& x0,
               std::int32_t& x1) {
    x0 = x1 = 0;
    const double a = d.r - d.soft / 2 - 1;
    double lo = 0, hi = 0;
    if (!(a > 0) || chord(d, a, cy, py, lo, hi) != Chord::part) return;
    const double first = std::ceil(cx + lo - 0.5) + 2, last = std::floor(cx + hi - 0.5) - 2;
    if (!(first <= last) || !(first > -2e9) || !(last < 2e9)) return;
    x0 = std::int32_t(first), x1 = std::int32_t(last) + 1;
}

// The dab's shape as the lanes below work it out: any ellipse; a round dab, whose division by
// its roundness of 1 changes nothing and is left out; a round dab at angle 0, whose turned
// offsets are the offsets themselves (times 1, plus or minus 0), so that the square of the row's
// offset is the same for every pixel of the row. Only a centre that is not finite tells these
// apart from the general road, as 0 against not a number, and neither raises the mask.
enum class LaneShape { ellipse, round, upright };

struct DabLanes {
    __m256d cs, sn, q, r, soft, half, zero, one, three, two, cx, steps, sn_dy, cs_dy, dy2;
};

template <LaneShape Shape>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 four_coverages(const DabLanes& L,
                                                                         double x0) {
    const __m256d dx =
        _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(x0), L.steps), L.half), L.cx);
    __m256d dist2;
    if constexpr (Shape == LaneShape::upright) {
        dist2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), L.dy2);
    } else {
        const __m256d u = _mm256_add_pd(_mm256_mul_pd(L.cs, dx), L.sn_dy);
        __m256d w = _mm256_sub_pd(L.cs_dy, _mm256_mul_pd(L.sn, dx));
        if constexpr (Shape == LaneShape::ellipse) w = _mm256_div_pd(w, L.q);
        dist2 = _mm256_add_pd(_mm256_mul_pd(u, u), _mm256_mul_pd(w, w));
    }
    const __m256d dist = _mm256_sqrt_pd(dist2);
    __m256d t = _mm256_add_pd(_mm256_div_pd(_mm256_sub_pd(L.r, dist), L.soft), L.half);
    // Operands in this order keep a NaN as std::clamp does (min and max return the second).
    t = _mm256_max_pd(L.zero, _mm256_min_pd(L.one, t));
    return _mm256_cvtpd_ps(
        _mm256_mul_pd(_mm256_mul_pd(t, t), _mm256_sub_pd(L.three, _mm256_mul_pd(L.two, t))));
}

// coverage() for the pixels [x, x + n) of row py, eight at a time in two independent groups of
// four, so that the divisions and square roots of one group overlap the other's: the same
// double operations lane by lane (AVX rounds each as the scalar instructions do), so the same
// floats. With the mask values under the row (`mask`, one per pixel), a group of eight none of
// which is below the dab's opacity V gets 0 instead: the mask only rises where V is above it, so
// the coverage there could change nothing.
template <LaneShape Shape>
[[gnu::target("avx2")]] void coverage_row_avx2(const DabShape& d, double cx, double cy,
                                               std::int32_t x, std::int32_t py, std::size_t n,
                                               float* out, const float* mask, float V) {
    const double dy = py + 0.5 - cy;
    DabLanes L;
    L.cs = _mm256_set1_pd(d.cs), L.sn = _mm256_set1_pd(d.sn), L.q = _mm256_set1_pd(d.q);
    L.r = _mm256_set1_pd(d.r), L.soft = _mm256_set1_pd(d.soft), L.half = _mm256_set1_pd(0.5);
    L.zero = _mm256_setzero_pd(), L.one = _mm256_set1_pd(1.0), L.three = _mm256_set1_pd(3.0);
    L.two = _mm256_set1_pd(2.0), L.cx = _mm256_set1_pd(cx), L.steps = _mm256_setr_pd(0, 1, 2, 3);
    L.sn_dy = _mm256_mul_pd(L.sn, _mm256_set1_pd(dy));
    L.cs_dy = _mm256_mul_pd(L.cs, _mm256_set1_pd(dy));
    L.dy2 = _mm256_set1_pd(dy * dy);
    const __m256 v = _mm256_set1_ps(V);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (mask &&
            _mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(mask + i), _CMP_GT_OQ)) == 0) {
            _mm256_storeu_ps(out + i, _mm256_setzero_ps());
            continue;
        }
        const double x0 = double(x) + double(i);
        const __m128 a = four_coverages<Shape>(L, x0), b = four_coverages<Shape>(L, x0 + 4);
        _mm_storeu_ps(out + i, a);
        _mm_storeu_ps(out + i + 4, b);
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, four_coverages<Shape>(L, double(x) + double(i)));
    for (; i < n; ++i) out[i] = coverage(d, double(x) + double(i) + 0.5 - cx, dy);
}

void coverage_row(const DabShape& d, double cx, double cy, std::int32_t x, std::int32_t py,
                  std::size_t n, float* out, const float* mask = nullptr, float V = 0) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        if (d.q == 1.0 && d.cs == 1.0 && d.sn == 0.0)
            coverage_row_avx2<LaneShape::upright>(d, cx, cy, x, py, n, out, mask, V);
        else if (d.q == 1.0)
            coverage_row_avx2<LaneShape::round>(d, cx, cy, x, py, n, out, mask, V);
        else
            coverage_row_avx2<LaneShape::ellipse>(d, cx, cy, x, py, n, out, mask, V);
        return;
    }
    const double dy = py + 0.5 - cy;
    for (std::size_t i = 0; i < n; ++i) out[i] = coverage(d, double(x) + double(i) + 0.5 - cx, dy);
}

}  // namespace

float BrushStroke::mask_at(std::int32_t x, std::int32_t y) const {
    const auto it = mask_tiles.find({x >> tile_shift, y >> tile_shift});
    if (it == mask_tiles.end()) return 0;
    return it->second[std::size_t(y & 255) * tile_size + std::size_t(x & 255)];
}

float eval_pressure_curve(std::span<const PressurePoint> pts, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    if (pts.empty()) return x;
    if (pts.size() == 1) return pts[0].y;
    const std::size_t n = pts.size();
    std::size_t i =
        std::size_t(std::upper_bound(pts.begin(), pts.end(), x,
                                     [](float v, const PressurePoint& p) { return v < p.x; }) -
                    pts.begin());
    i = std::clamp<std::size_t>(i, 1, n - 1);
    const PressurePoint a = pts[i - 1], b = pts[i];
    const float t = std::clamp((x - a.x) / std::max(b.x - a.x, 0.000001f), 0.0f, 1.0f);
    return std::clamp(a.y + (b.y - a.y) * t, 0.0f, 1.0f);
}

Rect brush_dab_rect(const BrushStroke& s, double x, double y, float size) {
    const DabShape d = shape_of(s, size);
    // Coverage is 0 from distance r + soft / 2 on; that ellipse's axis-aligned half extents.
    const double a = d.r + d.soft / 2, b = a * d.q;
    const double ex = std::sqrt(a * a * d.cs * d.cs + b * b * d.sn * d.sn);
    const double ey = std::sqrt(a * a * d.sn * d.sn + b * b * d.cs * d.cs);
    // Pixel centres strictly inside (x - ex, x + ex), with a pixel to spare for rounding.
    return {sat_add(sat_floor(x - ex - 0.5), -1), sat_add(sat_floor(y - ey - 0.5), -1),
            sat_add(sat_floor(x + ex - 0.5), 2), sat_add(sat_floor(y + ey - 0.5), 2)};
}

float brush_dab_coverage(const BrushStroke& s, double x, double y, float size, std::int32_t px,
                         std::int32_t py) {
    return coverage(shape_of(s, size), px + 0.5 - x, py + 0.5 - y);
}

namespace {

// One mask value under coverage times flow k; true when it changed.
inline bool raise_one(float& M, float k, float V) {
    if (!(k > 0 && V > M)) return false;
    const float next = M + k * (V - M);
    const bool changed = next != M;
    M = next;
    return changed;
}

// M takes M + k (V - M) where the coverage times the flow, k, is above 0 and V above M: the
// scalar rule, eight pixels at a time with the same float operations (no fused multiply-add),
// so the same values. True when any value changed (a rise too small for a float's step leaves
// it as it was).
[[gnu::target("avx2")]] bool raise_row_avx2(float* M, const float* cov, std::size_t n, float F,
                                            float V) {
    const __m256 f = _mm256_set1_ps(F), v = _mm256_set1_ps(V), zero = _mm256_setzero_ps();
    __m256 any = zero;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 k = _mm256_mul_ps(_mm256_loadu_ps(cov + i), f);
        const __m256 m = _mm256_loadu_ps(M + i);
        const __m256 rise =
            _mm256_and_ps(_mm256_cmp_ps(k, zero, _CMP_GT_OQ), _mm256_cmp_ps(v, m, _CMP_GT_OQ));
        const __m256 next = _mm256_add_ps(m, _mm256_mul_ps(k, _mm256_sub_ps(v, m)));
        _mm256_storeu_ps(M + i, _mm256_blendv_ps(m, next, rise));
        any = _mm256_or_ps(any, _mm256_and_ps(rise, _mm256_cmp_ps(next, m, _CMP_NEQ_UQ)));
    }
    bool raised = _mm256_movemask_ps(any) != 0;
    for (; i < n; ++i) raised |= raise_one(M[i], cov[i] * F, V);
    return raised;
}

bool raise_row(float* M, const float* cov, std::size_t n, float F, float V) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return raise_row_avx2(M, cov, n, F, V);
    bool raised = false;
    for (std::size_t i = 0; i < n; ++i) raised |= raise_one(M[i], cov[i] * F, V);
    return raised;
}

// Whether V > M for any of the n values: eight at a time where AVX2 is, the same comparison.
[[gnu::target("avx2")]] bool any_below_avx2(const float* M, std::size_t n, float V) {
    const __m256 v = _mm256_set1_ps(V);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256 a = _mm256_cmp_ps(v, _mm256_loadu_ps(M + i), _CMP_GT_OQ);
        const __m256 b = _mm256_cmp_ps(v, _mm256_loadu_ps(M + i + 8), _CMP_GT_OQ);
        const __m256 c = _mm256_cmp_ps(v, _mm256_loadu_ps(M + i + 16), _CMP_GT_OQ);
        const __m256 d = _mm256_cmp_ps(v, _mm256_loadu_ps(M + i + 24), _CMP_GT_OQ);
        if (_mm256_movemask_ps(_mm256_or_ps(_mm256_or_ps(a, b), _mm256_or_ps(c, d))) != 0)
            return true;
    }
    for (; i + 8 <= n; i += 8)
        if (_mm256_movemask_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(M + i), _CMP_GT_OQ)) != 0)
            return true;
    for (; i < n; ++i)
        if (V > M[i]) return true;
    return false;
}

bool any_below(const float* M, std::size_t n, float V) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return any_below_avx2(M, n, V);
    for (std::size_t i = 0; i < n; ++i)
        if (V > M[i]) return true;
    return false;
}

// A row's covered columns [x0, x1) and, within them, those at full coverage [f0, f1).
struct RowSpan {
    std::int32_t x0, x1, f0, f1;
};

struct PlacedDab {
    BrushSample at;
    DabShape d;
    Rect rect;
    float F, V;
    std::vector<RowSpan> rows;  // one per row of `rect`
};

// Every dab's row spans, worked out once for all the tiles a row crosses, in bands of rows on
// the workers.
void find_row_spans(std::vector<PlacedDab>& dabs) {
    constexpr std::int32_t band = 64;
    std::vector<std::pair<std::size_t, std::int32_t>> jobs;
    for (std::size_t j = 0; j < dabs.size(); ++j) {
        dabs[j].rows.resize(dabs[j].rect.height());
        for (std::int32_t y = 0; y < std::int32_t(dabs[j].rect.height()); y += band)
            jobs.push_back({j, y});
    }
    common::parallel_for(jobs.size(), [&](std::size_t k) {
        PlacedDab& p = dabs[jobs[k].first];
        const std::int32_t end = std::min(jobs[k].second + band, std::int32_t(p.rows.size()));
        for (std::int32_t y = jobs[k].second; y < end; ++y) {
            RowSpan& r = p.rows[std::size_t(y)];
            const std::int32_t py = p.rect.y0 + y;
            covered_span(p.d, p.at.x, p.at.y, py, r.x0, r.x1);
            full_span(p.d, p.at.x, p.at.y, py, r.f0, r.f1);
        }
    });
}

// Raises the mask under a run of dabs, tile by tile on the workers: each tile's mask is its
// own and takes the dabs one after another in their order, so every pixel sees the same
// updates as dab after dab would give it, with one pass over the tiles instead of one a dab.
// A tile the stroke had not touched yet gets its mask once a dab covers one of its pixels.
void raise_masks(BrushStroke& s, std::span<const BrushSample> samples) {
    std::vector<PlacedDab> dabs;
    dabs.reserve(samples.size());
    std::map<TileKey, std::vector<std::uint32_t>> by_tile;
    for (const BrushSample& dab : samples) {
        const float size = dab_size(s, dab.pressure);
        const float F = std::clamp(s.flow, 0.0f, 1.0f) * curve_factor(s.flow_curve, dab.pressure);
        const float V =
            std::clamp(s.opacity, 0.0f, 1.0f) * curve_factor(s.opacity_curve, dab.pressure);
        dabs.push_back({dab, shape_of(s, size), brush_dab_rect(s, dab.x, dab.y, size), F, V, {}});
        for (const TileKey key : TiledImage::tiles_in_rect(dabs.back().rect))
            by_tile[key].push_back(std::uint32_t(dabs.size() - 1));
    }
    find_row_spans(dabs);
    std::vector<TileKey> keys;
    std::vector<const std::vector<std::uint32_t>*> lists;
    for (const auto& [key, list] : by_tile) keys.push_back(key), lists.push_back(&list);
    std::vector<std::vector<float>*> held(keys.size(), nullptr);
    std::vector<std::array<float, tile_size>*> floors(keys.size(), nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (auto it = s.mask_tiles.find(keys[i]); it != s.mask_tiles.end()) held[i] = &it->second;
        floors[i] = &s.mask_row_floors.try_emplace(keys[i]).first->second;
    }
    std::vector<std::vector<float>> fresh(keys.size());
    std::vector<Rect> changed(keys.size());
    common::parallel_for(keys.size(), [&](std::size_t i) {
        const TileKey key = keys[i];
        std::vector<float>* tile = held[i] && !held[i]->empty() ? held[i] : nullptr;
        float row[tile_size];
        for (const std::uint32_t j : *lists[i]) {
            const PlacedDab& p = dabs[j];
            const DabShape& d = p.d;
            const BrushSample& dab = p.at;
            const float F = p.F, V = p.V;
            const Rect part = key.rect().intersect(p.rect);
            for (std::int32_t py = part.y0; py < part.y1; ++py) {
                const RowSpan& span = p.rows[std::size_t(py - p.rect.y0)];
                const std::int32_t x0 = std::max(span.x0, part.x0), x1 = std::min(span.x1, part.x1);
                if (x0 >= x1) continue;
                if (tile) {
                    // A row already at the opacity everywhere stays as it is, whatever the
                    // coverage; a whole row found so need not be looked at again by the dabs
                    // of that opacity or below (big dabs of a stroke go over such rows again
                    // and again).
                    float& floor = (*floors[i])[std::size_t(py & 255)];
                    if (floor >= V) continue;
                    const float* m = tile->data() + std::size_t(py & 255) * tile_size;
                    if (!any_below(m + (x0 & 255), std::size_t(x1 - x0), V)) {
                        if (x1 - x0 == tile_size) floor = std::max(floor, V);
                        continue;
                    }
                }
                const std::int32_t f0 = std::clamp(span.f0, x0, x1),
                                   f1 = std::clamp(span.f1, f0, x1);
                // The soft edge is worked out only where the mask is still below the opacity.
                const float* under =
                    tile ? tile->data() + std::size_t(py & 255) * tile_size : nullptr;
                coverage_row(d, dab.x, dab.y, x0, py, std::size_t(f0 - x0), row,
                             under ? under + (x0 & 255) : nullptr, V);
                std::fill(row + (f0 - x0), row + (f1 - x0), 1.0f);
                coverage_row(d, dab.x, dab.y, f1, py, std::size_t(x1 - f1), row + (f1 - x0),
                             under ? under + (f1 & 255) : nullptr, V);
                const std::size_t n = std::size_t(x1 - x0);
                if (!tile) {
                    // The tile gets its mask once the dab covers one of its pixels.
                    bool covers = false;
                    for (std::size_t k = 0; k < n && !covers; ++k) covers = row[k] * F > 0;
                    if (!covers) continue;
                    tile = held[i] ? held[i] : &fresh[i];
                    tile->assign(tile_pixels, 0.0f);
                }
                // The rect of the values that changed, which the renders draw again.
                if (raise_row(
                        tile->data() + std::size_t(py & 255) * tile_size + std::size_t(x0 & 255),
                        row, n, F, V))
                    changed[i] = changed[i].united({x0, py, x1, py + 1});
            }
        }
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!fresh[i].empty()) s.mask_tiles.emplace(keys[i], std::move(fresh[i]));
        if (!changed[i].empty())
            if (auto it = s.rendered_tiles.find(keys[i]); it != s.rendered_tiles.end())
                it->second.changed = it->second.changed.united(changed[i]);
    }
    for (const PlacedDab& p : dabs) {
        s.pending_rect = s.pending_rect.united(p.rect);
        s.stroke_rect = s.stroke_rect.united(p.rect);
        ++s.dabs_placed;
        s.last_dab = p.at;
    }
}

}  // namespace

void paint_brush_dab(BrushStroke& s, const BrushSample& dab) {
    if (!std::holds_alternative<BrushSmudge>(s.mode)) {
        raise_masks(s, std::span<const BrushSample>(&dab, 1));
        return;
    }
    const float size = dab_size(s, dab.pressure);
    const DabShape d = shape_of(s, size);
    const Rect rect = brush_dab_rect(s, dab.x, dab.y, size);
    if (s.working_copy) {
        TiledImage& wc = *s.working_copy;
        const unsigned n = wc.samples_per_pixel();
        FloatBuffer buf = FloatBuffer::filled(rect.width(), rect.height(), n, wc.default_value());
        read_tiles_into_buffer(buf, wc, rect);
        if (n > 1) premultiply(buf, n - 1);
        std::vector<float> cov(std::size_t(rect.width()) * rect.height());
        double W = 0;
        std::vector<double> picked(n, 0.0);
        for (std::uint32_t y = 0; y < rect.height(); ++y)
            for (std::uint32_t x = 0; x < rect.width(); ++x) {
                const float c = coverage(d, double(rect.x0) + x + 0.5 - dab.x,
                                         double(rect.y0) + y + 0.5 - dab.y);
                cov[std::size_t(y) * rect.width() + x] = c;
                W += c;
                const float* p = buf.pixel(x, y);
                for (unsigned k = 0; k < n; ++k) picked[k] += double(p[k]) * c;
            }
        if (W > 0) {
            std::vector<float> pick(n);
            for (unsigned k = 0; k < n; ++k) pick[k] = float(picked[k] / W);
            if (!s.carried_colour) {
                s.carried_colour = pick;
            } else {
                const float str = std::clamp(std::get<BrushSmudge>(s.mode).strength, 0.0f, 1.0f);
                std::vector<float>& carried = *s.carried_colour;
                const FloatBuffer before = s.selection ? buf : FloatBuffer{};
                const std::size_t both = std::min<std::size_t>(n, carried.size());
                for (std::size_t i = 0; i < cov.size(); ++i) {
                    float* p = buf.data.data() + i * n;
                    for (std::size_t k = 0; k < both; ++k)
                        p[k] += (carried[k] - p[k]) * cov[i] * str;
                }
                if (s.selection) {
                    FloatBuffer sel = FloatBuffer::filled(rect.width(), rect.height(),
                                                          s.selection->samples_per_pixel(),
                                                          s.selection->default_value());
                    read_tiles_into_buffer(sel, *s.selection, rect);
                    for (std::size_t i = 0; i < cov.size(); ++i) {
                        const float m = sel.data[i * sel.channels];
                        for (unsigned k = 0; k < n; ++k) {
                            const float b = before.data[i * n + k];
                            buf.data[i * n + k] = b + (buf.data[i * n + k] - b) * m;
                        }
                    }
                }
                if (n > 1)
                    for (std::size_t p = 0; p < buf.data.size(); p += n) {
                        const float a = buf.data[p + n - 1];
                        for (unsigned c = 0; c + 1 < n; ++c)
                            buf.data[p + c] = a > 0 ? buf.data[p + c] / a : 0.0f;
                    }
                wc.write_buffer(rect.x0, rect.y0, buf);
                for (std::size_t k = 0; k < both; ++k)
                    carried[k] = carried[k] + (pick[k] - carried[k]) * (1.0f - str);
            }
        }
    }
    s.pending_rect = s.pending_rect.united(rect);
    s.stroke_rect = s.stroke_rect.united(rect);
    ++s.dabs_placed;
    s.last_dab = dab;
}

namespace {

// Where the dabs up to this sample go, each handed to `place` in order; the spacing and
// smoothing state moves on.
template <typename Place>
void place_dabs(BrushStroke& s, const BrushSample& sample, Place&& place) {
    PointF pos{sample.x, sample.y};
    const double L = double(std::clamp(s.smoothing, 0.0f, 1.0f)) * 40.0;
    if (L > 0) {
        PointF P = s.smoothed_valid ? s.smoothed_position : pos;
        const double dx = pos.x - P.x, dy = pos.y - P.y, len = std::hypot(dx, dy);
        if (len > L) {
            const double k = (len - L) / len;
            P = {P.x + dx * k, P.y + dy * k};
        }
        s.smoothed_valid = true;
        s.smoothed_position = P;
        pos = P;
    }
    if (!s.has_last) {
        place(BrushSample{pos.x, pos.y, sample.pressure});
        s.carried_distance = 0;
    } else {
        const PointF a = s.last_position;
        const float p0 = s.last_pressure, p1 = sample.pressure;
        const double l = std::hypot(pos.x - a.x, pos.y - a.y);
        double m = 0;
        for (;;) {
            double size = std::clamp(s.size, 0.5f, 5000.0f);
            if (s.size_curve) {
                const float p = l > 0 ? p0 + float(m / l) * (p1 - p0) : p1;
                size *= std::max(eval_pressure_curve(*s.size_curve, p),
                                 std::clamp(s.min_size, 0.0f, 1.0f));
            }
            const double step = std::max(double(std::clamp(s.spacing, 0.01f, 10.0f)) * size, 0.5);
            const double v = step - s.carried_distance + m;
            if (v > l || !std::isfinite(v)) break;
            s.carried_distance = 0;
            const double w = l > 0 ? v / l : 1.0;
            place(BrushSample{a.x + w * (pos.x - a.x), a.y + w * (pos.y - a.y),
                              p0 + float(w) * (p1 - p0)});
            m = v;
        }
        s.carried_distance = l - m + s.carried_distance;
    }
    s.has_last = true;
    s.last_position = pos;
    s.last_pressure = sample.pressure;
}

// The dabs of one pass raise the mask in runs of a bounded length, however far the pointer went.
constexpr std::size_t raise_run = 256;

}  // namespace

Rect brush_stroke_advance(BrushStroke& s, const BrushSample& sample) {
    // The dabs of one move raise the mask in one pass; a smudge moves colour dab by dab.
    const bool smudge = std::holds_alternative<BrushSmudge>(s.mode);
    std::vector<BrushSample> placed;
    place_dabs(s, sample, [&](const BrushSample& dab) {
        if (smudge) {
            paint_brush_dab(s, dab);
            return;
        }
        placed.push_back(dab);
        if (placed.size() == raise_run) {
            raise_masks(s, placed);
            placed.clear();
        }
    });
    if (!placed.empty()) raise_masks(s, placed);
    return s.pending_rect;
}

std::vector<BrushSample> brush_stroke_place(BrushStroke& s, const BrushSample& sample) {
    std::vector<BrushSample> placed;
    place_dabs(s, sample, [&](const BrushSample& dab) { placed.push_back(dab); });
    return placed;
}

void brush_stroke_raise(BrushStroke& s, std::span<const BrushSample> dabs) {
    for (std::size_t i = 0; i < dabs.size(); i += raise_run)
        raise_masks(s, dabs.subspan(i, std::min(raise_run, dabs.size() - i)));
}

BrushStroke brush_stroke_placer(const BrushStroke& s) {
    BrushStroke p;
    static_cast<BrushSettings&>(p) = s;
    static_cast<BrushPlacing&>(p) = s;
    return p;
}

DabMeasure brush_dab_measure(const BrushStroke& s, float pressure) {
    return {dab_size(s, pressure),
            std::clamp(s.flow, 0.0f, 1.0f) * curve_factor(s.flow_curve, pressure),
            std::clamp(s.opacity, 0.0f, 1.0f) * curve_factor(s.opacity_curve, pressure)};
}

}  // namespace raster
