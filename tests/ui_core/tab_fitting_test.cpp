// Panel tabs that do not fit go behind "More" (a prefix stays, the active tab always shows),
// half-pixel resizes never refit, and a document tab's close button shows dot or cross.
#include <gtest/gtest.h>

#include "ui/core/tab_fitting.h"

namespace ui {
namespace {

// Widths of 60 px each: three cost 188 with their two gaps; "More" reserves 43 + 22.
constexpr float more_text = 22.0f;  // panel_tab_width gives 43

// Two tabs and their gap cost 124, and the 65 for "More" makes 189: too much for 187, so one tab
// stays, but within 200, so two do.
TEST(PanelTabs, FittingTable) {
    struct Case {
        const char* what;
        std::vector<float> widths;
        std::optional<std::size_t> active;
        std::optional<float> room;
        std::vector<bool> shown;
    };
    // In the row with widths 60, 100 and 10, the last tab would fit beside the first, yet it stays
    // hidden because the shown tabs must form a prefix, the active tab excepted. An active index
    // past the end protects no tab.
    const Case cases[] = {
        {"never measured: all", {60, 60, 60}, 0, std::nullopt, {true, true, true}},
        {"gaps counted: 188 fits 187.5", {60, 60, 60}, 0, 187.5f, {true, true, true}},
        {"188 does not fit 187, and More needs room too",
         {60, 60, 60},
         0,
         187.0f,
         {true, false, false}},
        {"a prefix then More", {60, 60, 60, 60}, 0, 200.0f, {true, true, false, false}},
        {"a narrow tab after one that did not fit stays hidden",
         {60, 100, 10},
         0,
         150.0f,
         {true, false, false}},
        {"active beyond the prefix drops the prefix's end",
         {60, 60, 60, 60},
         3,
         200.0f,
         {true, false, false, true}},
        {"one wide active tab stays alone", {300}, 0, 100.0f, {true}},
        {"one wide tab out of range goes behind More", {300}, 5, 100.0f, {false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_panel_tabs(c.widths, more_text, c.active, c.room), c.shown) << c.what;
    // The result holds indexes in tab order, not widths or flags.
    EXPECT_EQ(hidden_tabs({true, false, false, true}), (std::vector<std::size_t>{1, 2}));
    EXPECT_FLOAT_EQ(panel_tab_width(21.2f), 43.0f);
}

// The first argument is the room used last; without one, any room counts as a change. The
// tolerance includes exactly half a pixel in both directions.
TEST(PanelTabs, HalfAPixelDoesNotRefit) {
    EXPECT_TRUE(room_changed(std::nullopt, 300));
    EXPECT_FALSE(room_changed(300, 300.5f));
    EXPECT_FALSE(room_changed(300, 299.5f));
    EXPECT_TRUE(room_changed(300, 300.6f));
}

// All eight combinations are listed. Hovering wins over dirty, dirty wins over active, and an idle
// clean tab shows neither mark.
TEST(TabStrip, CloseButtonShowsDotOrCross) {
    struct Case {
        bool active, dirty, hovered;
        CloseButtonShows shows;
    };
    const Case cases[] = {
        {true, false, false, {false, true}},   {true, false, true, {false, true}},
        {true, true, false, {true, false}},    {true, true, true, {false, true}},
        {false, false, false, {false, false}}, {false, false, true, {false, true}},
        {false, true, false, {true, false}},   {false, true, true, {false, true}},
    };
    // A failure prints the three flags as digits, so 110 is an active, dirty tab without the
    // pointer on it.
    for (const Case& c : cases)
        EXPECT_EQ(close_button_shows(c.active, c.dirty, c.hovered), c.shows)
            << c.active << c.dirty << c.hovered;
}

}  // namespace
}  // namespace ui
