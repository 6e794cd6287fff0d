// The polygon rasteriser beside the row-bucket one it replaced (kept here as the baseline),
// in the same run: glyphs of a 40-pixel text filled one by one over their own pixels, as text
// layers fill them, and a line of such glyphs filled in one go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/coverage.h"

using namespace raster;

namespace {

// The previous rasteriser: every edge of a row tested on each of its 16 sub-scanlines.
FloatBuffer row_bucket_reference(std::span<const Polygon> polygons, bool even_odd,
                                 const Rect& rect) {
    struct Edge {
        double xt, yt, xb, yb;
        int dir;
    };
    struct Crossing {
        double x;
        int dir;
    };
    const std::size_t w = rect.width(), h = rect.height();
    FloatBuffer out = FloatBuffer::filled(w, h, 1, 0.0f);
    if (w == 0 || h == 0) return out;
    const auto add_span = [w](std::vector<double>& row, double start, double end) {
        start = std::clamp(start, 0.0, double(w));
        end = std::clamp(end, 0.0, double(w));
        if (!(start < end)) return;
        const std::size_t i = std::size_t(std::floor(start)), k = std::size_t(std::floor(end));
        if (i == k) {
            row[std::min(i, w - 1)] += (end - start) / 16.0;
            return;
        }
        row[i] += (double(i + 1) - start) / 16.0;
        for (std::size_t p = i + 1; p < k; ++p) row[p] += 1.0 / 16.0;
        if (k < w) row[k] += (end - double(k)) / 16.0;
    };
    std::vector<Edge> edges;
    for (const Polygon& poly : polygons) {
        const std::size_t n = poly.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const PointF a = poly[i], b = poly[(i + 1) % n];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
                !std::isfinite(b.y))
                continue;
            if (!(std::abs(a.y - b.y) >= 1e-12)) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, +1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    std::vector<std::vector<std::uint32_t>> buckets(h);
    const double y0 = rect.y0, x0 = rect.x0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const double first = std::max(std::floor(edges[e].yt - y0), 0.0);
        const double last = std::min(std::ceil(edges[e].yb - y0), double(h));
        if (!(last > 0) || !(first < double(h))) continue;
        for (std::size_t r = std::size_t(first); r < std::size_t(last); ++r)
            buckets[r].push_back(std::uint32_t(e));
    }
    std::vector<Crossing> xs;
    std::vector<double> acc(w);
    for (std::size_t r = 0; r < h; ++r) {
        if (buckets[r].empty()) continue;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int s = 0; s < 16; ++s) {
            const double y = y0 + double(r) + (s + 0.5) / 16.0;
            xs.clear();
            for (std::uint32_t ei : buckets[r]) {
                const Edge& e = edges[ei];
                if (!(e.yt <= y && y < e.yb)) continue;
                const double x = e.xt + (e.xb - e.xt) * (y - e.yt) / (e.yb - e.yt);
                xs.push_back({x - x0, e.dir});
            }
            std::stable_sort(xs.begin(), xs.end(),
                             [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            double enter = 0;
            for (const Crossing& c : xs) {
                const bool was_in = even_odd ? (winding & 1) != 0 : winding != 0;
                winding += c.dir;
                const bool is_in = even_odd ? (winding & 1) != 0 : winding != 0;
                if (!was_in && is_in)
                    enter = c.x;
                else if (was_in && !is_in)
                    add_span(acc, enter, c.x);
            }
        }
        float* o = out.pixel(0, r);
        for (std::size_t i = 0; i < w; ++i) o[i] = float(std::min(acc[i], 1.0));
    }
    return out;
}

// A flattened glyph-like outline: an outer contour and a counter wound the other way.
std::vector<Polygon> glyph_like(double cx, double cy, double r, int segments) {
    std::vector<Polygon> out(2);
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / segments;
        out[0].push_back(
            {cx + r * std::cos(t) * (1 + 0.1 * std::sin(5 * t)), cy + 1.3 * r * std::sin(t)});
        out[1].push_back({cx + 0.45 * r * std::cos(-t), cy + 0.6 * r * std::sin(-t)});
    }
    return out;
}

// Forty glyphs of about 30 x 40 pixels at different fractions of a pixel.
std::vector<std::vector<Polygon>> glyphs() {
    std::vector<std::vector<Polygon>> out;
    for (int i = 0; i < 40; ++i)
        out.push_back(glyph_like(15.0 + 0.37 * i, 20.0 + 0.11 * i, 12, 96));
    return out;
}

std::vector<Polygon> line_of_glyphs() {
    std::vector<Polygon> out;
    for (int i = 0; i < 60; ++i)
        for (Polygon& p : glyph_like(15.3 + 29.7 * i, 20.4, 12, 96)) out.push_back(std::move(p));
    return out;
}

template <bool Baseline>
void BM_Glyphs(benchmark::State& state) {
    const auto all = glyphs();
    const Rect rect{0, 0, 32, 42};
    for (auto _ : state)
        for (const auto& g : all) {
            FloatBuffer c = Baseline ? row_bucket_reference(g, false, rect)
                                     : rasterize_polygons(g, false, rect);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(all.size()));
    if (Baseline) state.SetLabel("baseline");
}
BENCHMARK(BM_Glyphs<true>)->Name("BM_GlyphsRowBuckets")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Glyphs<false>)->Name("BM_GlyphsActiveEdges")->Unit(benchmark::kMicrosecond);

template <bool Baseline>
void BM_Line(benchmark::State& state) {
    const auto line = line_of_glyphs();
    const Rect rect{0, 0, 1800, 42};
    for (auto _ : state) {
        FloatBuffer c = Baseline ? row_bucket_reference(line, false, rect)
                                 : rasterize_polygons(line, false, rect);
        benchmark::DoNotOptimize(c);
    }
    if (Baseline) state.SetLabel("baseline");
}
BENCHMARK(BM_Line<true>)->Name("BM_LineRowBuckets")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Line<false>)->Name("BM_LineActiveEdges")->Unit(benchmark::kMicrosecond);

}  // namespace
