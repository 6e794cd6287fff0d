/*
 * Turns path elements into SVG path text and such text back into elements. Reading is one forward
 * pass: the parse loop takes a command letter from a Scanner, pulls that command's numbers from
 * the same Scanner and appends absolute elements, keeping the current point, the subpath's start
 * and the last control point for the commands that build on them. Arcs go through arc_to_cubics,
 * so the result holds only kinds the writer knows. The first token that does not fit ends the
 * parse with no result, dropping the elements read so far.
 */
#include "raster/svg_path.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace raster {

std::string format_plain_decimal(double v) {
    if (!std::isfinite(v)) return "0";
    if (v == 0) v = 0;  // no "-0"
    // Fixed notation of a double stays under 330 characters: 309 digits for the largest, about 325
    // decimals for the smallest. So the result of to_chars needs no check.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string path_to_svg(const std::vector<PathElement>& path) {
    std::string out;
    auto point = [&](const PointF& p) {
        out += format_plain_decimal(p.x);
        out += ',';
        out += format_plain_decimal(p.y);
    };
    for (const auto& e : path) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
            case PathElement::Kind::move:
                out += 'M';
                point(e.pts[0]);
                break;
            case PathElement::Kind::line:
                out += 'L';
                point(e.pts[0]);
                break;
            case PathElement::Kind::quad:
                out += 'Q';
                point(e.pts[0]);
                out += ' ';
                point(e.pts[1]);
                break;
            case PathElement::Kind::cubic:
                out += 'C';
                point(e.pts[0]);
                out += ' ';
                point(e.pts[1]);
                out += ' ';
                point(e.pts[2]);
                break;
            case PathElement::Kind::close:
                out += 'Z';
                break;
        }
    }
    return out;
}

namespace {

// A cursor over the text. A failed number() may leave the cursor part way through a token, so a
// caller must give up then and not try another reading.
class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}
    void skip_ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' ||
                                  s_[i_] == '\r' || s_[i_] == '\f'))
            ++i_;
    }
    void skip_comma_ws() {
        skip_ws();
        if (i_ < s_.size() && s_[i_] == ',') ++i_;
        skip_ws();
    }
    bool at_end() {
        skip_ws();
        return i_ >= s_.size();
    }
    // Looks at one character only: a lone "-" passes here and then fails in number(), which fails
    // the whole parse.
    bool peek_number() {
        skip_ws();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    std::optional<char> command() {
        skip_ws();
        if (i_ >= s_.size()) return std::nullopt;
        char c = s_[i_];
        if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) == std::string_view::npos)
            return std::nullopt;
        ++i_;
        return c;
    }
    // Takes the longest number at the cursor, so numbers need no separator: "10-20" reads as 10
    // and -20, "1.5.5" as 1.5 and .5.
    std::optional<double> number() {
        skip_ws();
        std::size_t start = i_;
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
        bool digits = false;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, digits = true;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, digits = true;
        }
        // A digit on either side of the point is enough: "5." and ".5" pass, "." does not.
        if (!digits) return std::nullopt;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            std::size_t save = i_++;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            bool exp = false;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_, exp = true;
            // An "e" without digits after it is not part of the number; the cursor goes back to
            // it.
            if (!exp) i_ = save;
        }
        std::string_view t = s_.substr(start, i_ - start);
        // from_chars takes a leading minus but no plus.
        if (t.front() == '+') t.remove_prefix(1);
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
        // One comma at most is swallowed, so "1,,2" fails at the second.
        skip_comma_ws();
        return v;
    }
    // Reads exactly one character, since arc flags may be run together with what follows:
    // "0110,10" is flag 0, flag 1, then the point 10,10.
    std::optional<bool> flag() {
        skip_ws();
        if (i_ >= s_.size() || (s_[i_] != '0' && s_[i_] != '1')) return std::nullopt;
        bool f = s_[i_++] == '1';
        skip_comma_ws();
        return f;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// Appends cubics for an elliptical arc (SVG endpoint parameterisation).
void arc_to_cubics(std::vector<PathElement>& out, PointF p0, double rx, double ry, double phi_deg,
                   bool large, bool sweep, PointF p1) {
    if (p0 == p1) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        out.push_back({PathElement::Kind::line, {p1, {}, {}}});
        return;
    }
    const double phi = phi_deg * std::numbers::pi / 180.0, c = std::cos(phi), s = std::sin(phi);
    const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    // Half the chord, turned into the ellipse's own axes; there the end points are (x1, y1) and
    // (-x1, -y1) about the chord's middle.
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii too small to span the chord grow by the same factor until they just do. From 0,0 to
    // 20,0 with both radii 5, lambda is 4 and the radii become 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can leave num slightly below zero after the radii were scaled, hence the floor
    // before the root.
    double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses fit the end points; the sign picks the centre that agrees with both flags.
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (p0.x + p1.x) / 2,
                 cy = s * cx1 + c * cy1 + (p0.y + p1.y) / 2;
    // The signed angle from u to v, within half a turn either way; the sweep flag then adds or
    // takes a full turn below, so that 90 degrees becomes -270 when sweep is off.
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
    if (sweep && dt < 0) dt += 2 * std::numbers::pi;
    // One cubic for each quarter turn or part of one. The small allowance keeps an exact quarter
    // from rounding up to two pieces.
    int segments = int(std::ceil(std::fabs(dt) / (std::numbers::pi / 2) - 1e-9));
    segments = std::max(segments, 1);
    // The control distance that makes a cubic follow the arc: for a quarter turn alpha is about
    // 0.5523. From 0,0 to 10,10 with radii 10 and sweep only, the centre is 0,10 and the first
    // control about 5.523,0.
    const double step = dt / segments, alpha = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t, double ex, double ey) {
        return PointF{cx + c * rx * ex - s * ry * ey, cy + s * rx * ex + c * ry * ey};
        (void)t;
    };
    double t = t1;
    for (int i = 0; i < segments; ++i) {
        double ca = std::cos(t), sa = std::sin(t), cb = std::cos(t + step), sb = std::sin(t + step);
        PointF c1 = at(t, ca - alpha * sa, sa + alpha * ca);
        PointF c2 = at(t, cb + alpha * sb, sb - alpha * cb);
        // The last piece ends on p1 itself, so rounding leaves no gap before the next element.
        PointF e = i + 1 == segments ? p1 : at(t, cb, sb);
        out.push_back({PathElement::Kind::cubic, {c1, c2, e}});
        t += step;
    }
}

}  // namespace

std::optional<std::vector<PathElement>> parse_svg_path(std::string_view text) {
    std::vector<PathElement> out;
    Scanner sc(text);
    PointF cur{}, start{}, last_ctrl{};
    char prev = 0;
    // Blank text is an empty path, not a failure.
    if (sc.at_end()) return out;
    auto cmd = sc.command();
    if (!cmd || (*cmd != 'M' && *cmd != 'm')) return std::nullopt;
    char c = *cmd;
    // Each turn handles one set of arguments for c; a repeat keeps c, and otherwise the next
    // letter is read at the bottom.
    for (;;) {
        const bool rel = c >= 'a' && c <= 'z';
        const char up = char(rel ? c - 32 : c);
        // Relative points add to cur, which moves only once the whole segment is read, so the
        // controls and the end of one curve all count from its start.
        auto pt = [&]() -> std::optional<PointF> {
            auto x = sc.number();
            if (!x) return std::nullopt;
            auto y = sc.number();
            if (!y) return std::nullopt;
            return rel ? PointF{cur.x + *x, cur.y + *y} : PointF{*x, *y};
        };
        // A curve's first control point: read for the full command, and for its smooth form
        // the last control mirrored through the current point after a curve of the same kind
        // (else the current point).
        auto first_control = [&](char full, char smooth) -> std::optional<PointF> {
            if (up == full) return pt();
            return (prev == full || prev == smooth)
                       ? PointF{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y}
                       : cur;
        };
        switch (up) {
            case 'Z':
                out.push_back({PathElement::Kind::close, {}});
                // A relative command after a close counts from the subpath's start.
                cur = start;
                break;
            case 'M': {
                auto p = pt();
                if (!p) return std::nullopt;
                out.push_back({PathElement::Kind::move, {*p, {}, {}}});
                cur = start = *p;
                // Further pairs after a move are lines.
                c = rel ? 'l' : 'L';
                // "m10,10 5,0" gives a move to 10,10 and a line to 15,10.
                while (sc.peek_number()) {
                    auto q = pt();
                    if (!q) return std::nullopt;
                    out.push_back({PathElement::Kind::line, {*q, {}, {}}});
                    cur = *q;
                }
                // Not a curve, so a smooth command next takes the current point as its control.
                prev = 'L';
                goto next;
            }
            case 'L': {
                auto p = pt();
                if (!p) return std::nullopt;
                out.push_back({PathElement::Kind::line, {*p, {}, {}}});
                cur = *p;
                break;
            }
            case 'H':
            case 'V': {
                auto v = sc.number();
                if (!v) return std::nullopt;
                PointF p = cur;
                if (up == 'H')
                    p.x = rel ? cur.x + *v : *v;
                else
                    p.y = rel ? cur.y + *v : *v;
                out.push_back({PathElement::Kind::line, {p, {}, {}}});
                cur = p;
                break;
            }
            case 'C':
            case 'S': {
                const auto c1 = first_control('C', 'S');
                if (!c1) return std::nullopt;
                auto c2 = pt();
                if (!c2) return std::nullopt;
                auto e = pt();
                if (!e) return std::nullopt;
                out.push_back({PathElement::Kind::cubic, {*c1, *c2, *e}});
                last_ctrl = *c2;
                cur = *e;
                break;
            }
            case 'Q':
            case 'T': {
                const auto q = first_control('Q', 'T');
                if (!q) return std::nullopt;
                auto e = pt();
                if (!e) return std::nullopt;
                out.push_back({PathElement::Kind::quad, {*q, *e, {}}});
                // A mirrored control is kept as well, so a chain of T commands reflects each from
                // the one before.
                last_ctrl = *q;
                cur = *e;
                break;
            }
            case 'A': {
                auto rx = sc.number(), ry = rx ? sc.number() : std::nullopt;
                auto rot = ry ? sc.number() : std::nullopt;
                auto large = rot ? sc.flag() : std::nullopt;
                auto sweep = large ? sc.flag() : std::nullopt;
                // Each value is read only if the one before it was, so this one test covers all
                // five.
                if (!sweep) return std::nullopt;
                auto e = pt();
                if (!e) return std::nullopt;
                arc_to_cubics(out, cur, *rx, *ry, *rot, *large, *sweep, *e);
                cur = *e;
                break;
            }
        }
        prev = up;
        // A command repeats while numbers follow (not after Z).
        if (up != 'Z' && sc.peek_number()) continue;
    next:
        if (sc.at_end()) return out;
        auto n = sc.command();
        // Also reached by numbers straight after a close, which takes none.
        if (!n) return std::nullopt;
        c = *n;
    }
}

}  // namespace raster
