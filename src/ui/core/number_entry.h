#pragma once
// Typed numbers and short sums ("12+4", "50%", "*2", "1,5") in the program's number inputs.
// One recursive-descent parser serves both inputs; what differs between them (percentages,
// division by zero, nesting) is a rules object, and each input prepares its text its own way.
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

struct NumberRules {
    // "%" after a factor means that many hundredths of `current`.
    bool percent_of_current = false;
    // A zero divisor refuses the entry at once; otherwise only a non-finite result does.
    bool refuse_division_by_zero = false;
    // How deeply parentheses and signs may nest: the outermost factor is level 0.
    unsigned max_nesting = 0;
};

// The slider's rules: percentages of the current value, zero divisors refused, 16 factors.
inline constexpr NumberRules slider_number_rules{true, true, 15};
// The editor's number field: "%" is only a unit, 1/(1/0) is 0, 32 levels of nesting.
inline constexpr NumberRules field_number_rules{false, false, 32};

// Evaluates prepared code points (no white space) under `rules`; none unless the whole text is
// one finite expression.
std::optional<double> eval_number_expression(const std::vector<char32_t>& chars,
                                             const NumberRules& rules, double current);

// The slider's value field: lower-cased, "," as decimal point, 1 to 64 bytes, the caller's unit
// removed from the end (never "%"), a leading "*" or "/" applied to `current`.
std::optional<double> eval_number_field(std::string_view text, double current,
                                        std::string_view unit = {});

// The editor's number field: any trailing letters, "%", "°" and spaces are dropped as a unit,
// "," is a decimal point, case is kept (so "X" is no multiplication sign).
std::optional<double> eval_num_field_entry(std::string_view text);

}  // namespace ui
