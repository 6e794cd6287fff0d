#pragma once
// Colours as the picker keeps them (hue, saturation, brightness floats) and as everything else
// sees them (three bytes), with the upper-case hex text both show.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Hsb {
    float hue = 0;  // one turn is 1; values outside are wrapped
    float saturation = 0;
    float brightness = 0;
};

Rgb hsb_to_rgb24(const Hsb& c);
Hsb rgb_to_hsb(Rgb c);

// "FF8000": two upper-case digits per channel, red first, no "#".
std::string hex_upper(Rgb c);
// Three or six hex digits after trimming white space and any leading "#"; none otherwise.
std::optional<Rgb> parse_hex_digits(std::string_view text);

}  // namespace ui
