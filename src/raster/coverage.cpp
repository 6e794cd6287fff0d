#include "raster/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raster {

namespace {

struct Edge {
    double xt, yt, xb, yb;  // top (smaller y) and bottom points
    int dir;                // +1 when the edge runs downward
};

struct Crossing {
    double x;
    int dir;
};

void add_span(std::vector<double>& row, double start, double end, std::size_t w) {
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
}

// Segments per curve so that the chord stays within the tolerance: a polyline through n + 1
// evenly spaced points of a curve is off by at most |P''| / (8 n^2).
std::size_t segments_for(double second_derivative_bound) {
    if (!std::isfinite(second_derivative_bound)) return 1;
    const double n = std::ceil(std::sqrt(second_derivative_bound / (8.0 * flatten_tolerance)));
    return std::size_t(std::clamp(n, 1.0, 65536.0));
}

double norm(double x, double y) {
    return std::hypot(x, y);
}

}  // namespace

FloatBuffer rasterize_polygons(std::span<const Polygon> polygons, bool even_odd, const Rect& rect) {
    const std::size_t w = rect.width(), h = rect.height();
    FloatBuffer out = FloatBuffer::filled(w, h, 1, 0.0f);
    if (w == 0 || h == 0) return out;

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
    // Row buckets: the rows each edge can touch, in edge order.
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
            if (xs.size() <= 20) {
                for (std::size_t i = 1; i < xs.size(); ++i)
                    for (std::size_t j = i; j > 0 && xs[j].x < xs[j - 1].x; --j)
                        std::swap(xs[j], xs[j - 1]);
            } else {
                std::sort(xs.begin(), xs.end(),
                          [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            }
            int winding = 0;
            double enter = 0;
            for (const Crossing& c : xs) {
                const bool was_in = even_odd ? (winding & 1) != 0 : winding != 0;
                winding += c.dir;
                const bool is_in = even_odd ? (winding & 1) != 0 : winding != 0;
                if (!was_in && is_in)
                    enter = c.x;
                else if (was_in && !is_in)
                    add_span(acc, enter, c.x, w);
            }
        }
        float* o = out.pixel(0, r);
        for (std::size_t i = 0; i < w; ++i) o[i] = float(std::min(acc[i], 1.0));
    }
    return out;
}

std::vector<Polygon> flatten_path(std::span<const PathElement> path) {
    std::vector<Polygon> out;
    PointF cur{0, 0};
    auto line_to = [&](PointF p) {
        if (out.empty()) out.emplace_back();
        out.back().push_back(p);
        cur = p;
    };
    for (const PathElement& e : path) {
        switch (e.kind) {
            case PathElement::Kind::move:
                out.push_back(Polygon{e.pts[0]});
                cur = e.pts[0];
                break;
            case PathElement::Kind::line:
                line_to(e.pts[0]);
                break;
            case PathElement::Kind::quad: {
                const PointF p0 = cur, p1 = e.pts[0], p2 = e.pts[1];
                const std::size_t n =
                    segments_for(2.0 * norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y));
                for (std::size_t i = 1; i < n; ++i) {
                    const double t = double(i) / double(n), u = 1 - t;
                    line_to({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                             u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
                }
                line_to(p2);
                break;
            }
            case PathElement::Kind::cubic: {
                const PointF p0 = cur, p1 = e.pts[0], p2 = e.pts[1], p3 = e.pts[2];
                const double d1 = norm(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
                const double d2 = norm(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
                const std::size_t n = segments_for(6.0 * std::max(d1, d2));
                for (std::size_t i = 1; i < n; ++i) {
                    const double t = double(i) / double(n), u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    line_to({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                             a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                }
                line_to(p3);
                break;
            }
            case PathElement::Kind::close:
                // Closed implicitly; a following segment without a move starts where this
                // subpath began.
                if (!out.empty() && !out.back().empty()) cur = out.back().front();
                break;
        }
    }
    return out;
}

FloatBuffer path_coverage(std::span<const PathElement> path, const Rect& rect) {
    const std::vector<Polygon> polys = flatten_path(path);
    return rasterize_polygons(polys, false, rect);
}

}  // namespace raster
