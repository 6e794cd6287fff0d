/*
 * Checks ToolState as a plain value: each test builds its own object, calls the setters and reads
 * the result back through the getters, so the tests share nothing. They cover the starting values,
 * the two colours, which swap and reset without touching the tool or the clone source, and the
 * clone pair, where setting a source clears the offset but setting an offset leaves the source
 * alone.
 */
#include "tools/tool_state.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(ToolState, ANewStateHasTheBrushBlackOnWhiteAndNoCloneSource) {
    const ToolState s;
    EXPECT_EQ(s.tool(), Tool::brush);
    EXPECT_EQ(s.main_colour(), (RgbColour{0, 0, 0}));
    EXPECT_EQ(s.second_colour(), (RgbColour{1, 1, 1}));
    EXPECT_FALSE(s.clone_source());
    EXPECT_FALSE(s.clone_offset());
}

TEST(ToolState, ColoursSwapAndGoBackToTheDefaults) {
    ToolState s;
    const RgbColour red{1, 0, 0}, blue{0, 0, 1};
    s.set_main_colour(red);
    s.set_second_colour(blue);
    s.swap_colours();
    EXPECT_EQ(s.main_colour(), blue);
    EXPECT_EQ(s.second_colour(), red);
    s.swap_colours();
    EXPECT_EQ(s.main_colour(), red);
    // The flag picks the slot: true is the main colour, false the second. Main is red and second
    // blue here, so both calls must take effect.
    s.set_colour(false, red);
    s.set_colour(true, blue);
    EXPECT_EQ(s.main_colour(), blue);
    EXPECT_EQ(s.second_colour(), red);
    s.default_colours();
    EXPECT_EQ(s.main_colour(), ToolState::black);
    EXPECT_EQ(s.second_colour(), ToolState::white);
    // The tool and the clone source are not the colours' business.
    s.set_tool(Tool::clone);
    s.set_clone_source({3, 4});
    s.default_colours();
    EXPECT_EQ(s.tool(), Tool::clone);
    EXPECT_EQ(s.clone_source(), (ToolState::Pixel{3, 4}));
}

// A new source drops the kept offset, so the next stroke measures it from its own start.
TEST(ToolState, ANewCloneSourceDropsTheKeptOffset) {
    ToolState s;
    s.set_clone_source({10, 20});
    s.set_clone_offset({-5, 7});
    EXPECT_EQ(s.clone_offset(), (ToolState::Pixel{-5, 7}));
    s.set_clone_offset({1, 1});
    EXPECT_EQ(s.clone_source(), (ToolState::Pixel{10, 20}));
    // {0, 0} is a source like any other, not a sign of having none.
    s.set_clone_source({0, 0});
    EXPECT_EQ(s.clone_source(), (ToolState::Pixel{0, 0}));
    EXPECT_FALSE(s.clone_offset());
}

}  // namespace
}  // namespace tools
