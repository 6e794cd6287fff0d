/*
 * Measures vector paths, builds and maps them, and turns strokes into polygons. A stroke is
 * flattened into subpaths, cut into dashes where the pattern is usable, and laid out as simple
 * shapes: a quad per segment, a wedge at each bend and discs at open ends. The shapes overlap and
 * are not merged; they share one winding direction, so they need a nonzero fill, as an even-odd
 * one would cut holes where they overlap.
 */
#include "corvel_app/ops_live/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvel_app::ops {

namespace {

using Kind = PathElement::Kind;

void grow(std::optional<BoundsF>& b, const PointF& p) {
    if (!b) {
        b = BoundsF{p.x, p.y, p.x, p.y};
        return;
    }
    b->x0 = std::min(b->x0, p.x), b->y0 = std::min(b->y0, p.y);
    b->x1 = std::max(b->x1, p.x), b->y1 = std::max(b->y1, p.y);
}

// Roots in (0, 1) of a t^2 + b t + c.
template <class F>
void unit_roots(double a, double b, double c, F&& f) {
    // Dividing by a leading coefficient near zero would blow up, so the equation is solved as b t
    // + c = 0. Roots at 0 and 1 are left out because they are the curve's own ends.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) {
            const double t = -c / b;
            if (t > 0 && t < 1) f(t);
        }
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double sq = std::sqrt(disc);
    for (double t : {(-b + sq) / (2 * a), (-b - sq) / (2 * a)})
        if (t > 0 && t < 1) f(t);
}

PointF lerp(const PointF& a, const PointF& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double cross(const PointF& a, const PointF& b) {
    return a.x * b.y - a.y * b.x;
}

double signed_area(const Polygon& p) {
    // The sum is twice the area; only its sign is used.
    double s = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) s += cross(p[i], p[(i + 1) % n]);
    return s;
}

void push_wound(std::vector<Polygon>& out, Polygon p) {
    if (p.size() < 3) return;
    // Pieces of opposite direction would cancel out where they overlap, so each is turned to a
    // positive area before it is stored.
    if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
    out.push_back(std::move(p));
}

int arc_steps(double radius, double angle, double tolerance) {
    if (!(radius > tolerance))
        return std::max(1, int(std::ceil(std::abs(angle) / (std::numbers::pi / 2))));
    // A chord over the angle s strays r (1 - cos(s / 2)) from its arc; setting that to the
    // tolerance gives the largest step. Radius 10 at tolerance 0.1 gives a step of about 0.283, so
    // a full circle takes 23.
    const double step = 2 * std::acos(1 - tolerance / radius);
    return std::clamp(int(std::ceil(std::abs(angle) / step)), 1, 1024);
}

void add_disc(std::vector<Polygon>& out, const PointF& c, double r, double tolerance) {
    const int n = std::max(8, arc_steps(r, 2 * std::numbers::pi, tolerance));
    Polygon p;
    p.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    push_wound(out, std::move(p));
}

// Unit direction of a to b; none for a zero-length segment.
std::optional<PointF> direction(const PointF& a, const PointF& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!(len > 1e-12)) return std::nullopt;
    return PointF{dx / len, dy / len};
}

// The wedge that fills the outer gap between two segments meeting at v.
void add_join(std::vector<Polygon>& out, const PointF& v, const PointF& d1, const PointF& d2,
              double r, double tolerance) {
    const double c = cross(d1, d2), dot = d1.x * d2.x + d1.y * d2.y;
    const double turn = std::atan2(c, dot);
    if (std::abs(turn) < 1e-9) return;
    // The gap opens on the side away from the turn, so the arc starts at the first segment's
    // normal on that side and sweeps by the signed turn to the second's. From (1, 0) to (0, 1) the
    // turn is +pi/2 and o is (0, -1): the arc runs from -pi/2 to 0 and ends at (1, 0).
    const PointF o = c >= 0 ? PointF{d1.y, -d1.x} : PointF{-d1.y, d1.x};
    const double a0 = std::atan2(o.y, o.x);
    const int n = arc_steps(r, turn, tolerance);
    Polygon p{v};
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + turn * i / n;
        p.push_back({v.x + r * std::cos(a), v.y + r * std::sin(a)});
    }
    push_wound(out, std::move(p));
}

void stroke_piece(std::vector<Polygon>& out, const std::vector<PointF>& pts, bool closed, double r,
                  double tolerance) {
    if (pts.empty()) return;
    if (pts.size() == 1) {
        add_disc(out, pts[0], r, tolerance);
        return;
    }
    const std::size_t n = pts.size(), segs = closed ? n : n - 1;
    std::optional<PointF> first_dir, prev_dir;
    for (std::size_t i = 0; i < segs; ++i) {
        const PointF& a = pts[i];
        const PointF& b = pts[(i + 1) % n];
        const auto d = direction(a, b);
        // Repeated points have no direction. Skipping them keeps prev_dir at the last real
        // segment, so the next join still sees the true bend.
        if (!d) continue;
        const PointF nrm{-d->y * r, d->x * r};
        push_wound(out, Polygon{{a.x + nrm.x, a.y + nrm.y},
                                {b.x + nrm.x, b.y + nrm.y},
                                {b.x - nrm.x, b.y - nrm.y},
                                {a.x - nrm.x, a.y - nrm.y}});
        if (prev_dir) add_join(out, a, *prev_dir, *d, r, tolerance);
        if (!first_dir) first_dir = d;
        prev_dir = d;
    }
    // All points coincide, as in a dash of length 0, and the piece becomes a round dot.
    if (!prev_dir) {
        add_disc(out, pts[0], r, tolerance);
        return;
    }
    if (closed) {
        add_join(out, pts[0], *prev_dir, *first_dir, r, tolerance);
    } else {
        add_disc(out, pts.front(), r, tolerance);
        add_disc(out, pts.back(), r, tolerance);
    }
}

// A flattened run without equal neighbours; a closed one leaves its last side implicit instead of
// repeating the first point.
struct Subpath {
    std::vector<PointF> pts;
    bool closed = false;
};

// Subpaths flattened by the raster engine's flattener, with their close flags kept.
std::vector<Subpath> flatten_subpaths(std::span<const PathElement> path) {
    std::vector<Subpath> out;
    std::vector<PathElement> one;
    auto finish = [&](bool closed) {
        // A lone move draws nothing.
        if (one.size() < 2) {
            one.clear();
            return;
        }
        Subpath s;
        s.closed = closed;
        for (const Polygon& poly : raster::flatten_path(one))
            for (const PointF& p : poly)
                if (s.pts.empty() || s.pts.back() != p) s.pts.push_back(p);
        if (s.closed && s.pts.size() > 1 && s.pts.front() == s.pts.back()) s.pts.pop_back();
        if (!s.pts.empty()) out.push_back(std::move(s));
        one.clear();
    };
    PointF start{};
    for (const PathElement& e : path) {
        switch (e.kind) {
            case Kind::move:
                finish(false);
                start = e.pts[0];
                one.push_back(e);
                break;
            case Kind::close:
                // Drawing goes on from the subpath's start after a close, so a move to it opens
                // the next one. If nothing is drawn from there, `finish` drops that lone move.
                finish(true);
                {
                    PathElement m;
                    m.kind = Kind::move;
                    m.pts[0] = start;
                    one.push_back(m);
                }
                break;
            default:
                // Reached only when the path opens with a drawing element instead of a move; it
                // then starts at (0, 0).
                if (one.empty()) {
                    PathElement m;
                    m.kind = Kind::move;
                    m.pts[0] = start;
                    one.push_back(m);
                }
                one.push_back(e);
                break;
        }
    }
    finish(false);
    return out;
}

// Splits a polyline into its "on" pieces by arc length.
std::vector<std::vector<PointF>> dash_pieces(const Subpath& s, const std::vector<double>& dashes) {
    // `dashes` must have a positive sum, as stroke_outline checks: with zeros alone the inner loop
    // would never use up a segment.
    std::vector<PointF> pts = s.pts;
    if (s.closed && pts.size() > 1) pts.push_back(pts.front());
    std::vector<std::vector<PointF>> out;
    std::size_t k = 0;
    double left = dashes[0];
    bool on = true;
    std::vector<PointF> cur{pts[0]};
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        PointF a = pts[i];
        const PointF b = pts[i + 1];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        // Dashes {3, 2} on a straight line of length 10 give the pieces 0 to 3 and 5 to 8. `on`
        // flips independently of k, so in a list of odd length the entries swap roles each round:
        // {3} means 3 on, 3 off.
        while (len > left) {
            const PointF m = lerp(a, b, left / len);
            if (on) {
                cur.push_back(m);
                out.push_back(std::move(cur));
                cur.clear();
            } else {
                cur = {m};
            }
            on = !on;
            len -= left;
            a = m;
            k = (k + 1) % dashes.size();
            left = dashes[k];
        }
        left -= len;
        if (on) cur.push_back(b);
    }
    if (on && !cur.empty()) out.push_back(std::move(cur));
    return out;
}

}  // namespace

// Bounds the curves themselves, not their control points: end points go in first, then the points
// where the derivative of x or y is zero. A lone move counts too, and an empty path gives no
// value.
std::optional<BoundsF> path_bounds(std::span<const PathElement> path) {
    std::optional<BoundsF> b;
    PointF cur{}, start{};
    for (const PathElement& e : path) {
        switch (e.kind) {
            case Kind::move:
                cur = start = e.pts[0];
                grow(b, cur);
                break;
            case Kind::line:
                cur = e.pts[0];
                grow(b, cur);
                break;
            case Kind::quad: {
                const PointF p0 = cur, p1 = e.pts[0], p2 = e.pts[1];
                grow(b, p2);
                auto axis = [&](double a0, double a1, double a2) {
                    return std::pair{a0 - 2 * a1 + a2, a1 - a0};
                };
                for (int ax = 0; ax < 2; ++ax) {
                    auto [a, c] = ax == 0 ? axis(p0.x, p1.x, p2.x) : axis(p0.y, p1.y, p2.y);
                    // A quadratic's derivative is linear, hence the leading 0. For y values 0, 10,
                    // 0 it is -40 t + 20, so t = 0.5 and the bound reaches 5, not 10.
                    unit_roots(0, 2 * a, 2 * c, [&](double t) {
                        grow(b, lerp(lerp(p0, p1, t), lerp(p1, p2, t), t));
                    });
                }
                cur = p2;
                break;
            }
            case Kind::cubic: {
                const PointF p0 = cur, p1 = e.pts[0], p2 = e.pts[1], p3 = e.pts[2];
                grow(b, p3);
                for (int ax = 0; ax < 2; ++ax) {
                    const double a0 = ax ? p0.y : p0.x, a1 = ax ? p1.y : p1.x,
                                 a2 = ax ? p2.y : p2.x, a3 = ax ? p3.y : p3.x;
                    // Derivative / 3: (-a0 + 3a1 - 3a2 + a3) t^2 + 2 (a0 - 2a1 + a2) t + (a1 - a0).
                    unit_roots(-a0 + 3 * a1 - 3 * a2 + a3, 2 * (a0 - 2 * a1 + a2), a1 - a0,
                               [&](double t) {
                                   const PointF q0 = lerp(p0, p1, t), q1 = lerp(p1, p2, t),
                                                q2 = lerp(p2, p3, t);
                                   grow(b, lerp(lerp(q0, q1, t), lerp(q1, q2, t), t));
                               });
                }
                cur = p3;
                break;
            }
            case Kind::close:
                cur = start;
                break;
        }
    }
    return b;
}

std::optional<BoundsF> polygons_bounds(std::span<const Polygon> polygons) {
    std::optional<BoundsF> b;
    for (const Polygon& p : polygons)
        for (const PointF& q : p) grow(b, q);
    return b;
}

// The radius is used as given, so it must be at most half the shorter side or the straight edges
// run backwards. `tolerance` is a divisor and must be above 0 for a rounded corner.
std::vector<PathElement> rounded_rect_path(double left, double top, double right, double bottom,
                                           double radius, double tolerance) {
    std::vector<PathElement> path;
    auto move = [&](double x, double y) {
        PathElement e;
        e.kind = Kind::move;
        e.pts[0] = {x, y};
        path.push_back(e);
    };
    auto line = [&](double x, double y) {
        PathElement e;
        e.kind = Kind::line;
        e.pts[0] = {x, y};
        path.push_back(e);
    };
    const double r = std::max(radius, 0.0);
    // A cubic arc of angle phi strays about 2.7e-4 r (phi / (pi / 2))^6 from its circle.
    int n = 1;
    // Solves that error for n: radius 10000 at tolerance 0.1 gives 27^(1/6) = 1.73, so 2 arcs per
    // corner, while radius 100 needs 1.
    if (r > 0 && std::isfinite(r))
        n = std::clamp(int(std::ceil(std::pow(2.7e-4 * r / tolerance, 1.0 / 6.0))), 1, 1024);
    const double phi = std::numbers::pi / 2 / n, k = 4.0 / 3.0 * std::tan(phi / 4);
    auto arc = [&](double cx, double cy, double a0) {
        for (int i = 0; i < n; ++i) {
            const double s = a0 + phi * i, e = s + phi;
            PathElement c;
            c.kind = Kind::cubic;
            c.pts[0] = {cx + r * (std::cos(s) - k * std::sin(s)),
                        cy + r * (std::sin(s) + k * std::cos(s))};
            c.pts[1] = {cx + r * (std::cos(e) + k * std::sin(e)),
                        cy + r * (std::sin(e) - k * std::cos(e))};
            c.pts[2] = {cx + r * std::cos(e), cy + r * std::sin(e)};
            path.push_back(c);
        }
    };
    const double pi = std::numbers::pi;
    move(left + r, top);
    line(right - r, top);
    if (r > 0) arc(right - r, top + r, -pi / 2);
    line(right, bottom - r);
    if (r > 0) arc(right - r, bottom - r, 0);
    line(left + r, bottom);
    if (r > 0) arc(left + r, bottom - r, pi / 2);
    line(left, top + r);
    if (r > 0) arc(left + r, top + r, pi);
    PathElement close;
    close.kind = Kind::close;
    path.push_back(close);
    return path;
}

void map_path(std::vector<PathElement>& path, double sx, double sy, double dx, double dy) {
    // Scaling comes first, so the offset is in target units: x = 10 with sx = 2 and dx = 5 gives
    // 25.
    for (PathElement& e : path)
        for (PointF& p : e.pts) p = {p.x * sx + dx, p.y * sy + dy};
}

std::vector<Polygon> stroke_outline(std::span<const PathElement> path, const StrokeStyle& style) {
    std::vector<Polygon> out;
    const double r = style.width / 2;
    if (!(r > 0) || !std::isfinite(r)) return out;
    bool dashed = !style.dashes.empty();
    double period = 0;
    for (double d : style.dashes) {
        // One negative or non-finite entry drops the whole pattern, and the path is stroked solid.
        if (!(d >= 0) || !std::isfinite(d)) dashed = false;
        period += d;
    }
    if (!(period > 0)) dashed = false;
    for (const Subpath& s : flatten_subpaths(path)) {
        if (!dashed) {
            // With fewer than three points a loop would only retrace itself, so it is stroked as
            // an open line with round ends.
            stroke_piece(out, s.pts, s.closed && s.pts.size() > 2, r, style.tolerance);
            continue;
        }
        // Dashes stay open even on a closed path, and each round end adds half the width: at width
        // 4, dashes {3, 2} leave no visible gap.
        for (const auto& piece : dash_pieces(s, style.dashes))
            stroke_piece(out, piece, false, r, style.tolerance);
    }
    return out;
}

}  // namespace corvel_app::ops
