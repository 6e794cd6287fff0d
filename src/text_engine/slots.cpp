/*
 * Finds where each line of a paragraph can sit. Outlines are flattened to directed edges, a
 * horizontal cut through the edges gives the intervals inside the outline, and a column's free
 * width in a line's band comes from combining those intervals. line_slot drives the search, moving
 * a trial baseline down through the regions until some interval is wide enough. Results and
 * cursors are kept in the finder, and each new line starts from the cursor of the line before, so
 * slots are filled strictly in order.
 */
#include "text_engine/slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace text_engine {

namespace {

// In the units of the path; a smaller value yields more segments, growing with the square root.
constexpr double kTolerance = 0.25;

// Cutting a curve into n equal steps divides its deviation by n squared, hence the root: a
// deviation of 4 gives sqrt(4 / 0.25) = 4 segments. A flat or non-finite curve gets one segment,
// and the cap of 1024 bounds the work for huge ones.
int segments_for(double deviation) {
    if (!std::isfinite(deviation) || deviation <= 0) return 1;
    const double n = std::ceil(std::sqrt(deviation / kTolerance));
    return int(std::clamp(n, 1.0, 1024.0));
}

// IEEE total order of doubles.
std::int64_t total_order_key(double v) {
    // Negative doubles grow in bit value as they fall in number, so all bits but the sign are
    // flipped for them. The integers then compare in the right order, with -0 before +0 and NaN
    // given a fixed place, which keeps the sort comparator consistent.
    std::int64_t i;
    std::memcpy(&i, &v, sizeof i);
    return i < 0 ? i ^ std::numeric_limits<std::int64_t>::max() : i;
}

}  // namespace

// Each subpath comes out closed, whether or not the path closes it, because the winding sum in
// scanline_intervals returns to zero only over closed outlines. Edge direction is kept, as it
// decides the sign of the winding.
Polygon flatten_to_edges(const Path& path) {
    Polygon edges;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    auto line = [&](double x, double y) {
        edges.push_back({cx, cy, x, y});
        cx = x;
        cy = y;
    };
    for (const PathElement& e : path) {
        switch (e.kind) {
            case PathElement::Move:
                if (cx != sx || cy != sy) edges.push_back({cx, cy, sx, sy});
                cx = sx = e.x;
                cy = sy = e.y;
                break;
            case PathElement::Line:
                line(e.x, e.y);
                break;
            case PathElement::Quad: {
                const double x0 = cx, y0 = cy;
                const double ddx = x0 - 2 * e.c1x + e.x, ddy = y0 - 2 * e.c1y + e.y;
                // The second difference is zero for a quad whose control point is midway between
                // its ends, which then needs one segment. A length of 32 gives 32 / 8 / 0.25 = 16,
                // so 4 segments.
                const int n = segments_for(std::hypot(ddx, ddy) / 8.0);
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    if (i == n)
                        line(e.x, e.y);
                    else
                        line(u * u * x0 + 2 * u * t * e.c1x + t * t * e.x,
                             u * u * y0 + 2 * u * t * e.c1y + t * t * e.y);
                }
                break;
            }
            case PathElement::Cubic: {
                const double x0 = cx, y0 = cy;
                const double d1 = std::hypot(x0 - 2 * e.c1x + e.c2x, y0 - 2 * e.c1y + e.c2y);
                const double d2 = std::hypot(e.c1x - 2 * e.c2x + e.x, e.c1y - 2 * e.c2y + e.y);
                // A cubic's second derivative is at most six times the larger second difference,
                // and the distance to the chord at most an eighth of that derivative, hence 0.75.
                // A difference of 12 gives 9 / 0.25 = 36, so 6 segments.
                const int n = segments_for(std::max(d1, d2) * 0.75);
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    if (i == n) {
                        line(e.x, e.y);
                    } else {
                        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t,
                                     d = t * t * t;
                        line(a * x0 + b * e.c1x + c * e.c2x + d * e.x,
                             a * y0 + b * e.c1y + c * e.c2y + d * e.y);
                    }
                }
                break;
            }
            case PathElement::Close:
                if (cx != sx || cy != sy) edges.push_back({cx, cy, sx, sy});
                cx = sx;
                cy = sy;
                break;
        }
    }
    if (cx != sx || cy != sy) edges.push_back({cx, cy, sx, sy});
    return edges;
}

// Uses the non-zero winding rule and returns the inside stretches from left to right.
std::vector<std::pair<double, double>> scanline_intervals(const Polygon& edges, double y) {
    std::vector<std::pair<double, int>> xs;
    for (const PolygonEdge& e : edges) {
        int w = 0;
        // The range is half-open, so a vertex shared by two edges is counted once. Horizontal
        // edges match neither case, which also keeps the division below from dividing by zero.
        if (e.y0 <= y && y < e.y1)
            w = 1;
        else if (e.y1 <= y && y < e.y0)
            w = -1;
        if (!w) continue;
        xs.emplace_back(e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0), w);
    }
    std::stable_sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) {
        return total_order_key(a.first) < total_order_key(b.first);
    });
    std::vector<std::pair<double, double>> out;
    int sum = 0;
    double open = 0;
    for (const auto& [x, w] : xs) {
        // An interval opens when the sum leaves zero and ends when it comes back. Crossings at 0,
        // 2, 8, 10 with windings +1, +1, -1, -1 give one interval 0 to 10; with +1, -1, +1, -1
        // they give 0 to 2 and 8 to 10, a hole between.
        const int before = sum;
        sum += w;
        if (before == 0 && sum != 0)
            open = x;
        else if (before != 0 && sum == 0)
            out.emplace_back(open, x);
    }
    return out;
}

namespace {

using Intervals = std::vector<std::pair<double, double>>;

Intervals intersect(const Intervals& a, const Intervals& b) {
    Intervals out;
    for (const auto& p : a)
        for (const auto& q : b) {
            // Intervals that only touch have no width and are dropped.
            const double s = std::max(p.first, q.first), e = std::min(p.second, q.second);
            if (e > s) out.emplace_back(s, e);
        }
    return out;
}

// Interval of a region free for a line band [top, bottom].
Intervals free_intervals(const ColumnRegion& r, double top, double bottom) {
    // The small inset keeps the outer samples inside a frame whose edge coincides with the border
    // of the band.
    const double samples[3] = {top + 0.01, (top + bottom) / 2, bottom - 0.01};
    Intervals cur{{double(r.x0), double(r.x1)}};
    if (r.frame_polygon) {
        Intervals first;
        for (const auto& iv : scanline_intervals(*r.frame_polygon, samples[0])) {
            const double s = std::max(iv.first, double(r.x0)),
                         e = std::min(iv.second, double(r.x1));
            if (e > s) first.emplace_back(s, e);
        }
        // A line must fit at all three heights, so 0 to 100, 20 to 100 and 30 to 90 leave 30 to
        // 90.
        cur = intersect(first, scanline_intervals(*r.frame_polygon, samples[1]));
        cur = intersect(cur, scanline_intervals(*r.frame_polygon, samples[2]));
    }
    static const std::vector<Polygon> none;
    for (const Polygon& ex : r.exclusions ? *r.exclusions : none) {
        // Gathers the horizontal extent of the exclusion within the band. It starts inverted, so
        // an exclusion that never reaches the band fails the e > c test and blocks nothing.
        double c = std::numeric_limits<double>::infinity(), e = -c;
        auto take = [&](double x) {
            c = std::min(c, x);
            e = std::max(e, x);
        };
        for (const PolygonEdge& pe : ex) {
            // x_at would divide by almost zero here, so both end points are taken instead.
            if (std::fabs(pe.y1 - pe.y0) < 1e-9) {
                if (pe.y0 >= top && pe.y0 <= bottom) {
                    take(pe.x0);
                    take(pe.x1);
                }
                continue;
            }
            const double lo = std::min(pe.y0, pe.y1), hi = std::max(pe.y0, pe.y1);
            if (hi < top || lo > bottom) continue;
            auto x_at = [&](double y) {
                return pe.x0 + (pe.x1 - pe.x0) * (y - pe.y0) / (pe.y1 - pe.y0);
            };
            // The edge is clipped to the band; being straight, it has its extreme x values at the
            // clipped ends.
            take(x_at(std::min(bottom, hi)));
            take(x_at(std::max(top, lo)));
        }
        for (double s : samples)
            for (const auto& iv : scanline_intervals(ex, s)) {
                take(iv.first);
                take(iv.second);
            }
        if (!(e > c)) continue;
        Intervals next;
        // The extent is blocked as one piece, so text does not enter gaps within an exclusion.
        // Blocking 80 to 120 splits 0 to 200 into 0 to 80 and 120 to 200.
        for (const auto& iv : cur) {
            if (iv.second <= c || iv.first >= e) {
                next.push_back(iv);
                continue;
            }
            if (iv.first < c) next.emplace_back(iv.first, c);
            if (iv.second > e) next.emplace_back(e, iv.second);
        }
        cur = std::move(next);
    }
    return cur;
}

}  // namespace

// Fills the cache up to line n. Stored slots are not recomputed, so the metrics of a line must be
// in place before it is first asked for.
LineSlot line_slot(LineSlotFinder& f, std::uint64_t n) {
    if (n < f.slots.size()) return f.slots[n];
    // A failed slot is stored as the last one and ends the flow; later lines get an empty slot
    // without a search.
    if (!f.slots.empty() && !f.slots.back().found) return LineSlot{};
    const std::uint64_t count =
        f.regions ? std::min<std::uint64_t>(f.region_count, f.regions->size()) : 0;
    while (f.slots.size() <= n) {
        const std::uint64_t k = f.slots.size();
        const LineMetrics m = k < f.line_metrics.size() ? f.line_metrics[k] : f.default_metrics;
        FlowCursor cur = f.cursors.empty() ? f.start : f.cursors.back();
        // The break moves on only from a region that already holds a line; a fresh region
        // satisfies it as it is.
        if (f.region_break && *f.region_break == k) {
            if (cur.started) ++cur.region;
            cur.started = 0;
        }
        LineSlot slot;
        bool give_up = false;
        for (std::uint64_t ri = cur.region; ri < count && !slot.found && !give_up; ++ri) {
            const ColumnRegion& r = (*f.regions)[ri];
            // Every interval lies within the column, so a column narrower than the minimum
            // width can hold no line; skipping it saves up to 20,000 tries.
            if (!(float(double(r.x1) - double(r.x0)) >= f.min_width)) continue;
            // After a baseline at 100, a line height of 14 gives 114. In a new region with top 50
            // and ascent 10 the baseline starts at 60. Space before counts only when the first
            // line continues a region.
            const bool continuing = ri == cur.region && cur.started;
            double y = continuing ? double(cur.last_baseline) + m.line_height +
                                        (k == 0 ? f.space_before : 0.0f)
                                  : double(r.top) + m.ascent;
            double step = std::max(double(m.line_height) * 0.25, 1.0);
            if (f.snap_to_grid && r.baseline_grid && std::isfinite(r.baseline_grid->origin) &&
                std::isfinite(r.baseline_grid->step) && r.baseline_grid->step >= 1) {
                const double o = r.baseline_grid->origin, s = r.baseline_grid->step;
                // Rounds up to a grid line, never above the origin: with origin 10 and step 12, y
                // = 35 becomes 46. The 0.001 keeps a baseline already on the grid from slipping to
                // the next line through rounding error.
                y = std::max(std::ceil((y - o) / s - 0.001), 0.0) * s + o;
                step = s;
            }
            for (int t = 0; t < 20000; ++t, y += step) {
                // At very large values the step can vanish in rounding, and every further try
                // would test the same place.
                if (y + step == y) break;
                const double bottom = y + m.descent;
                if (!std::isfinite(bottom) || bottom > double(r.bottom) + 0.01) break;
                const double top = y - m.ascent;
                const Intervals ivs = free_intervals(r, top, bottom);
                // The widest interval wins, and of equally wide ones the last in the list.
                const std::pair<double, double>* best = nullptr;
                for (const auto& iv : ivs)
                    if (!best || iv.second - iv.first >= best->second - best->first) best = &iv;
                if (best && float(best->second - best->first) >= f.min_width) {
                    slot = LineSlot{true, ri, float(best->first), float(best->second), float(y)};
                    cur = FlowCursor{1, float(y), ri};
                    break;
                }
                // An infinite region never fails the bottom test, so the search ends after
                // 1,000,000 units, and no later region is tried.
                if (std::isinf(r.bottom) && y - double(r.top) > 1000000.0) {
                    give_up = true;
                    break;
                }
            }
        }
        // A failure parks the cursor past the last region. Slots and cursors grow together, so the
        // last cursor always belongs to the last slot.
        if (!slot.found) cur = FlowCursor{0, cur.last_baseline, count};
        f.slots.push_back(slot);
        f.cursors.push_back(cur);
        if (!slot.found) break;
    }
    return n < f.slots.size() ? f.slots[n] : LineSlot{};
}

}  // namespace text_engine
