/*
 * Turns the host's working colour into bytes, text and a marked swatch, and writes a chosen swatch
 * or picker colour back to the host. The text readouts and the swatch match all go through
 * current(), and choose_swatch() writes through set_colour(). The host keeps channels as floats
 * from 0 to 1 while the sheet works in bytes, so swatches are compared after rounding.
 */
#include "corvel_app/editor/sheets/colour_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "l10n/sheet_texts.h"
#include "ui/core/recent_colors.h"

namespace corvel_app::editor::sheets {

namespace {

constexpr ui::Rgb fixed_swatches[ColorSheet::fixed_swatch_count] = {
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x80, 0x80, 0x80}, {0xD7, 0x0A, 0x0F},
    {0xF2, 0x71, 0x1C}, {0xE0, 0xA8, 0x00}, {0x22, 0xA5, 0x5A}, {0x13, 0xA8, 0xA0},
    {0x3B, 0x82, 0xF6}, {0x8B, 0x5C, 0xF6}, {0xE9, 0x4B, 0x9B}, {0x6B, 0x7A, 0x90},
    {0x78, 0x48, 0x28}, {0xF5, 0xEF, 0xE6}, {0x2F, 0x6B, 0x45}, {0x18, 0x18, 0x1B}};

}  // namespace

std::uint8_t colour_byte(float channel) {
    if (!(channel > 0)) return 0;  // also a channel that is not a number
    // Capping at 1 before scaling keeps the result within a byte: 0.5 gives 127.5 and so 128, 1.7
    // gives 255.
    return std::uint8_t(std::round(std::min(channel, 1.0f) * 255.0f));
}

std::string ColorSheet::title() const {
    const auto& t = l10n::sheets();
    return std::string(main_ ? t.fill_main : t.fill_second);
}

ui::Rgb ColorSheet::current() const {
    auto h = host();
    if (!h) return {};
    const RgbColour& c = h->hub().working_colour(main_);
    return {colour_byte(c.r), colour_byte(c.g), colour_byte(c.b)};
}

std::string ColorSheet::hex_text() const {
    const ui::Rgb c = current();
    // Room for "#", six hex digits and the closing zero, with nothing to spare.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

std::string ColorSheet::rgb_text() const {
    const ui::Rgb c = current();
    return "R " + std::to_string(c.r) + "  G " + std::to_string(c.g) + "  B " + std::to_string(c.b);
}

std::vector<ui::Rgb> ColorSheet::swatches() const {
    std::vector<ui::Rgb> out(std::begin(fixed_swatches), std::end(fixed_swatches));
    for (const ui::Rgb& c : ui::recent_colors())
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

std::optional<std::size_t> ColorSheet::selected_swatch() const {
    const auto list = swatches();
    const ui::Rgb c = current();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == c) return i;
    return std::nullopt;
}

void ColorSheet::set_edits_main(bool main) {
    main_ = main;
    changed();
}

void ColorSheet::set_colour(ui::Rgb c) {
    auto h = host();
    if (!h) return;
    const RgbColour value{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    h->hub().set_working_colour(main_, value);
    changed();
}

void ColorSheet::choose_swatch(std::size_t index) {
    const auto list = swatches();
    if (index >= list.size()) return;
    const ui::Rgb c = list[index];
    set_colour(c);
    // The colour was copied out first because this push can change the list the index refers to.
    // set_colour() has already announced the new colour; the second changed() lets the sheet show
    // the changed recents too.
    ui::push_recent_color(c);
    changed();
}

}  // namespace corvel_app::editor::sheets
