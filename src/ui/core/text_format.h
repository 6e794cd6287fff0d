#pragma once
// Text services every view uses: plural forms, keystroke display, trimmed numbers (placeholders
// are l10n::fill_placeholders).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace ui {

// The three forms of a counted message in one language; each holds "{n}". Languages without a
// few form repeat the other form there.
struct PluralText {
    std::string_view one;
    std::string_view few;
    std::string_view other;
};

// The form the language (0..6, taken modulo 7) uses for `n`, with "{n}" filled.
std::string plural_text(const PluralText& t, std::uint32_t n, int language);
// The same in the current UI language.
std::string plural_text(const PluralText& t, std::uint32_t n);

// "ctrl-shift-s" -> "Ctrl+Shift+S"; modifiers in the order Ctrl, Alt, Shift, Super whatever
// the input order, unknown modifier pieces dropped, the key always last (even when empty).
std::string format_keystroke(std::string_view keystroke);

// Fixed notation with `decimals` digits, then trailing zeros and a trailing point removed.
std::string format_decimal_trimmed(double value, unsigned decimals);

}  // namespace ui
