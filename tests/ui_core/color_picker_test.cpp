/*
 * Drives the colour picker's model as a pointer, a text field and number rows would, without any
 * window. Input changes the stored hue, saturation and brightness, and color() gives the matching
 * RGB value. A drag runs from begin_drag through drag_to to end_drag, and apply closes the picker
 * and records the colour in the global recent list.
 */
#include <gtest/gtest.h>

#include "ui/core/color_picker_model.h"
#include "ui/core/recent_colors.h"

using namespace ui;

TEST(ColorPickerModel, PointerPicking) {
    // The offset origin shows that positions are taken relative to the field: x 110 gives (110 -
    // 10) / 200 = 0.5, and y 70 gives 1 - (70 - 20) / 100 = 0.5, since brightness falls downwards.
    const Bounds field{10, 20, 200, 100};
    struct Row {
        const char* name;
        DragTarget target;
        double x, y;
        float hue, saturation, brightness;
    } rows[] = {
        {"beyond the top-left corner is white", DragTarget::Field, -50, -50, 0.5f, 0, 1},
        {"below the bottom edge is black", DragTarget::Field, 110, 500, 0.5f, 0.5f, 0},
        {"the middle", DragTarget::Field, 110, 70, 0.5f, 0.5f, 0.5f},
        {"the strip's right end stops short of red", DragTarget::Hue, 210, 0, 0.999f, 1, 1},
        {"past the strip's left end", DragTarget::Hue, -5, 0, 0, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ColorPickerModel m;
        // Starting at hue 0.5 with full saturation and brightness shows what a drag leaves alone:
        // the field keeps the hue, the strip keeps the other two.
        m.open_with(hsb_to_rgb24({0.5f, 1, 1}));
        m.begin_drag(r.target, r.x, r.y, field);
        EXPECT_NEAR(m.hsb().hue, r.hue, 1e-6);
        EXPECT_NEAR(m.hsb().saturation, r.saturation, 1e-6);
        EXPECT_NEAR(m.hsb().brightness, r.brightness, 1e-6);
    }
}

TEST(ColorPickerModel, DragsEndOnReleaseAndWaitForLayout) {
    ColorPickerModel m;
    m.open_with({0, 0, 0});
    m.begin_drag(DragTarget::Field, 5, 5, std::nullopt);  // not laid out yet
    EXPECT_EQ(m.drag(), DragTarget::Field);
    EXPECT_EQ(m.color(), (Rgb{0, 0, 0}));
    m.drag_to(0, 0, Bounds{0, 0, 0, 0});  // a zero-sized field counts as 1 px
    EXPECT_EQ(m.color(), (Rgb{255, 255, 255}));
    m.end_drag();
    // Were the drag still active, this middle point would halve saturation and brightness; white
    // shows that the move was ignored.
    m.drag_to(1, 1, Bounds{0, 0, 2, 2});
    EXPECT_EQ(m.color(), (Rgb{255, 255, 255}));
}

TEST(ColorPickerModel, HexTextAndRows) {
    ColorPickerModel m;
    m.open_with({1, 2, 3});
    EXPECT_TRUE(m.take_hex_text("#abc"));
    EXPECT_EQ(m.color(), (Rgb{0xAA, 0xBB, 0xCC}));
    EXPECT_FALSE(m.take_hex_text(" ##AABBCC "));  // the current colour: nothing to do
    EXPECT_FALSE(m.take_hex_text("abcd"));
    EXPECT_FALSE(m.take_hex_text("12345g"));
    EXPECT_EQ(m.color(), (Rgb{0xAA, 0xBB, 0xCC}));
    // Unlike a drag on the strip, which stops at 0.999, the number row keeps a hue of exactly 1.
    m.set_hue_degrees(360);  // a full turn is red again
    m.set_saturation_percent(100);
    m.set_brightness_percent(100);
    EXPECT_EQ(m.hsb().hue, 1.0f);
    EXPECT_EQ(m.color(), (Rgb{255, 0, 0}));
    m.set_saturation_percent(250);
    EXPECT_EQ(m.hsb().saturation, 1.0f);
}

TEST(ColorPickerModel, ApplyRecordsBeforeTheOwnerHears) {
    RecentColorSlots slots{};
    // The store's callbacks refer to the local slots, so the store must be uninstalled before this
    // test returns.
    install_recent_colors(
        RecentColorsStore{[&] { return slots; }, [&](const RecentColorSlots& s) { slots = s; }});
    ColorPickerModel m;
    m.open_with({9, 8, 7});
    EXPECT_EQ(m.apply(), (Rgb{9, 8, 7}));
    EXPECT_FALSE(m.open());
    EXPECT_EQ(recent_colors(), (std::vector<Rgb>{{9, 8, 7}}));
    m.open_with({1, 1, 1});
    m.cancel();
    EXPECT_EQ(recent_colors().size(), 1u);
    install_recent_colors(std::nullopt);
}
