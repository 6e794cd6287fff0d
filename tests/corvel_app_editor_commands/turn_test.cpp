// Turning the whole picture: sizes swap for quarter turns, the step is "Turn", the selection
// goes and comes back with undo, text and shape descriptions are dropped, and a recording
// keeps each turn.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace turn_test {
namespace {

using NullCanvas = test_support::CountingCanvas;

// Members are built in the order they are declared, so the canvas exists before the lambda passes
// its address to the services. They are destroyed in reverse order, so the rig lets go of its
// editor before the canvas goes away.
struct Rig {
    NullCanvas canvas;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.canvas = &canvas;
        return Editor::create(s);
    }();
    std::uint32_t layer = 0;

    // A picture with one marked pixel at (0, 0) on a layer that carries a shape description.
    Editor::Tab& picture(std::uint32_t w, std::uint32_t h) {
        raster::Document d = ops_test::document(w, h);
        // The id is kept in the rig so that a test can compare it with the tab's active layer
        // after a turn.
        layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 1, 1}, {1, 0, 0, 1}));
        // The description has to be on the layer before the document is moved into the tab below,
        // because d may not be used for its contents after that move.
        records::LayerExtra extra;
        extra.shape = records::ShapeSpec{};
        EXPECT_TRUE(records::write_layer_extra(d.layers.back(), extra));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
};

// Looks at the last layer only, and compares floats exactly. That holds because a turn is expected
// to move pixels without resampling them.
bool marked(const raster::Document& d, std::int32_t x, std::int32_t y) {
    return ops_test::pixel(*d.layers.back().content_image(), x, y) ==
           std::vector<float>{1, 0, 0, 1};
}

// Each row starts from the mark at (0, 0) of a picture 3 wide and 2 high. Kind 0 swaps the sides
// to 2 x 3 and sends the top left corner to the top right, (1, 0), while kind 1 sends it to the
// bottom left, (0, 2). Kinds 2 to 4 keep 3 x 2 and place it at (2, 1), (2, 0) and (0, 1).
TEST(TurnPicture, EachKindMovesThePixelsItsOwnWay) {
    struct Case {
        std::uint8_t kind;
        std::uint32_t width, height;
        std::int32_t x, y;  // where the pixel from (0, 0) of the 3 x 2 picture lands
    };
    const Case cases[] = {
        {0, 2, 3, 1, 0}, {1, 2, 3, 0, 2}, {2, 3, 2, 2, 1}, {3, 3, 2, 2, 0}, {4, 3, 2, 0, 1}};
    for (const Case& c : cases) {
        Rig r;
        Editor::Tab& tab = r.picture(3, 2);
        turn_picture(*r.editor, r.editor->command_roads(), c.kind);
        const raster::Document& d = tab.document();
        EXPECT_EQ(d.width, c.width) << int(c.kind);
        EXPECT_EQ(d.height, c.height) << int(c.kind);
        EXPECT_TRUE(marked(d, c.x, c.y)) << int(c.kind);
        // Catches a mark that was copied to its new place but also left behind at the origin. The
        // part in brackets leaves out a row whose target would be the origin itself.
        EXPECT_FALSE(marked(d, 0, 0) && (c.x || c.y)) << int(c.kind);
        EXPECT_EQ(tab.steps.back().label, "Turn");
    }
}

TEST(TurnPicture, OneStepWithoutTheSelectionThatUndoBringsBack) {
    Rig r;
    Editor::Tab& tab = r.picture(300, 200);
    tab.selection = ops_test::selection_with({0, 0, 10, 10}, 1.0f);
    turn_picture(*r.editor, r.editor->command_roads(), 0);
    // Opening the picture is the first step and the turn is the second, so dropping the selection
    // did not cost a step of its own.
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.document().width, 200u);
    EXPECT_EQ(tab.document().height, 300u);
    EXPECT_FALSE(tab.selection);
    EXPECT_EQ(tab.active_layer, r.layer);
    r.editor->undo_redo(true, Instant{});
    EXPECT_EQ(tab.document().width, 300u);
    EXPECT_EQ(tab.document().height, 200u);
    EXPECT_TRUE(tab.selection);
    turn_picture(*r.editor, r.editor->command_roads(), 9);  // no such turn
    // Undo moves back without removing the undone step, so the list still counts two.
    EXPECT_EQ(tab.steps.size(), 2u);
}

TEST(TurnPicture, MirroringTwiceRestoresPixelsButNotTheDroppedDescription) {
    Rig r;
    Editor::Tab& tab = r.picture(3, 2);
    // Without this premise the last checks could pass on a layer that never had a description.
    ASSERT_TRUE(records::read_layer_extra(tab.document().layers.back().kept_blocks));
    turn_picture(*r.editor, r.editor->command_roads(), 3);
    turn_picture(*r.editor, r.editor->command_roads(), 3);
    // The opened picture plus two turns: a second mirroring that restores the pixels is still a
    // new step, not an undo of the first.
    EXPECT_EQ(tab.steps.size(), 3u);
    EXPECT_TRUE(marked(tab.document(), 0, 0));
    EXPECT_FALSE(records::read_layer_extra(tab.document().layers.back().kept_blocks));
    // The opened step keeps its description: the turn changed a copy.
    EXPECT_TRUE(records::read_layer_extra(tab.steps[0].document.layers.back().kept_blocks));
}

// Recording does not depend on an open tab: the first turn runs before any picture exists and is
// still kept. Opening the picture in between adds nothing, so the second turn makes the count two.
TEST(TurnPicture, ARecordingKeepsEveryTurnEvenWithoutAPicture) {
    Rig r;
    r.editor->actions_part().start_recording();
    turn_picture(*r.editor, r.editor->command_roads(), 4);
    ASSERT_EQ(r.editor->actions_part().recording()->size(), 1u);
    r.picture(3, 2);
    turn_picture(*r.editor, r.editor->command_roads(), 1);
    ASSERT_EQ(r.editor->actions_part().recording()->size(), 2u);
    // std::get throws if the step is of another type, so this also checks what was recorded. Kind
    // 4 must arrive as flip_vertical and kind 1 as counter_clockwise.
    EXPECT_EQ(std::get<actions::step::Turn>((*r.editor->actions_part().recording())[0]).how,
              actions::TurnHow::flip_vertical);
    EXPECT_EQ(std::get<actions::step::Turn>((*r.editor->actions_part().recording())[1]).how,
              actions::TurnHow::counter_clockwise);
}

}  // namespace
}  // namespace turn_test
}  // namespace corvel_app::editor
