#pragma once
// The row-bucket polygon rasteriser that the active-edge one replaced, kept as the reference the
// rewrite test and the coverage benchmark compare against, and a glyph-like outline for both.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/coverage.h"

namespace raster::reference {

// The previous rasteriser: every edge of a row tested on each of its 16 sub-scanlines. Its
// crossings are sorted stably throughout (it used an unstable sort past 20 crossings, which
// left the order of ties, and so the last bit of some sums, to the library).
inline FloatBuffer row_bucket_reference(std::span<const Polygon> polygons, bool even_odd,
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

// A glyph-like outline: an outer contour and a counter, each a flattened ellipse with a
// wobble, the counter wound the other way.
inline std::vector<Polygon> glyph_like(double cx, double cy, double r, int segments) {
    std::vector<Polygon> out(2);
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / segments;
        out[0].push_back(
            {cx + r * std::cos(t) * (1 + 0.1 * std::sin(5 * t)), cy + 1.3 * r * std::sin(t)});
        out[1].push_back({cx + 0.45 * r * std::cos(-t), cy + 0.6 * r * std::sin(-t)});
    }
    return out;
}

}  // namespace raster::reference
