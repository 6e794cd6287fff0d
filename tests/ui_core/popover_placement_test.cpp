// Where a popover's card opens: under, over or beside its trigger, and never cut off by the
// window or the screen on any side; where a sheet stands once its size changed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/core/popover_placement.h"

namespace ui {
namespace {

struct Case {
    std::string what;
    PlacementRect trigger;
    int w, h;
    PlacementRect window;
    PopoverPlacement want;
};

TEST(PopoverPlacement, OpensWhereItFitsAndStaysInside) {
    const PlacementRect screen{0, 0, 1920, 1080};
    const PlacementRect window{100, 50, 1200, 800};  // x 100..1300, y 50..850
    using S = PopoverSide;
    const std::vector<Case> cases = {
        {"room below: under the trigger",
         {200, 100, 40, 20},
         300,
         400,
         window,
         {200, 124, S::below}},
        {"no room below: over the trigger",
         {200, 700, 40, 20},
         300,
         400,
         window,
         {200, 296, S::above}},
        {"exactly fits below", {200, 526, 40, 20}, 300, 300, window, {200, 550, S::below}},
        {"one pixel short below, fits above",
         {200, 527, 40, 20},
         300,
         300,
         window,
         {200, 223, S::above}},
        // Too tall for above and below: beside the trigger, right first, pushed inside.
        {"tall card: to the right, moved up",
         {200, 600, 40, 20},
         300,
         700,
         window,
         {244, 150, S::right}},
        {"tall card by the right edge: to the left",
         {1200, 600, 40, 20},
         300,
         700,
         window,
         {896, 150, S::left}},
        {"tall card, no room beside: the roomier of below and above, over the trigger",
         {150, 200, 1100, 20},
         300,
         700,
         window,
         {150, 150, S::below}},
        {"right edge: moved left", {1250, 100, 40, 20}, 300, 200, window, {1000, 124, S::below}},
        {"left of the window: moved right",
         {60, 100, 40, 20},
         300,
         200,
         window,
         {100, 124, S::below}},
        // Larger than the window: bounded by the screen in that direction only.
        {"taller than the window: the screen's height",
         {200, 700, 40, 20},
         300,
         900,
         window,
         {244, 180, S::right}},
        {"wider than the window: the screen's width",
         {1250, 100, 40, 20},
         1500,
         200,
         window,
         {420, 124, S::below}},
        {"larger than the screen: top left kept on it",
         {200, 700, 40, 20},
         2000,
         1200,
         window,
         {0, 0, S::above}},
        {"no window: the screen", {1800, 1000, 40, 20}, 300, 200, {}, {1620, 796, S::above}},
        {"window partly off the screen: only the visible part",
         {200, 100, 40, 20},
         300,
         200,
         {-400, -100, 1200, 800},
         {200, 124, S::below}},
    };
    for (const Case& c : cases) {
        const PopoverPlacement got = place_popover(c.trigger, c.w, c.h, c.window, screen, 4);
        EXPECT_EQ(got, c.want) << c.what << ": got " << got.x << "," << got.y << " side "
                               << int(got.side);
        // Whatever the case, a card that fits the screen is never cut off by it.
        if (c.w <= screen.width && c.h <= screen.height) {
            EXPECT_GE(got.x, 0) << c.what;
            EXPECT_GE(got.y, 0) << c.what;
            EXPECT_LE(got.x + c.w, screen.right()) << c.what;
            EXPECT_LE(got.y + c.h, screen.bottom()) << c.what;
        }
    }
}

// A card opened from a sheet leaves the sheet's buttons free: the colour picker once covered the
// colour sheet's own Done.
TEST(PopoverPlacement, KeepsClearOfTheButtonsWhereItCan) {
    const PlacementRect screen{0, 0, 1280, 720};
    const PlacementRect window{0, 0, 1280, 720};
    using S = PopoverSide;
    struct Clear {
        std::string what;
        PlacementRect trigger;
        int w, h;
        PlacementRect keep_clear;
        PopoverPlacement want;
    };
    const std::vector<Clear> cases = {
        {"nothing to keep clear: the usual place",
         {500, 200, 40, 30},
         280,
         420,
         {},
         {500, 234, S::below}},
        {"the usual place is clear already",
         {500, 100, 40, 30},
         280,
         300,
         {700, 500, 80, 32},
         {500, 134, S::below}},
        // The picker under its trigger in the middle of a sheet would cover Done at the sheet's
        // foot, and so would it on the right: it opens on the left instead.
        {"under and on the right cover Done: on the left",
         {500, 200, 40, 30},
         280,
         420,
         {740, 560, 80, 32},
         {216, 200, S::left}},
        {"under covers the button: over the trigger",
         {500, 400, 40, 30},
         280,
         200,
         {500, 440, 80, 32},
         {500, 196, S::above}},
        {"no place clear of it: the usual place",
         {20, 20, 1240, 680},
         600,
         500,
         {0, 0, 1280, 720},
         place_popover({20, 20, 1240, 680}, 600, 500, window, screen, 4)},
    };
    for (const Clear& c : cases) {
        const PopoverPlacement got =
            place_popover(c.trigger, c.w, c.h, window, screen, 4, c.keep_clear);
        EXPECT_EQ(got, c.want) << c.what << ": got " << got.x << "," << got.y << " side "
                               << int(got.side);
    }
}

// A sheet whose content grows or shrinks stays over its window: in place while it fits,
// pushed back inside as far as needed when it would leave the window.
TEST(SheetPlacement, AResizedSheetGrowsInPlaceAndStaysOverItsWindow) {
    const PlacementRect window{240, 90, 1440, 900};
    struct Case {
        const char* what;
        PlacementRect sheet;
        int w, h;
        PlacementRect want;
    };
    const Case cases[] = {
        {"grows downward in place", {699, 389, 520, 301}, 520, 405, {699, 389, 520, 405}},
        {"shrinks in place", {699, 389, 520, 405}, 520, 301, {699, 389, 520, 301}},
        {"would pass the bottom: moved up just enough",
         {699, 700, 520, 200},
         520,
         400,
         {699, 590, 520, 400}},
        {"would pass the right edge: moved left",
         {1400, 300, 200, 200},
         400,
         200,
         {1280, 300, 400, 200}},
        {"taller than the window: its top on the window's",
         {699, 389, 520, 301},
         520,
         1200,
         {699, 90, 520, 1200}},
        {"left above the window: brought back to its top",
         {699, 0, 520, 301},
         520,
         301,
         {699, 90, 520, 301}},
        {"no window: the corner stays", {-5, 7, 10, 10}, 30, 40, {-5, 7, 30, 40}},
    };
    for (const Case& c : cases) {
        const PlacementRect got = place_resized_sheet(
            c.sheet, c.w, c.h,
            std::string_view(c.what).starts_with("no window") ? PlacementRect{} : window);
        EXPECT_EQ(got, c.want) << c.what << ": got " << got.x << "," << got.y << " " << got.width
                               << "x" << got.height;
    }
}

}  // namespace
}  // namespace ui
