// The Image menu's colour, crop and trim commands.
#include <gtest/gtest.h>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app_ops/fixtures.h"
#include "records/doc_extra.h"
#include "support/editor_rig.h"

namespace corvel_app::editor::commands {
namespace image_commands_test {
namespace {

using raster::ColourMode;
using raster::SampleDepth;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;
// Opens a picture the way the commands expect to find it, with an active layer, and gives easy
// access to the last message shown.
struct Rig : test_support::EditorRig {
    // Its top layer active; layer 0 for a picture without layers.
    Editor::Tab& open(raster::Document d) {
        const std::uint32_t top = d.layers.empty() ? 0 : d.layers.back().id;
        return test_support::EditorRig::open(std::move(d), top);
    }
    // Gives an empty text when no message was shown, so a comparison with an expected refusal
    // fails normally instead of reading from an empty list.
    std::string refusal() const { return toasts.shown.empty() ? "" : toasts.shown.back().text; }
};

// Only the pixels inside `opaque` are filled, with alpha 1; the rest of the canvas stays
// transparent. Trim finds its bounds from that border.
raster::Document picture(std::uint32_t w, std::uint32_t h, raster::Rect opaque,
                         SampleDepth depth = SampleDepth::f32) {
    raster::Document d = ops_test::document(w, h, ColourMode::rgb, depth);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, opaque, {1, 0.5f, 0, 1}, depth));
    return d;
}

TEST(ImageCommands, ColoursConvertOrRefuse) {
    struct Case {
        std::string_view command;
        SampleDepth depth;
        bool converts;
        ColourMode mode_after;
        SampleDepth depth_after;
    };
    // A command asking for the mode or depth that the picture already has must refuse and add no
    // step. The others change one of the two and leave the other as it was.
    const Case cases[] = {
        {names::Depth8, SampleDepth::f32, true, ColourMode::rgb, SampleDepth::u8},
        {names::Depth16, SampleDepth::u16, false, ColourMode::rgb, SampleDepth::u16},
        {names::ModeRgb, SampleDepth::u8, false, ColourMode::rgb, SampleDepth::u8},
        {names::ModeGray, SampleDepth::u8, true, ColourMode::gray, SampleDepth::u8},
    };
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.open(picture(4, 4, {0, 0, 4, 4}, c.depth));
        r.run(c.command);
        EXPECT_EQ(tab.steps.size(), c.converts ? 2u : 1u) << c.command;
        EXPECT_EQ(tab.document().mode, c.mode_after) << c.command;
        EXPECT_EQ(tab.document().depth, c.depth_after) << c.command;
        if (c.converts)
            EXPECT_EQ(tab.steps.back().label, "Change colours");
        else
            EXPECT_EQ(r.refusal(), "There is nothing to change here.") << c.command;
    }
    Rig r;  // greyscale is recorded even without a picture
    r.editor->actions_part().start_recording();
    r.run(names::ModeGray);
    EXPECT_EQ(r.editor->actions_part().recording()->size(), 1u);
}

TEST(ImageCommands, TrimTheOpaqueQuarterThenRefuse) {
    Rig r;
    Editor::Tab& tab = r.open(picture(8, 6, {0, 0, 4, 3}));
    // Covers a single pixel inside the opaque part. The result of 4 × 3 shows that Trim goes by
    // the pixels and not by the selection.
    tab.selection = ops_test::selection_with({1, 1, 2, 2}, 1);
    r.run(names::Trim);
    EXPECT_EQ(tab.steps.back().label, "Trim");
    EXPECT_EQ(tab.document().width, 4u);
    EXPECT_EQ(tab.document().height, 3u);
    EXPECT_TRUE(tab.selection);  // the selection stays
    // After the first run the opaque part fills the canvas, so nothing is left to cut off and no
    // step may be added.
    r.run(names::Trim);
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(r.refusal(), "There is nothing to change here.");
}

TEST(ImageCommands, CropToTheSelectionMovesGuidesAndPaths) {
    Rig r;
    raster::Document d = picture(10, 10, {0, 0, 10, 10});
    records::DocExtra extra;
    // The crop starts at (2, 3), so positions lose 2 in x and 3 in y: the guide goes from 5 to 3,
    // and the path point 5,5 becomes 3,2.
    extra.guides = {{true, 5}};
    extra.work_path = "M5,5 L6,6";
    records::store_doc_extra(d, extra);
    Editor::Tab& tab = r.open(std::move(d));
    r.run(names::CropToSelection);  // no selection
    EXPECT_EQ(r.refusal(), "Select an area first.");
    // Even pixels selected at a strength of only 0.01 count towards the bounds: 7 - 2 = 5 wide and
    // 9 - 3 = 6 high.
    tab.selection = ops_test::selection_with({2, 3, 7, 9}, 0.01f);
    r.run(names::CropToSelection);
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Crop");
    EXPECT_EQ(tab.document().width, 5u);
    EXPECT_EQ(tab.document().height, 6u);
    EXPECT_FALSE(tab.selection);
    const records::DocExtra after = records::doc_extra(tab.document());
    EXPECT_EQ(after.guides, (std::vector<records::Guide>{{true, 3}}));
    EXPECT_EQ(after.work_path, "M3,2 L4,3");
    // x = 5 is the first column beyond the new width. The old layer reached further, so an alpha
    // of 0 shows that its pixels were really cut and not just left outside the canvas.
    EXPECT_EQ(ops_test::pixel(*tab.document().layers[0].content_image(), 5, 0)[3], 0.0f);
}

TEST(ImageCommands, CropRefusesToGrowBeyondWhatAPictureMayBe) {
    Rig r;
    Editor::Tab& tab = r.open(picture(10, 10, {0, 0, 10, 10}));
    Selection far = ops_test::selection_with({-1'000'000, 0, -999'999, 1}, 1);
    // The second spot stretches the bounds from x = -1,000,000 to 6, a width of 1,000,006. Two
    // small marks suffice for this, since a selection stores tiles only where it was written.
    far.write_buffer(5, 5, raster::FloatBuffer::filled(1, 1, 1, 1));
    tab.selection = far;
    r.run(names::CropToSelection);
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(r.refusal(), "That is too large.");
}

}  // namespace
}  // namespace image_commands_test
}  // namespace corvel_app::editor::commands
