/*
 * Pins down the pure rules behind keyboard choice controls: which index a key moves to, how narrow
 * segments may get, and when a label is cut or hidden. The key functions take the key name, the
 * current index and the item count, and return the new index or nothing. Nothing means that the
 * selection stays and the key is left for others to handle. The functions get their whole input as
 * arguments, so rows can be added in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/core/choice_keys.h"

using namespace ui;

// Movement stops at the ends instead of wrapping, and a key that would land on the current item
// returns nothing: home at 0 is no move, while home at 2 gives 0.
TEST(NavIndexForKey, ThreeItems) {
    struct Row {
        const char* key;
        std::size_t current;
        std::optional<std::size_t> want;
    } rows[] = {
        {"left", 0, std::nullopt},
        {"right", 2, std::nullopt},
        {"end", 0, 2},
        {"home", 0, std::nullopt},
        {"up", 2, 1},
        {"down", 0, 1},
        {"right", 0, 1},
        {"home", 2, 0},
        {"tab", 1, std::nullopt},
        {"enter", 1, std::nullopt},
        // A current index beyond the items comes back into them.
        {"left", 7, 6},
        {"right", 7, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " at " + std::to_string(r.current));
        EXPECT_EQ(nav_index_for_key(r.key, r.current, 3), r.want);
    }
    // With no items there is no valid index, so even home and end must return nothing.
    for (const char* key : {"left", "right", "home", "end"})
        EXPECT_EQ(nav_index_for_key(key, 0, 0), std::nullopt) << key;
}

TEST(SegmentWidths, MinimumsAndTrack) {
    EXPECT_EQ(segment_min_width(false, false, true), 48);
    EXPECT_EQ(segment_min_width(false, true, false), 40);
    EXPECT_EQ(segment_min_width(false, true, true), 70);
    EXPECT_EQ(segment_min_width(true, false, true), 42);
    // The three widths add up to 144; an empty track already needs 4, and having three segments
    // adds another 4, giving 152. With the flag set only the widest segment counts: 70 + 4 = 74.
    const std::vector<float> three{48, 48, 48};
    EXPECT_EQ(segment_track_min_width(three, false), 152);
    EXPECT_EQ(segment_track_min_width(std::vector<float>{40, 70, 48}, true), 74);
    EXPECT_EQ(segment_track_min_width({}, false), 4);
    EXPECT_EQ(segment_track_min_width({}, true), 4);
}

// Twenty swatches in eight columns make rows 0-7, 8-15 and 16-19. Down adds 8, so 5 goes to 13,
// while 19 would reach 27 and returns nothing. Left and right ignore row edges.
TEST(SwatchKeys, TwentySwatchesInEightColumns) {
    struct Row {
        const char* name;
        const char* key;
        std::optional<std::size_t> selected;
        std::optional<std::size_t> want;
    } rows[] = {
        {"down one row", "down", 5, 13},
        {"up from the first row", "up", 5, std::nullopt},
        {"right", "right", 5, 6},
        {"down past the end", "down", 19, std::nullopt},
        {"right past the end", "right", 19, std::nullopt},
        {"left across a row start", "left", 8, 7},
        {"left at the first", "left", 0, std::nullopt},
        {"up from beyond the list comes back", "up", 24, 16},
        {"right from beyond the list", "right", 24, std::nullopt},
        {"an arrow with nothing selected picks the first", "right", std::nullopt, 0},
        {"up with nothing selected picks the first", "up", std::nullopt, 0},
        // These must leave the grid, or keyboard users are trapped in it.
        {"tab with nothing selected passes on", "tab", std::nullopt, std::nullopt},
        {"escape with nothing selected passes on", "escape", std::nullopt, std::nullopt},
        {"enter with nothing selected passes on", "enter", std::nullopt, std::nullopt},
        {"tab with a selection passes on", "tab", 3, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(swatch_target_for_key(r.key, r.selected, 20, 8), r.want);
    }
    // The first-swatch rule needs a first swatch: an empty grid returns nothing.
    EXPECT_EQ(swatch_target_for_key("right", std::nullopt, 0, 8), std::nullopt);
}

// The first flag means the text overflows by more than half a pixel, the second that the label is
// hidden. Hiding needs both an overflow and a width strictly below hide_below, so a width of 80
// against a limit of 80 is only truncated.
TEST(FitLabelFlags, Table) {
    struct Row {
        const char* name;
        double text, width;
        std::optional<float> hide_below;
        FitFlags want;
    } rows[] = {
        {"fits", 50, 60, std::nullopt, {false, false}},
        {"0.4 px over still fits", 60.4, 60, std::nullopt, {false, false}},
        {"0.5 px over still fits", 60.5, 60, std::nullopt, {false, false}},
        {"0.6 px over overflows", 60.6, 60, std::nullopt, {true, false}},
        {"narrow and overflowing hides", 100, 60, 80.0f, {true, true}},
        {"at the hiding width shows truncated", 100, 80, 80.0f, {true, false}},
        {"narrow but fitting shows", 50, 60, 80.0f, {false, false}},
        {"never hidden without hide_below", 500, 10, std::nullopt, {true, false}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fit_label_flags(r.text, r.width, r.hide_below), r.want);
    }
}
