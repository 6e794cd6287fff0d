// The blend-mode menus and the add-layer menu: their entries, ids and what choosing one does.
#include "corvel_app/editor/chrome/popup_menus.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"

namespace {

using namespace corvel_app::editor::chrome;

// The brush list has no pass-through entry, so it starts at mode 1 and index i holds mode i + 1. A
// group's layer list starts at mode 0, so there index and mode are equal.
TEST(PopupMenus, BlendModes) {
    std::vector<std::uint8_t> chosen;
    const auto brush = brush_blend_menu([&](std::uint8_t m) { chosen.push_back(m); });
    ASSERT_EQ(brush.size(), 27u) << "the brush never passes through";
    EXPECT_EQ(brush.front().id, "brush-blend-1");
    EXPECT_EQ(brush.front().label, "Normal");
    EXPECT_EQ(brush.back().id, "brush-blend-27");
    EXPECT_EQ(brush.back().label, "Brightness");
    // Index 10 carries mode 11, the value the callback must receive.
    brush[10].action();  // "Add (linear dodge)"
    EXPECT_EQ(brush[10].label, "Add (linear dodge)");
    EXPECT_EQ(chosen, std::vector<std::uint8_t>{11});

    std::vector<std::pair<std::uint32_t, std::uint8_t>> set;
    // The layer id given when the menu is built comes back with each choice, so the pairs below
    // show both 7 and the mode.
    auto record = [&](std::uint32_t id, std::uint8_t m) { set.emplace_back(id, m); };
    EXPECT_EQ(layer_blend_menu(7, false, record).size(), 27u);
    const auto group = layer_blend_menu(7, true, record);
    ASSERT_EQ(group.size(), 28u);
    EXPECT_EQ(group[0].id, "blend-0");
    EXPECT_EQ(group[0].label, "Blend group into layers below");
    group[0].action();
    group[13].action();
    EXPECT_EQ(set, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{7, 0}, {7, 13}}));
    EXPECT_EQ(group[13].label, "Overlay");
    l10n::set_ui_language(1);
    // EXPECT lets the test go on after a mismatch, so English is put back even when this check
    // fails.
    EXPECT_EQ(blend_mode_label(4), "Multiplizieren");
    l10n::set_ui_language(0);
    // A mode number past the last one gets the label of Normal.
    EXPECT_EQ(blend_mode_label(200), "Normal");
}

TEST(PopupMenus, AddLayerMenuHoldsThreeFillsAndEighteenAdjustments) {
    std::vector<shell::keymap::Command> raised;
    const auto menu = add_layer_menu([&](shell::keymap::Command c) { raised.push_back(c); });
    // Three fills and one separator come first, so adjustment c sits at index 4 + c; index 6 is
    // kind 2.
    ASSERT_EQ(menu.size(), 3u + 1u + 18u);
    EXPECT_TRUE(menu[3].separator);
    EXPECT_EQ(menu[0].id, "fill-solid");
    EXPECT_EQ(menu[4].id, "brightness_contrast");
    EXPECT_EQ(menu[4].label, "Brightness and contrast");
    EXPECT_EQ(menu.back().id, "desaturate");
    EXPECT_EQ(menu.back().label, "Remove colour");
    menu[1].action();
    menu[6].action();  // curves, kind 2
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0], shell::keymap::command("corvel::NewFillGradient"));
    EXPECT_EQ(raised[1].name, "corvel::OpenAdjustment");
    EXPECT_EQ(raised[1].data, std::optional<std::uint64_t>(2));
}

}  // namespace
