/*
 * Formats a field's number, decides when its box is rewritten and reports typed entries. `shown_`
 * links the two directions: a commit compares the entry with it, and clearing it makes the next
 * unfocused sync with a value rewrite the box.
 */
#include "corvel_app/editor/widgets/num_field.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ui/core/number_entry.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::widgets {

std::string format_number_trimmed(double value, unsigned decimals) {
    if (decimals > 65535) std::abort();
    // The usual few decimals on the stack: a field formats its number at every value refresh.
    if (decimals <= 20) {
        char buf[420];  // the longest double in fixed notation, a sign, a point and 20 decimals
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, int(decimals));
        if (r.ec == std::errc()) {
            auto n = std::size_t(r.ptr - buf);
            // Without a point the zeros belong to the number: 100 with 0 decimals must not become
            // "1".
            if (std::memchr(buf, '.', n)) {
                while (n > 0 && buf[n - 1] == '0') --n;
                while (n > 0 && buf[n - 1] == '.') --n;
            }
            // -0.001 with 2 decimals gives "-0.00", trimmed to "-0".
            if (n == 2 && buf[0] == '-' && buf[1] == '0') return "0";
            return std::string(buf, n);
        }
    }
    std::string s = ui::format_decimal_trimmed(value, decimals);
    return s == "-0" ? "0" : s;
}

std::optional<std::string> NumState::sync(std::optional<double> value, unsigned decimals,
                                          bool focused, std::string_view box_text) {
    if (focused) return std::nullopt;
    const bool changed = (value && shown_ && std::fabs(*value - *shown_) > num_field_tolerance) ||
                         (value.has_value() != shown_.has_value());
    const bool refill = !changed && value && box_text.empty();
    if (!changed && !refill) return std::nullopt;
    shown_ = value;
    // A value that went away returns an empty string, which clears the box; none would leave the
    // old text standing.
    return value ? format_number_trimmed(*value, decimals) : std::string();
}

void NumState::commit(std::string_view box_text, Trigger trigger) {
    auto v = ui::eval_num_field_entry(box_text);
    if (!v || (shown_ && std::fabs(*shown_ - *v) <= num_field_tolerance)) {
        shown_.reset();
        return;
    }
    // Set before the callback, so a later sync compares with what was typed: if 150 is entered and
    // the caller keeps 100, they differ and the box is rewritten.
    shown_ = v;
    // A copy: the callback may replace the field's settings while it runs.
    if (auto f = on_change_) f(*v);
    if (trigger == Trigger::focus_lost) shown_.reset();
}

float num_field_width(std::optional<float> label_width, std::optional<float> unit_width,
                      float sample_width, float two_zeros_width) {
    float w = 0;
    if (label_width) w += *label_width + 6;
    if (unit_width) w += *unit_width + 6;
    // A 20 px label, no unit and a 25.3 px sample give 26 + 25.3 + 30 = 81.3, so 82.
    w += std::fmax(sample_width, two_zeros_width) + 30;
    return std::ceil(w);
}

}  // namespace corvel_app::editor::widgets
