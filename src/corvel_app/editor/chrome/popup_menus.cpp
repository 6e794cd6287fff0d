/*
 * Builds menu entries from three sets of numbers: blend modes, fill commands and adjustment
 * choices. Every entry pairs an id and a label in the current language with a callback that holds
 * its own copy of the handler and of the number it passes on. Labels are read while the list is
 * built, so a list kept across a language change still shows the old words. blend_mode_label()
 * serves both blend menus and is the one place where a mode number becomes a name.
 */
#include "corvel_app/editor/chrome/popup_menus.h"

#include <array>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "l10n/chrome_texts.h"
#include "l10n/menu_texts.h"

namespace corvel_app::editor::chrome {

std::string blend_mode_label(std::uint8_t mode) {
    const auto& t = l10n::chrome();
    // A name's place in the list is its mode number: index 0 is pass-through, 1 normal and 4
    // multiply. A new mode therefore needs its name at its own index and a higher
    // blend_mode_count; two names swapped here would still compile and mislabel both modes.
    const std::array<l10n::Text, blend_mode_count> names = {t.blend_pass_through,
                                                            t.blend_normal,
                                                            t.blend_dissolve,
                                                            t.blend_darken,
                                                            t.blend_multiply,
                                                            t.blend_colour_burn,
                                                            t.blend_linear_burn,
                                                            t.blend_darker_colour,
                                                            t.blend_lighten,
                                                            t.blend_screen,
                                                            t.blend_colour_dodge,
                                                            t.blend_add,
                                                            t.blend_lighter_colour,
                                                            t.blend_overlay,
                                                            t.blend_soft_light,
                                                            t.blend_hard_light,
                                                            t.blend_vivid_light,
                                                            t.blend_linear_light,
                                                            t.blend_pin_light,
                                                            t.blend_hard_mix,
                                                            t.blend_difference,
                                                            t.blend_exclusion,
                                                            t.blend_subtract,
                                                            t.blend_divide,
                                                            t.blend_hue,
                                                            t.blend_saturation,
                                                            t.blend_colour,
                                                            t.blend_brightness};
    // Out-of-range numbers fall back to index 1: mode 27 is the last with its own name, while 28
    // or 200 both read as Normal.
    return std::string(names[mode < blend_mode_count ? mode : 1]);
}

std::vector<ui::MenuEntry> brush_blend_menu(std::function<void(std::uint8_t)> choose) {
    std::vector<ui::MenuEntry> out;
    for (std::uint8_t m = 1; m < blend_mode_count; ++m)
        out.push_back(ui::MenuEntry::item("brush-blend-" + std::to_string(m), blend_mode_label(m),
                                          [choose, m] {
                                              // Calling an empty std::function throws, so without
                                              // a handler the entry does nothing.
                                              if (choose) choose(m);
                                          }));
    return out;
}

// With pass_through the loop starts at 0 and gives 28 entries, otherwise at 1 and gives 27. The
// layer id is fixed in every entry, so a choice goes to the layer the menu was built for, even if
// another has become active since.
std::vector<ui::MenuEntry> layer_blend_menu(
    std::uint32_t layer_id, bool pass_through,
    std::function<void(std::uint32_t, std::uint8_t)> choose) {
    std::vector<ui::MenuEntry> out;
    for (std::uint8_t m = pass_through ? 0 : 1; m < blend_mode_count; ++m)
        out.push_back(ui::MenuEntry::item("blend-" + std::to_string(m), blend_mode_label(m),
                                          [choose, layer_id, m] {
                                              if (choose) choose(layer_id, m);
                                          }));
    return out;
}

std::vector<ui::MenuEntry> add_layer_menu(std::function<void(shell::keymap::Command)> raise) {
    namespace n = commands::names;
    const auto& m = l10n::menu();
    // The outer lambda borrows `raise` and runs only inside this function. The inner one copies
    // `raise` and the command, because it is called from the menu after this function has
    // returned.
    auto entry = [&](std::string id, l10n::Text label, shell::keymap::Command c) {
        return ui::MenuEntry::item(std::move(id), std::string(label), [raise, c] {
            if (raise) raise(c);
        });
    };
    std::vector<ui::MenuEntry> out = {
        entry("fill-solid", m.solid_colour, shell::keymap::command(n::NewFillSolid)),
        entry("fill-gradient", m.gradient, shell::keymap::command(n::NewFillGradient)),
        entry("fill-pattern", m.pattern, shell::keymap::command(n::NewFillPattern)),
        ui::MenuEntry::line()};
    // The same index k picks the id, the shown name and the command, so these three must keep one
    // order.
    for (AdjustmentChoice k = 0; k < adjustment_choice_count; ++k)
        out.push_back(entry(std::string(adjustment_ids[k]), adjustment_display_name(k),
                            commands::open_adjustment(k)));
    return out;
}

}  // namespace corvel_app::editor::chrome
