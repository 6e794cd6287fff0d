#include "raster/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace raster {

namespace {

// An edge with its sub-scanlines: it crosses every k with first <= k < end.
struct Edge {
    double xt, yt, dx, dy;  // top (smaller y) point, and bottom minus top
    std::int64_t first, end;
    int dir;  // +1 when the edge runs downward
};

struct Crossing {
    double x;
    std::uint32_t edge;  // ties keep edge order, as a stable sort of the crossings would
    int dir;
};

bool before(const Crossing& a, const Crossing& b) {
    return a.x < b.x || (a.x == b.x && a.edge < b.edge);
}

// Sub-scanline k of a rect whose top is y0 lies at y0 + k / 16 + 1 / 32, exactly: rows are
// whole numbers below 2^31 and the offsets need five binary places.
double sample_y(double y0, std::int64_t k) {
    return y0 + double(k >> 4) + (double(k & 15) + 0.5) / 16.0;
}

// The first of the sub-scanlines 0 .. count - 1 at or below `y`; count when none is.
std::int64_t first_sample_from(double y, double y0, std::int64_t count) {
    // A guess within one of the answer (truncation instead of ceil: the loops mend it).
    std::int64_t k = std::int64_t(std::clamp((y - y0) * 16.0 - 0.5, 0.0, double(count)));
    while (k > 0 && sample_y(y0, k - 1) >= y) --k;
    while (k < count && sample_y(y0, k) < y) ++k;
    return k;
}

// Adds a span of one sub-scanline to the row, widening [lo, hi) to the pixels it touches.
void add_span(std::vector<double>& row, double start, double end, std::size_t w, std::size_t& lo,
              std::size_t& hi) {
    start = std::clamp(start, 0.0, double(w));
    end = std::clamp(end, 0.0, double(w));
    if (!(start < end)) return;
    const std::size_t i = std::size_t(start), k = std::size_t(end);  // both >= 0: floors
    lo = std::min(lo, std::min(i, w - 1));
    hi = std::max(hi, std::min(k + 1, w));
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
    const double y0 = rect.y0, x0 = rect.x0;
    const std::int64_t samples = std::int64_t(h) * 16;

    // Scratch kept per thread: glyphs are filled by the thousand, a few at a time per worker.
    thread_local std::vector<Edge> edges;
    thread_local std::vector<std::uint32_t> order;
    thread_local std::vector<Crossing> active;
    thread_local std::vector<double> acc;
    edges.clear();
    for (const Polygon& poly : polygons) {
        const std::size_t n = poly.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const PointF a = poly[i], b = poly[(i + 1) % n];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
                !std::isfinite(b.y))
                continue;
            if (!(std::abs(a.y - b.y) >= 1e-12)) continue;
            const PointF t = a.y < b.y ? a : b, u = a.y < b.y ? b : a;
            const std::int64_t first = first_sample_from(t.y, y0, samples);
            const std::int64_t end = first_sample_from(u.y, y0, samples);
            if (first < end)
                edges.push_back({t.x, t.y, u.x - t.x, u.y - t.y, first, end, a.y < b.y ? 1 : -1});
        }
    }
    if (edges.size() >= std::size_t(std::numeric_limits<std::uint32_t>::max())) return out;
    order.resize(edges.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    std::sort(order.begin(), order.end(), [](std::uint32_t a, std::uint32_t b) {
        return edges[a].first < edges[b].first || (edges[a].first == edges[b].first && a < b);
    });

    // The active edges, kept in crossing order from one sub-scanline to the next: the order
    // barely changes between them, so the insertion sort below mostly only checks it.
    active.clear();
    acc.assign(w, 0.0);
    std::size_t next = 0;
    std::int64_t k = 0, soonest_end = samples;  // no active edge ends before soonest_end
    while (k < samples) {
        if (active.empty()) {
            if (next == order.size()) break;
            k = std::max(k, edges[order[next]].first);  // no edge in between
        }
        const std::int64_t row = k >> 4, row_end = (row + 1) * 16;
        std::size_t lo = w, hi = 0;
        for (; k < row_end; ++k) {
            if (soonest_end <= k) {
                std::erase_if(active, [&](const Crossing& c) { return edges[c.edge].end <= k; });
                soonest_end = samples;
                for (const Crossing& c : active)
                    soonest_end = std::min(soonest_end, edges[c.edge].end);
            }
            const double y = sample_y(y0, k);
            const auto cross = [&](Crossing& c) {
                const Edge& e = edges[c.edge];
                // A vertical edge (every stem of a glyph) crosses where it starts: xt + 0
                // is xt, so the divide is skipped without changing a bit.
                c.x = e.dx == 0 ? e.xt - x0 : e.xt + e.dx * (y - e.yt) / e.dy - x0;
            };
            for (Crossing& c : active) cross(c);
            for (std::size_t i = 1; i < active.size(); ++i)
                for (std::size_t j = i; j > 0 && before(active[j], active[j - 1]); --j)
                    std::swap(active[j], active[j - 1]);
            // Edges starting here are sorted apart and merged in: appended, they could each
            // travel the whole row.
            const std::size_t kept = active.size();
            for (; next < order.size() && edges[order[next]].first <= k; ++next) {
                active.push_back({0.0, order[next], edges[order[next]].dir});
                soonest_end = std::min(soonest_end, edges[order[next]].end);
                cross(active.back());
            }
            if (active.size() - kept > 1)
                std::sort(active.begin() + std::ptrdiff_t(kept), active.end(), before);
            if (kept > 0 && active.size() > kept)
                std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(kept),
                                   active.end(), before);
            if (active.empty()) continue;
            int winding = 0;
            double enter = 0;
            for (const Crossing& c : active) {
                const bool was_in = even_odd ? (winding & 1) != 0 : winding != 0;
                winding += c.dir;
                const bool is_in = even_odd ? (winding & 1) != 0 : winding != 0;
                if (!was_in && is_in)
                    enter = c.x;
                else if (was_in && !is_in)
                    add_span(acc, enter, c.x, w, lo, hi);
            }
        }
        float* o = out.pixel(0, std::size_t(row));
        for (std::size_t i = lo; i < hi; ++i) {
            o[i] = float(std::min(acc[i], 1.0));
            acc[i] = 0.0;
        }
    }
    return out;
}

namespace {

// flatten_path into the first polygons of `out`, reusing their storage; the number made.
std::size_t flatten_into(std::span<const PathElement> path, std::vector<Polygon>& out) {
    std::size_t count = 0;
    const auto start = [&](const PointF* p) {
        if (count == out.size()) out.emplace_back();
        Polygon& poly = out[count++];
        poly.clear();
        if (p) poly.push_back(*p);
    };
    PointF cur{0, 0};
    auto line_to = [&](PointF p) {
        if (count == 0) start(nullptr);
        out[count - 1].push_back(p);
        cur = p;
    };
    for (const PathElement& e : path) {
        switch (e.kind) {
            case PathElement::Kind::move:
                start(&e.pts[0]);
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
                if (count > 0 && !out[count - 1].empty()) cur = out[count - 1].front();
                break;
        }
    }
    return count;
}

}  // namespace

std::vector<Polygon> flatten_path(std::span<const PathElement> path) {
    std::vector<Polygon> out;
    out.resize(flatten_into(path, out));
    return out;
}

FloatBuffer path_coverage(std::span<const PathElement> path, const Rect& rect) {
    // Glyph-sized paths are flattened into polygons kept per thread: text fills them by the
    // thousand. Larger ones get their own, so a thread holds no big path's points after it.
    if (path.size() > 4096) return rasterize_polygons(flatten_path(path), false, rect);
    thread_local std::vector<Polygon> polys;
    const std::size_t n = flatten_into(path, polys);
    return rasterize_polygons(std::span(polys).first(n), false, rect);
}

}  // namespace raster
