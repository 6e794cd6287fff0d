#include "canvas/path_fit/path_fit.h"

#include <2geom/bezier-utils.h>
#include <2geom/point.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace canvas::path_fit {

using Kind = PathElement::Kind;

namespace {

double dist2(PointF a, PointF b) {
    return dot(sub(a, b), sub(a, b));
}

PointF cubic_at(const Segment& s, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.p0.x + b * s.c1.x + c * s.c2.x + d * s.p3.x,
            a * s.p0.y + b * s.c1.y + c * s.c2.y + d * s.p3.y};
}

PathElement move_to(PointF p) {
    return {Kind::move, {p, {}, {}}};
}
PathElement line_to(PointF p) {
    return {Kind::line, {p, {}, {}}};
}
PathElement cubic_to(PointF c1, PointF c2, PointF p) {
    return {Kind::cubic, {c1, c2, p}};
}
PathElement close_el() {
    return {Kind::close, {}};
}

// The element that draws a segment: the line or the cubic that subpaths_to_bezpath writes.
PathElement element_of(const Segment& s) {
    return s.straight ? line_to(s.p3) : cubic_to(s.c1, s.c2, s.p3);
}

Subpath group_to_subpath(std::span<const PathElement> group) {
    Subpath s;
    for (const PathElement& e : group) {
        switch (e.kind) {
            case Kind::move:
            case Kind::line:
                s.anchors.push_back({std::nullopt, std::nullopt, e.pts[0]});
                break;
            case Kind::quad: {
                const PointF q = e.pts[0], p = e.pts[1];
                if (!s.anchors.empty()) {
                    PathAnchor& prev = s.anchors.back();
                    prev.out_handle = add(prev.point, scale(sub(q, prev.point), 2.0 / 3.0));
                }
                s.anchors.push_back({add(p, scale(sub(q, p), 2.0 / 3.0)), std::nullopt, p});
                break;
            }
            case Kind::cubic:
                if (!s.anchors.empty()) s.anchors.back().out_handle = e.pts[0];
                s.anchors.push_back({e.pts[1], std::nullopt, e.pts[2]});
                break;
            case Kind::close:
                s.closed = true;
                break;
        }
    }
    if (s.closed && s.anchors.size() >= 2 &&
        std::sqrt(dist2(s.anchors.back().point, s.anchors.front().point)) <= 1e-9) {
        s.anchors.front().in_handle = s.anchors.back().in_handle;
        s.anchors.pop_back();
    }
    return s;
}

// The points a fit is measured against: the start, then `per` points along every segment.
std::vector<PointF> sample_source(std::span<const PathElement> source, int per) {
    std::vector<PointF> pts;
    for (const Subpath& s : path_elements_to_subpaths(source)) {
        if (s.anchors.empty()) continue;
        pts.push_back(s.anchors.front().point);
        for (std::size_t k = 0; k < segment_count(s); ++k) {
            const Segment seg = segment_of(s, k);
            for (int i = 1; i <= per; ++i) {
                const double t = double(i) / per;
                pts.push_back(seg.straight ? add(seg.p0, scale(sub(seg.p3, seg.p0), t))
                                           : cubic_at(seg, t));
            }
        }
    }
    return pts;
}

bool finite(PointF p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The real roots in [0, 1] of the polynomial c[0] + c[1] t + ... + c[deg] t^deg, ascending,
// each to well within 1e-9: the roots of the derivative cut [0, 1] into pieces on which the
// polynomial is monotone, and each piece whose ends differ in sign holds one root, found by
// Newton's method within the bracket. A root where the polynomial only touches zero is found when
// it is exactly zero there; for the nearest point such a root is never a nearer candidate than the
// ends beside it.
double poly_at(const double* c, int deg, double t) {
    double v = c[deg];
    for (int i = deg - 1; i >= 0; --i) v = v * t + c[i];
    return v;
}

int unit_roots(const double* c, int deg, double* out) {
    double size = 0;
    for (int i = 0; i <= deg; ++i) size = std::max(size, std::fabs(c[i]));
    while (deg > 0 && std::fabs(c[deg]) <= size * 1e-15) --deg;
    if (deg == 0 || !(size > 0) || !std::isfinite(size)) return 0;
    if (deg == 1) {
        const double t = -c[0] / c[1];
        if (t >= 0 && t <= 1) {
            out[0] = t;
            return 1;
        }
        return 0;
    }
    double d[5];
    for (int i = 1; i <= deg; ++i) d[i - 1] = c[i] * i;
    double ends[7];
    int n = 0;
    ends[n++] = 0;
    n += unit_roots(d, deg - 1, ends + n);
    ends[n++] = 1;
    int found = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double a = ends[i], b = ends[i + 1];
        double fa = poly_at(c, deg, a), fb = poly_at(c, deg, b);
        if (fa == 0) {
            if (found == 0 || out[found - 1] != a) out[found++] = a;
            continue;
        }
        if ((fa < 0) == (fb < 0)) continue;
        // Newton's steps, kept inside the bracket by bisection when one would leave it.
        double t = 0.5 * (a + b);
        for (int it = 0; it < 100; ++it) {
            const double ft = poly_at(c, deg, t);
            if (ft == 0) break;
            if ((ft < 0) == (fa < 0))
                a = t;
            else
                b = t;
            double next = t - ft / poly_at(d, deg - 1, t);
            if (!(next > a && next < b)) next = 0.5 * (a + b);
            const bool done = std::fabs(next - t) <= 1e-15 || b - a <= 1e-15;
            t = next;
            if (done) break;
        }
        out[found++] = t;
    }
    if (poly_at(c, deg, 1) == 0 && (found == 0 || out[found - 1] != 1)) out[found++] = 1;
    return found;
}

// The parameters in (0, 1) where the distance from p along the cubic has a turning point, in
// ascending order: the roots of (B(t) - p) . B'(t), a polynomial of degree 5, in power form.
std::vector<double> turning_points(const Segment& s, PointF p) {
    const PointF a = add(sub(scale(s.c1, 3), s.p0), sub(s.p3, scale(s.c2, 3)));
    const PointF b = add(scale(s.p0, 3), add(scale(s.c1, -6), scale(s.c2, 3)));
    const PointF c = scale(sub(s.c1, s.p0), 3);
    const PointF d = sub(s.p0, p);
    const double coef[6] = {dot(c, d),
                            dot(c, c) + 2 * dot(b, d),
                            3 * dot(b, c) + 3 * dot(a, d),
                            4 * dot(a, c) + 2 * dot(b, b),
                            5 * dot(a, b),
                            3 * dot(a, a)};
    double roots[8];
    const int n = unit_roots(coef, 5, roots);
    std::vector<double> out;
    for (int i = 0; i < n && out.size() < 5; ++i) {
        const double t = roots[i];
        if (!(t > 0.0 && t < 1.0)) continue;
        if (!out.empty() && t - out.back() < 1e-9) continue;
        out.push_back(t);
    }
    return out;
}

struct Near {
    double t = 0, d2 = 0;
    PointF point;
};

Near nearest_on_segment(const Segment& s, PointF p) {
    if (s.straight) {
        const PointF d = sub(s.p3, s.p0);
        double t = dot(sub(p, s.p0), d) / dot(d, d);
        if (std::isnan(t)) t = 0;
        t = std::clamp(t, 0.0, 1.0);
        const PointF q = add(s.p0, scale(d, t));
        return {t, dist2(p, q), q};
    }
    Near best;
    bool any = false;
    auto consider = [&](double t) {
        const PointF q = cubic_at(s, t);
        const double d2 = dist2(p, q);
        if (!any || d2 < best.d2) best = {t, d2, q};
        any = true;
    };
    for (double t : turning_points(s, p)) consider(t);
    consider(0.0);
    consider(1.0);
    return best;
}

}  // namespace

std::size_t segment_count(const Subpath& s) {
    const std::size_t n = s.anchors.size();
    if (n < 2) return 0;
    return s.closed ? n : n - 1;
}

Segment segment_of(const Subpath& s, std::size_t k) {
    const std::size_t n = s.anchors.size();
    const PathAnchor& a = s.anchors[k % n];
    const PathAnchor& b = s.anchors[(k + 1) % n];
    Segment seg;
    seg.p0 = a.point;
    seg.p3 = b.point;
    seg.straight = !a.out_handle && !b.in_handle;
    seg.c1 = a.out_handle.value_or(a.point);
    seg.c2 = b.in_handle.value_or(b.point);
    return seg;
}

std::vector<Subpath> path_elements_to_subpaths(std::span<const PathElement> elements) {
    std::vector<Subpath> out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (end <= start) return;
        Subpath s = group_to_subpath(elements.subspan(start, end - start));
        if (!s.anchors.empty()) out.push_back(std::move(s));
        start = end;
    };
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].kind == Kind::move && i > start) flush(i);
    flush(elements.size());
    return out;
}

std::vector<PathElement> subpaths_to_bezpath(std::span<const Subpath> subpaths) {
    std::vector<PathElement> out;
    for (const Subpath& s : subpaths) {
        const std::size_t n = s.anchors.size();
        if (n == 0) continue;
        out.push_back(move_to(s.anchors.front().point));
        for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(element_of(segment_of(s, k)));
        if (s.closed) {
            if (n >= 2 && (s.anchors.back().out_handle || s.anchors.front().in_handle))
                out.push_back(element_of(segment_of(s, n - 1)));
            out.push_back(close_el());
        }
    }
    return out;
}

std::optional<CubicFit> fit_single_cubic(std::span<const PathElement> source, double accuracy) {
    constexpr int per_segment = 32;
    const std::vector<PointF> samples = sample_source(source, per_segment);
    if (samples.size() < 2 || !(accuracy > 0) || !std::isfinite(accuracy)) return std::nullopt;
    std::vector<Geom::Point> data;
    data.reserve(samples.size());
    for (PointF p : samples) data.emplace_back(p.x, p.y);
    std::array<Geom::Point, 4> bez;
    // The curve library takes the tolerance squared.
    const int got =
        Geom::bezier_fit_cubic(bez.data(), data.data(), int(data.size()), accuracy * accuracy);
    if (got != 1) return std::nullopt;
    Segment fitted{
        false, samples.front(), {bez[1][0], bez[1][1]}, {bez[2][0], bez[2][1]}, samples.back()};
    if (!finite(fitted.c1) || !finite(fitted.c2)) return std::nullopt;
    // Measured here as the distance from each source sample to the fitted curve, which is what
    // "keeps the course" means to the user; the library measures at matched parameters.
    double worst = 0;
    for (PointF p : samples) worst = std::max(worst, nearest_on_segment(fitted, p).d2);
    if (!(worst <= accuracy * accuracy)) return std::nullopt;
    return CubicFit{fitted.c1, fitted.c2, worst};
}

std::vector<PathElement> delete_path_anchors(std::span<const PathElement> elements,
                                             std::span<const PathAnchorRef> refs) {
    std::vector<Subpath> subs = path_elements_to_subpaths(elements);
    std::vector<PathAnchorRef> order(refs.begin(), refs.end());
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (it->subpath >= subs.size()) continue;
        Subpath& s = subs[it->subpath];
        const std::size_t n = s.anchors.size();
        if (it->anchor >= n || n < 3) continue;
        const std::size_t i = std::size_t(it->anchor);
        if (!s.closed && (i == 0 || i == n - 1)) {
            s.anchors.erase(s.anchors.begin() + std::ptrdiff_t(i));
            s.anchors.front().in_handle.reset();
            s.anchors.back().out_handle.reset();
            continue;
        }
        const std::size_t ia = (i + n - 1) % n, ic = (i + 1) % n;
        const Segment ab = segment_of(s, ia), bc = segment_of(s, i);
        if (!ab.straight || !bc.straight) {
            PathAnchor& a = s.anchors[ia];
            PathAnchor& c = s.anchors[ic];
            const PathElement small[] = {move_to(a.point), element_of(ab), element_of(bc)};
            const double chord = std::sqrt(dist2(c.point, a.point));
            const double accuracy = (chord * 0.001 + 1e-6) * 100;
            if (auto fit = fit_single_cubic(small, accuracy)) {
                a.out_handle = fit->c1;
                c.in_handle = fit->c2;
            } else {
                const PointF d = sub(c.point, a.point);
                a.out_handle = add(a.point, scale(d, 1.0 / 3.0));
                c.in_handle = add(a.point, scale(d, 2.0 / 3.0));
            }
        }
        s.anchors.erase(s.anchors.begin() + std::ptrdiff_t(i));
    }
    return subpaths_to_bezpath(subs);
}

namespace {

// No point of the segment is nearer to p than this: the distance to the box of its control
// points, which holds the whole curve.
double lower_bound(const Segment& s, PointF p) {
    const double x0 = std::min({s.p0.x, s.c1.x, s.c2.x, s.p3.x});
    const double x1 = std::max({s.p0.x, s.c1.x, s.c2.x, s.p3.x});
    const double y0 = std::min({s.p0.y, s.c1.y, s.c2.y, s.p3.y});
    const double y1 = std::max({s.p0.y, s.c1.y, s.c2.y, s.p3.y});
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

NearestOnPath nearest_point_on_path(std::span<const PathElement> elements, PointF p) {
    NearestOnPath best;
    const std::vector<Subpath> subs = path_elements_to_subpaths(elements);
    // Any segment end bounds the answer from above; a curve whose box lies farther than that
    // cannot win, so its roots are not searched. The winner and its ties are unchanged.
    double bound = std::numeric_limits<double>::infinity();
    for (const Subpath& s : subs)
        if (segment_count(s) > 0)
            for (const PathAnchor& a : s.anchors)
                bound = std::min(bound, std::sqrt(dist2(a.point, p)));
    for (std::size_t si = 0; si < subs.size(); ++si) {
        for (std::size_t k = 0; k < segment_count(subs[si]); ++k) {
            const Segment seg = segment_of(subs[si], k);
            if (!seg.straight && lower_bound(seg, p) > bound) continue;
            const Near n = nearest_on_segment(seg, p);
            const double d = std::sqrt(n.d2);
            if (best.found && !(d < best.distance)) continue;
            best = {true, n.point, si, k, n.t, d};
        }
    }
    return best;
}

}  // namespace canvas::path_fit
