/*
 * Turns typed text into a finite double or none. Each input function decodes its text to code
 * points, trims it, removes the unit in its own way, turns commas into points and drops white
 * space, then hands the rest to one parser. That parser descends from sums to products to factors
 * to digits; every level advances one shared position, and a failure at any level ends the
 * evaluation with none. It relies on the preparation: it skips no white space itself and knows
 * only the lower-case "x".
 */
#include "ui/core/number_entry.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace ui {
namespace {

// Good for one run: the position is never set back, and the text and rules are held by reference,
// so both must outlive the parser.
class Parser {
  public:
    Parser(const std::vector<char32_t>& chars, const NumberRules& rules, double current)
        : c_(chars), rules_(rules), current_(current) {}

    std::optional<double> run() {
        auto v = expression(0);
        if (!v || pos_ != c_.size() || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

  private:
    bool at(char32_t ch) const { return pos_ < c_.size() && c_[pos_] == ch; }

    std::optional<double> expression(unsigned level) {
        auto v = term(level);
        if (!v) return std::nullopt;
        while (at(U'+') || at(U'-')) {
            const bool plus = c_[pos_++] == U'+';
            auto rhs = term(level);
            if (!rhs) return std::nullopt;
            *v = plus ? *v + *rhs : *v - *rhs;
        }
        return v;
    }

    // Products bind tighter than sums because each operand of expression() is a whole term. The
    // loop works from left to right: "8/2*4" is 16.
    std::optional<double> term(unsigned level) {
        auto v = factor(level);
        if (!v) return std::nullopt;
        while (at(U'*') || at(U'/') || at(U'x') || at(U'\u00D7')) {
            const bool divide = c_[pos_++] == U'/';
            auto rhs = factor(level);
            if (!rhs) return std::nullopt;
            if (divide) {
                if (*rhs == 0.0 && rules_.refuse_division_by_zero) return std::nullopt;
                *v /= *rhs;
            } else {
                *v *= *rhs;
            }
        }
        return v;
    }

    // Each bracket or sign goes one level deeper, so under a limit of 15 fifteen opening brackets
    // pass and a sixteenth refuses the entry.
    std::optional<double> factor(unsigned level) {
        // The limit keeps the recursion (and the stack) small whatever is typed.
        if (level > rules_.max_nesting) return std::nullopt;
        std::optional<double> v;
        if (at(U'(')) {
            ++pos_;
            v = expression(level + 1);
            if (!v || !at(U')')) return std::nullopt;
            ++pos_;
        } else if (at(U'+') || at(U'-')) {
            const bool minus = c_[pos_++] == U'-';
            v = factor(level + 1);
            if (!v) return std::nullopt;
            if (minus) *v = -*v;
            // A sign's operand already took its own "%".
            return v;
        } else {
            v = number();
            if (!v) return std::nullopt;
        }
        // With a current value of 80, "50%" gives 40 and "(10+20)%" gives 24. A second "%" stays
        // unread, and run() refuses the leftover.
        if (rules_.percent_of_current && at(U'%')) {
            ++pos_;
            *v = *v * current_ / 100.0;
        }
        return v;
    }

    std::optional<double> number() {
        std::string run;
        int dots = 0;
        while (pos_ < c_.size() && ((c_[pos_] >= U'0' && c_[pos_] <= U'9') || c_[pos_] == U'.')) {
            if (c_[pos_] == U'.') ++dots;
            run.push_back(char(c_[pos_++]));
        }
        // A lone point must go before the repairs below, which would turn it into "0". The run has
        // gathered every point, so "1.2.3" fails here as a whole.
        if (run.empty() || dots > 1 || run == ".") return std::nullopt;
        // from_chars wants a digit before the point and ignores the C locale Qt sets.
        if (run.front() == '.') run.insert(run.begin(), '0');
        if (run.back() == '.') run.pop_back();
        double v = 0;
        // Fixed format takes no exponent, and a run too large for a double comes back as an error,
        // so it is refused rather than read as infinity.
        auto r = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
        if (r.ec != std::errc() || r.ptr != run.data() + run.size()) return std::nullopt;
        return v;
    }

    const std::vector<char32_t>& c_;
    const NumberRules& rules_;
    double current_;
    std::size_t pos_ = 0;
};

// Invalid bytes become U+FFFD, which no rule accepts.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto seq = common::utf8_sequence_at(s, i);
        if (seq.length == 0) {
            out.push_back(U'\uFFFD');
            ++i;
        } else {
            out.push_back(seq.code_point);
            i += seq.length;
        }
    }
    return out;
}

std::string to_utf8(const std::vector<char32_t>& cps) {
    std::string s;
    for (char32_t c : cps) common::append_utf8(s, c);
    return s;
}

void trim(std::vector<char32_t>& cps) {
    std::size_t b = 0;
    while (b < cps.size() && text_engine::is_white_space(cps[b])) ++b;
    std::size_t e = cps.size();
    while (e > b && text_engine::is_white_space(cps[e - 1])) --e;
    cps = std::vector<char32_t>(cps.begin() + std::ptrdiff_t(b), cps.begin() + std::ptrdiff_t(e));
}

std::vector<char32_t> lower(const std::vector<char32_t>& cps) {
    std::vector<char32_t> out;
    out.reserve(cps.size());
    for (char32_t c : cps) {
        // The one letter whose full lower case is two code points.
        if (c == U'\u0130') {
            out.push_back(U'i');
            out.push_back(U'\u0307');
        } else {
            out.push_back(text_engine::to_lower_simple(c));
        }
    }
    return out;
}

// There are no thousands separators: "1,234" becomes 1.234, and "1,234.5" ends up with two points,
// which number() refuses.
void commas_to_points(std::vector<char32_t>& cps) {
    for (char32_t& c : cps)
        if (c == U',') c = U'.';
}

void drop_white_space(std::vector<char32_t>& cps) {
    std::erase_if(cps, [](char32_t c) { return text_engine::is_white_space(c); });
}

// The shortest text that reads back as `v`, in fixed notation.
std::string shortest_fixed(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

}  // namespace

std::optional<double> eval_number_expression(const std::vector<char32_t>& chars,
                                             const NumberRules& rules, double current) {
    return Parser(chars, rules, current).run();
}

std::optional<double> eval_number_field(std::string_view text, double current,
                                        std::string_view unit) {
    auto cps = code_points(text);
    trim(cps);
    cps = lower(cps);
    commas_to_points(cps);
    std::string prepared = to_utf8(cps);
    if (prepared.empty() || prepared.size() > 64) return std::nullopt;
    // Both sides are lower-cased, so "12 PX" loses the unit "px". A "%" stays, since the parser
    // needs it for percentages.
    const std::string u = to_utf8(lower(code_points(unit)));
    if (!u.empty() && u != "%" && prepared.size() >= u.size() &&
        prepared.compare(prepared.size() - u.size(), u.size(), u) == 0) {
        prepared.resize(prepared.size() - u.size());
        cps = code_points(prepared);
        trim(cps);
        prepared = to_utf8(cps);
    }
    // With 12.5 as the current value, "*2" becomes "12.5*2", that is 25. A leading "-" is left
    // alone as a sign. The emptiness test matters when the text was only the unit.
    if (!prepared.empty() && (prepared.front() == '*' || prepared.front() == '/'))
        prepared = shortest_fixed(current) + prepared;
    cps = code_points(prepared);
    drop_white_space(cps);
    return eval_number_expression(cps, slider_number_rules, current);
}

std::optional<double> eval_num_field_entry(std::string_view text) {
    auto cps = code_points(text);
    trim(cps);
    // Strips from the end only: "2*3 cm" leaves "2*3", while the "%" in "(5%)" stays and refuses
    // the entry. Text of letters alone ends up empty and gives none.
    while (!cps.empty()) {
        const char32_t c = cps.back();
        if (!(text_engine::is_alphabetic(c) || c == U'%' || c == U'\u00B0' ||
              text_engine::is_white_space(c)))
            break;
        cps.pop_back();
    }
    commas_to_points(cps);
    drop_white_space(cps);
    return eval_number_expression(cps, field_number_rules, 0.0);
}

}  // namespace ui
