// The text properties' rows: Simple shows Size alone, an absent box shows 0, the box width's
// maximum follows the picture's width (at least 100, 1000 without a picture), and the colour
// bytes clamp and round.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "corvel_app/editor/panels/text_properties.h"

namespace corvel_app::editor::panels {
namespace {

// Covers the rows' fixed order and the three sources of the box width's maximum: a narrow picture,
// a wide one and none at all.
TEST(TextSliderRows, OrderValuesAndTheBoxWidthMaximum) {
    records::TextSpec spec;
    spec.size = 72;
    spec.tracking = -20;
    spec.leading = 1.25f;
    raster::Document narrow;
    narrow.width = 50;
    auto rows = text_slider_rows(spec, &narrow);
    ASSERT_EQ(rows.size(), 4u);
    const char* ids[] = {"text-size", "text-tracking", "text-leading", "text-box"};
    // Callers and the checks below pick rows by index, so the order is pinned before any value is
    // read.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].id, ids[i]);
        EXPECT_EQ(rows[i].advanced, i > 0) << "Simple mode shows Size alone";
    }
    EXPECT_EQ(rows[0].value, 72);
    EXPECT_EQ(rows[0].minimum, 4);
    EXPECT_EQ(rows[0].maximum, 600);
    EXPECT_EQ(rows[0].reset, 48);
    EXPECT_EQ(rows[1].value, -20);
    EXPECT_EQ(rows[2].decimals, 2u);
    // The value is narrowed to float before comparing, as the spec holds leading as a float.
    EXPECT_FLOAT_EQ(float(rows[2].value), 1.25f);
    EXPECT_EQ(rows[3].value, 0) << "no box shows 0";
    EXPECT_EQ(rows[3].maximum, 100) << "a 50 px picture still offers 100";

    raster::Document wide;
    wide.width = 3000;
    spec.width = 640;
    rows = text_slider_rows(spec, &wide);
    // The larger of 100 and the picture's width wins: 50 gives 100 above, 3000 gives 3000 here.
    EXPECT_EQ(rows[3].maximum, 3000);
    EXPECT_EQ(rows[3].value, 640);
    EXPECT_EQ(text_slider_rows(spec, nullptr)[3].maximum, 1000);
}

// Each part is clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so 128,
// 0.499 gives 127.2 and so 127, 0.002 gives 0.51 and so 1. NaN has no place in the range and must
// come out as 0.
TEST(TextColourBytes, ClampAndRound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        records::Rgb colour;
        std::array<std::uint8_t, 3> bytes;
    };
    const Case cases[] = {
        {{0, 0.5f, 1}, {0, 128, 255}},
        {{-0.2f, 1.7f, 0.002f}, {0, 255, 1}},
        {{nan, 0.499f, 0.2f}, {0, 127, 51}},
    };
    for (const Case& c : cases) {
        records::TextSpec spec;
        spec.color = c.colour;
        EXPECT_EQ(text_colour_bytes(spec), c.bytes);
    }
}

}  // namespace
}  // namespace corvel_app::editor::panels
