/*
 * Turns counts, keystrokes and numbers into display text. Plural forms are picked by language
 * index and then filled in; keystrokes are split into modifiers and key, then rebuilt in a fixed
 * order. Numbers are printed at full length first and trimmed afterwards.
 */
#include "ui/core/text_format.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "common/utf8.h"
#include "l10n/l10n.h"

namespace ui {

std::string plural_text(const PluralText& t, std::uint32_t n, int language) {
    // The unsigned cast keeps the remainder within 0 to 6 for a negative index too.
    const int lang = int(unsigned(language) % 7);
    std::string_view form = t.other;
    // Language 6 looks at the last two digits: 119 leaves 19 and takes `few`, while 120 and 100
    // take `other`. Zero is tested on `n` itself, because 100 also leaves 0.
    const std::uint32_t mod100 = n % 100;
    if (n == 1)
        form = t.one;
    else if (lang == 2 && n == 0)
        form = t.one;
    else if (lang == 5 && n >= 2 && n <= 4)
        form = t.few;
    else if (lang == 6 && (n == 0 || (mod100 >= 1 && mod100 <= 19)))
        form = t.few;
    const std::string digits = std::to_string(n);
    return l10n::fill_placeholders(form, {{"n", digits}});
}

std::string plural_text(const PluralText& t, std::uint32_t n) {
    return plural_text(t, n, l10n::current_index());
}

namespace {
// Upper-cases ASCII and the Latin-1, Latin Extended-A and Greek/Cyrillic letters key names
// could hold; keys are short names such as "f5", "home" or a single character.
std::string upper(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
            ++i;
            continue;
        }
        // Malformed bytes pass through unchanged.
        const common::Utf8Sequence seq = common::utf8_sequence_at(s, i);
        if (seq.length == 0) {
            out += char(c);
            ++i;
            continue;
        }
        const char32_t cp = seq.code_point;
        // Code points matched by no branch stay as they are. In much of Latin Extended-A capitals
        // are even and their small letters odd (U+0101 becomes U+0100), but in the two ranges
        // singled out below it is the reverse (U+0142 becomes U+0141). Final sigma, U+03C2, is
        // left out because U+03A2 is not a letter.
        char32_t u = cp;
        if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
            u = cp - 0x20;
        else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 &&
                 !(cp >= 0x139 && cp <= 0x148) && !(cp >= 0x179 && cp <= 0x17E) && (cp & 1))
            u = cp - 1;
        else if (((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) && !(cp & 1))
            u = cp - 1;
        else if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2)
            u = cp - 0x20;
        else if (cp >= 0x430 && cp <= 0x44F)
            u = cp - 0x20;
        else if (cp >= 0x450 && cp <= 0x45F)
            u = cp - 0x50;
        common::append_utf8(out, u);
        i += seq.length;
    }
    return out;
}
}  // namespace

std::string format_keystroke(std::string_view text) {
    std::string_view key, mods;
    // The minus key is also the separator, so it must be recognised before the split at the last
    // dash: "ctrl--" gives key "-" and modifiers "ctrl", where the plain split would leave the key
    // empty.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "--") {
        key = "-";
        mods = text.substr(0, text.size() - 2);
    } else if (text == "-") {
        key = "-";
    } else if (auto dash = text.rfind('-'); dash != std::string_view::npos) {
        key = text.substr(dash + 1);
        mods = text.substr(0, dash);
    } else {
        key = text;
    }
    bool ctrl = false, alt = false, shift = false, win = false;
    // Runs at least once; with no modifiers the single empty piece matches nothing and the loop
    // ends.
    while (true) {
        auto dash = mods.find('-');
        std::string_view piece = mods.substr(0, dash);
        if (piece == "ctrl" || piece == "secondary")
            ctrl = true;
        else if (piece == "alt")
            alt = true;
        else if (piece == "shift")
            shift = true;
        else if (piece == "cmd")
            win = true;
        if (dash == std::string_view::npos) break;
        mods.remove_prefix(dash + 1);
    }
    std::string shown;
    if (key == "up")
        shown = "↑";
    else if (key == "down")
        shown = "↓";
    else if (key == "left")
        shown = "←";
    else if (key == "right")
        shown = "→";
    else if (key == "tab")
        shown = "Tab";
    else if (key == "enter")
        shown = "Enter";
    else if (key == "space")
        shown = "Space";
    else if (key == "escape")
        shown = "Esc";
    else if (key == "delete")
        shown = "Del";
    else if (key == "backspace")
        shown = "Backspace";
    else
        shown = upper(key);
    // Flags rather than the pieces drive the output, so "shift-ctrl-s" reads "Ctrl+Shift+S" and a
    // repeated modifier appears once.
    std::string out;
    if (ctrl) out += "Ctrl+";
    if (alt) out += "Alt+";
    if (shift) out += "Shift+";
    // The platform key is shown under its Linux name.
    if (win) out += "Super+";
    return out + shown;
}

std::string format_decimal_trimmed(double value, unsigned decimals) {
    // Bounds the buffer size and keeps the later conversion to int in range; a larger count ends
    // the process.
    if (decimals > 65535) std::abort();
    // to_chars ignores the C locale, which a Qt application sets from the user's environment.
    std::vector<char> buf(400 + std::size_t(decimals));
    // The largest double has 309 digits before the point, so the 400 extra characters also hold
    // the sign and the point.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                           int(decimals));
    if (r.ec != std::errc()) return {};
    std::string s(buf.data(), r.ptr);
    // Without a point the zeros are significant: 100 with 0 decimals must not shrink to 1. With
    // two decimals, 1.5 goes from "1.50" to "1.5" and 2 from "2.00" to "2".
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace ui
