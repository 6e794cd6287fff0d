/*
 * Converts between the picker's floats and three-byte colours, and between those bytes and hex
 * text. Going to bytes rounds, and a grey has no hue to recover, so a trip through Rgb may not
 * return the same Hsb. Odd input ends in a valid byte or in no colour at all.
 */
#include "ui/core/color_value.h"

#include <cmath>

#include "common/hue.h"
#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace ui {

Rgb hsb_to_rgb24(const Hsb& in) {
    // A NaN hue would poison every channel; it reads as red.
    float h = std::isnan(in.hue) ? 0.0f : std::fmod(in.hue, 1.0f);
    // fmod keeps the sign, so a hue of -0.25 becomes 0.75.
    if (h < 0) h += 1.0f;
    const float h6 = h * 6.0f;
    const float c = in.saturation * in.brightness;
    // c is the spread between the strongest and weakest channel, x the middle one, and m lifts all
    // three to the brightness. At full saturation and brightness, h6 = 0.5 gives c = 1, x = 0.5
    // and m = 0; 127.5 then rounds to byte 128.
    const float x = c * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
    const float m = in.brightness - c;
    // An infinite hue makes h6 NaN, and converting that to int is undefined, hence the test first.
    const int sector = (std::isnan(h6) || h6 < 0) ? 0 : int(h6);
    const auto [r, g, b] = common::hue_sector_rgb(sector, c, x);
    auto byte = [m](float v) {
        const float s = std::round((v + m) * 255.0f);
        // NaN falls through both tests to 0.
        return std::uint8_t(s >= 255.0f ? 255 : (s > 0.0f ? int(s) : 0));
    };
    return {byte(r), byte(g), byte(b)};
}

Hsb rgb_to_hsb(Rgb c) {
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float d = mx - mn;
    Hsb out;
    // A grey has no spread: hue stays 0 and the division by d is avoided.
    if (d != 0) {
        if (mx == r) {
            float t = std::fmod((g - b) / d, 6.0f);
            // Reds leaning to blue come out negative: {255, 0, 128} gives about -0.5, which
            // becomes 5.5 and a hue near 0.92.
            if (t < 0) t += 6.0f;
            out.hue = t / 6.0f;
        } else if (mx == g) {
            out.hue = ((b - r) / d + 2.0f) / 6.0f;
        } else {
            out.hue = ((r - g) / d + 4.0f) / 6.0f;
        }
    }
    out.saturation = mx == 0 ? 0.0f : d / mx;
    out.brightness = mx;
    return out;
}

std::string hex_upper(Rgb c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool space_at(std::string_view s, std::size_t i, std::size_t* len) {
    auto seq = common::utf8_sequence_at(s, i);
    *len = seq.length;
    return seq.length && text_engine::is_white_space(seq.code_point);
}
}  // namespace

std::optional<Rgb> parse_hex_digits(std::string_view s) {
    std::size_t len = 0;
    while (!s.empty() && space_at(s, 0, &len)) s.remove_prefix(len);
    // Trailing white space: walk back to the start of the last sequence (at most 4 bytes).
    for (bool trimmed = true; trimmed && !s.empty();) {
        trimmed = false;
        for (std::size_t back = 1; back <= 4 && back <= s.size(); ++back) {
            const std::size_t i = s.size() - back;
            // The sequence must end exactly at the end of the text; otherwise this start is wrong
            // and one byte further back is tried.
            if (space_at(s, i, &len) && i + len == s.size()) {
                s.remove_suffix(back);
                trimmed = true;
                break;
            }
        }
    }
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 3 && s.size() != 6) return std::nullopt;
    int d[6];
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((d[i] = hex_digit(s[i])) < 0) return std::nullopt;
    // Times 17 doubles a digit: "f80" reads as "ff8800", that is 255, 136, 0.
    if (s.size() == 3)
        return Rgb{std::uint8_t(d[0] * 17), std::uint8_t(d[1] * 17), std::uint8_t(d[2] * 17)};
    return Rgb{std::uint8_t(d[0] * 16 + d[1]), std::uint8_t(d[2] * 16 + d[3]),
               std::uint8_t(d[4] * 16 + d[5])};
}

}  // namespace ui
