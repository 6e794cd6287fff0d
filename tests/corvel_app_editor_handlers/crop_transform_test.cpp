// The crop frame and the free transform through the canvas handlers and Enter and Escape:
// handle drags, the ratio, the turned and plain crops, and what a crop carries along.
#include "corvel_app/editor/crop_transform.h"
#include "canvas_rig.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "records/doc_extra.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace crop_transform_test {
namespace {

Modifiers shift() {
    Modifiers m;
    m.shift = true;
    return m;
}

// Corners are compared by index in the order top left, top right, bottom right, bottom left, as in
// the start quad below, so a quad with the right corners in another order fails. The index follows
// the label in the message: "shift2" is corner 2.
void expect_quad(const std::array<PicturePoint, 4>& q, std::array<PicturePoint, 4> want,
                 const char* what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x, want[i].x, 1e-6) << what << i;
        EXPECT_NEAR(q[i].y, want[i].y, 1e-6) << what << i;
    }
}

TEST(FreeTransform, HandleDragsReshapeTheQuadFromItsPressState) {
    CanvasRig r;
    raster::Document d = ops_test::document(400, 300);
    // The pixels cover only (0, 0)-(100, 50) of the 400 x 300 document, which shows that the quad
    // starts from the layer's content and not from the document's edges.
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 100, 50}, {1, 0, 0, 1}));
    r.add(std::move(d), r.layer);
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    const std::array<PicturePoint, 4> start{{{0, 0}, {100, 0}, {100, 50}, {0, 50}}};
    expect_quad(r.editor->canvas_tools_part().transform->quad, start, "start");

    // Corner 2 by (+50, 0) with Shift keeps the aspect: (0, 0)-(150, 75).
    r.press(100, 50);
    // Two moves show that each one is reckoned from the press. The corner ends at 100 + 50 = 150;
    // adding the whole offset to the corner already moved to 125 would give 175. The pointer stays
    // at y = 50, so the height of 75 comes from the 2 : 1 aspect alone.
    r.move(125, 50, shift());
    r.move(150, 50, shift());
    r.release();
    expect_quad(r.editor->canvas_tools_part().transform->quad,
                {{{0, 0}, {150, 0}, {150, 75}, {0, 75}}}, "shift");

    // The degrees are the pointer's angle about the quad's centre, the expected value the nearest
    // multiple of 15: 20 is 5 away from 15 and 10 from 30, while 23 is 8 away from 15 and 7 from
    // 30.
    struct Case {
        const char* name;
        double degrees;
        double expected;
    };
    for (const Case& c : {Case{"20 rounds to 15", 20, 15}, Case{"23 rounds to 30", 23, 30}}) {
        // The quad goes back to its unturned state, so the second case does not build on the 15
        // degrees of the first.
        CanvasToolsTesting::held(r.editor->canvas_tools()).transform->quad = start;
        const PicturePoint centre{50, 25};
        const double a = c.degrees * M_PI / 180, len = 80;
        // The press lies straight to the right of the centre, at angle 0, so the angle of the
        // pointer's end position is the whole turn asked for.
        const PicturePoint press{centre.x + len, centre.y};
        r.editor->canvas_tools().drag_transform_handle(
            {Handle::rotate, 0}, start, press,
            {centre.x + len * std::cos(a), centre.y + len * std::sin(a)}, false, true);
        const auto& q = r.editor->canvas_tools_part().transform->quad;
        // The top edge, corner 0 to corner 1, is level in the start quad, so its angle after the
        // drag is the turn itself.
        const double turned = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) * 180 / M_PI;
        EXPECT_NEAR(turned, c.expected, 1e-6) << c.name;
    }

    // Perspective: corner 0 by (+10, +4) moves corner 1 by (-10, +4).
    CanvasToolsTesting::held(r.editor->canvas_tools()).transform->quad = start;
    // Perspective is a flag of the open transform and not an argument of the drag, so it has to be
    // set before the handle moves. Corner 1 then mirrors corner 0 across the box, (100 - 10, 0 +
    // 4) = (90, 4), and the bottom corners stay.
    CanvasToolsTesting::held(r.editor->canvas_tools()).transform->perspective = true;
    r.editor->canvas_tools().drag_transform_handle({Handle::corner, 0}, start, {0, 0}, {10, 4},
                                                   false, false);
    expect_quad(r.editor->canvas_tools_part().transform->quad,
                {{{10, 4}, {90, 4}, {100, 50}, {0, 50}}}, "perspective");
}

TEST(FreeTransform, HitTestsReachEightViewPixels) {
    CanvasRig r;
    r.white(400, 300);
    // The state is opened by hand, so the quad is known exactly and does not depend on the white
    // layer's 400 x 300 pixels.
    r.editor->canvas_tools().open_transform(TransformState{
        {0, 0}, {100, 50}, {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}}, r.layer, false, {}});
    struct Case {
        PicturePoint p;
        std::optional<Handle> h;
    };
    // Picture and view pixels are the same size here. (108, 50) is exactly 8 from corner 2, so the
    // reach includes its limit; (50, -7) is 7 above the top edge; (30, 20) is more than 8 from
    // every side and so counts as inside.
    const Case cases[] = {
        {{108, 50}, Handle{Handle::corner, 2}},
        {{50, -7}, Handle{Handle::edge, 0}},
        {{30, 20}, Handle{Handle::inside, 0}},
        {{120, 50}, Handle{Handle::rotate, 0}},  // 20 view pixels out
        {{140, 50}, std::nullopt},               // 40 view pixels out
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.editor->canvas_tools().hit_transform_handle(c.p), c.h) << c.p.x;
    // Four corners in one point: that corner near it, inside everywhere else.
    CanvasToolsTesting::held(r.editor->canvas_tools()).transform->quad = {
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}}};
    // All four corners are 4 pixels away from (9, 5), and the tie goes to corner 0. The next check
    // shows that a collapsed quad can still be grabbed far from its point.
    EXPECT_EQ(r.editor->canvas_tools().hit_transform_handle({9, 5}), (Handle{Handle::corner, 0}));
    EXPECT_EQ(r.editor->canvas_tools().hit_transform_handle({300, 200}),
              (Handle{Handle::inside, 0}));
}

TEST(FreeTransform, EnterAppliesOneStepAndEscapeOrNoChangeMakesNone) {
    CanvasRig r;
    raster::Document d = ops_test::document(200, 200);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 50, 50}, {1, 0, 0, 1}));
    r.add(std::move(d), r.layer);
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    // The quad was never touched, so Enter closes the transform without a step; the one step
    // counted is the picture's opening state.
    finish_tool(*r.editor);
    EXPECT_FALSE(r.editor->canvas_tools_part().transform);
    EXPECT_EQ(r.tab().steps.size(), 1u);

    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    // (25, 25) is the middle of the 50 x 50 content, 25 pixels from every side and so out of reach
    // of the corner and edge handles.
    r.drag({{25, 25}, {125, 125}});  // inside: moves the quad
    cancel_tool(*r.editor);
    EXPECT_FALSE(r.editor->canvas_tools_part().transform);
    EXPECT_EQ(r.tab().steps.size(), 1u);

    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    r.drag({{25, 25}, {125, 125}});
    finish_tool(*r.editor);
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Transform");
    // The red square moved by (100, 100) to (100, 100)-(150, 150). Its new middle is red, and its
    // old middle has alpha 0, so the pixels were moved and not copied.
    EXPECT_NEAR(r.pixel(125, 125)[0], 1, 1e-3);
    EXPECT_NEAR(r.pixel(25, 25)[3], 0, 1e-3);
}

TEST(CropFrame, DragsShapeTheFrameAndAClickResetsIt) {
    CanvasRig r;
    r.white(300, 200);
    r.editor->canvas_tools().select_tool(Tool::crop);
    ASSERT_TRUE(r.editor->canvas_tools_part().crop_box);
    // The fields are left, top, right, bottom and the turn in degrees; choosing the tool starts
    // with the whole picture, unturned.
    EXPECT_EQ(*r.editor->canvas_tools_part().crop_box, (CropBox{0, 0, 300, 200, 0}));
    // Corner 0 dragged past the opposite corner swaps the sides.
    r.drag({{0, 0}, {350, 250}});
    // The frame is put back in order, so left stays below right and top below bottom, and it may
    // reach beyond the 300 x 200 picture.
    EXPECT_EQ(*r.editor->canvas_tools_part().crop_box, (CropBox{300, 200, 350, 250, 0}));
    // A click outside starts a 0 x 0 frame, which the release turns into the whole picture.
    r.drag({{150, 20}});
    EXPECT_EQ(*r.editor->canvas_tools_part().crop_box, (CropBox{0, 0, 300, 200, 0}));
    // A fixed ratio of 3 : 2 from (0, 0)-(30, 20) to (60, 21) gives (0, 0)-(60, 40).
    CanvasToolsTesting::tool_settings(*r.editor).crop_ratio_fixed = true;
    CanvasToolsTesting::tool_settings(*r.editor).crop_ratio_width = 3;
    CanvasToolsTesting::tool_settings(*r.editor).crop_ratio_height = 2;
    // The side dragged further for the ratio decides: a width of 60 asks for a height of 60 * 2 /
    // 3 = 40, while the height of 21 would ask for a width of only 31.5. The call returns a box
    // computed from the one passed in.
    EXPECT_EQ(r.editor->canvas_tools().box_after_drag({Handle::corner, 2}, {0, 0, 30, 20, 0},
                                                      {30, 20}, {60, 21}, false),
              (CropBox{0, 0, 60, 40, 0}));
    // Another tool ends the frame.
    r.editor->canvas_tools().select_tool(Tool::brush);
    EXPECT_FALSE(r.editor->canvas_tools_part().crop_box);
}

TEST(CropFrame, EnterCropsPlainlyOrTurnedAndRefusesWhatIsTooLarge) {
    // Width and height are the picture's size after Enter. Two steps mean that the crop was made,
    // one that it was refused, and an empty toast that nothing is said.
    struct Case {
        const char* name;
        CropBox frame;
        std::uint32_t width, height;
        std::size_t steps;
        const char* toast;
    };
    // Sizes of a turned crop round to whole pixels: 60.4 - 10 = 50.4 gives 50 and 40.6 - 10 = 30.6
    // gives 31. A frame half a pixel wide is refused without a word, while the far and the
    // oversized frames each have their message.
    const Case cases[] = {
        {"inside", {10, 20, 110, 70, 0}, 100, 50, 2, ""},
        {"100 beyond the right edge", {0, 0, 300, 100, 0}, 300, 100, 2, ""},
        {"turned by 0.005 crops plainly", {10, 10, 60, 40, 0.005}, 50, 30, 2, ""},
        {"turned by 5", {10, 10, 60.4, 40.6, 5}, 50, 31, 2, ""},
        {"under one pixel", {10, 10, 10.5, 40, 0}, 200, 100, 1, ""},
        {"wholly outside the grown picture",
         {2e7, 0, 2e7 + 50, 50, 0},
         200,
         100,
         1,
         "There is nothing to change here."},
        {"beyond the open limits", {0, 0, 400'000, 50, 0}, 200, 100, 1, "That is too large."},
        {"turned beyond the limits", {0, 0, 50'000, 50'000, 3}, 200, 100, 1, "That is too large."},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(200, 100);
        // The selection is there only so that the crop can be seen to drop it.
        r.tab().selection = ops_test::selection_with({0, 0, 10, 10}, 1);
        r.editor->canvas_tools().select_tool(Tool::crop);
        r.editor->canvas_tools().set_crop_frame(c.frame);
        finish_tool(*r.editor);
        // Enter ends the frame in every case, also when the crop is refused.
        EXPECT_FALSE(r.editor->canvas_tools_part().crop_box) << c.name;
        EXPECT_EQ(r.tab().steps.size(), c.steps) << c.name;
        EXPECT_EQ(r.tab().document().width, c.width) << c.name;
        EXPECT_EQ(r.tab().document().height, c.height) << c.name;
        EXPECT_EQ(r.toasts.last(), c.toast) << c.name;
        if (c.steps == 2) {
            EXPECT_EQ(r.last_label(), "Crop") << c.name;
            EXPECT_FALSE(r.tab().selection) << c.name;
        }
    }
}

TEST(CropFrame, GuidesAndPathsFollowTheCropAndAForeignRecordIsKept) {
    auto with_extra = [](CanvasRig& r) {
        Editor::Tab& tab = r.white(200, 100);
        raster::Document d = tab.document().shallow_clone();
        records::DocExtra extra;
        extra.guides = {{true, 50}, {false, 40}};
        extra.paths = {{"Path 1", "M20,30 L60,30 L60,70 Z"}};
        extra.work_path = "M20,30 L25,35";
        EXPECT_TRUE(records::store_doc_extra(d, extra));
        // The record goes into the opening step in place, so the crop that follows is the only
        // change to the history.
        tab.steps[0].document = std::move(d);
        r.editor->canvas_tools().select_tool(Tool::crop);
    };
    CanvasRig plain;
    with_extra(plain);
    plain.editor->canvas_tools().set_crop_frame(CropBox{10, 20, 110, 90, 0});
    finish_tool(*plain.editor);
    records::DocExtra moved = records::doc_extra(plain.tab().document());
    // Everything shifts by the frame's corner (10, 20). The first guide holds an x, 50 - 10 = 40,
    // the second a y, 40 - 20 = 20, and the path point (60, 70) becomes (50, 50).
    EXPECT_EQ(moved.guides, (std::vector<records::Guide>{{true, 40}, {false, 20}}));
    ASSERT_EQ(moved.paths.size(), 1u);
    EXPECT_EQ(moved.paths[0].svg, "M10,10 L50,10 L50,50 Z");
    EXPECT_EQ(moved.work_path, "M10,10 L15,15");

    CanvasRig turned;
    with_extra(turned);
    turned.editor->canvas_tools().set_crop_frame(
        CropBox{0, 0, 200, 100, 90});  // centre (100, 50) stays the middle
    finish_tool(*turned.editor);
    records::DocExtra t = records::doc_extra(turned.tab().document());
    // The guides keep their values through the quarter turn, unlike the path below.
    EXPECT_EQ(t.guides, (std::vector<records::Guide>{{true, 50}, {false, 40}}));
    ASSERT_EQ(t.paths.size(), 1u);
    EXPECT_NE(t.paths[0].svg, "M20,30 L60,30 L60,70 Z");  // the turn moved the path

    CanvasRig foreign;
    Editor::Tab& tab = foreign.white(200, 100);
    raster::Document d = tab.document().shallow_clone();
    // These bytes sit under the app's own resource id but are not a record it wrote. The crop must
    // still be made and carry them along byte for byte.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{0xff, 0x00, '{', 'x'});
    d.kept_resources.push_back({records::kDocExtraResource, bytes});
    tab.steps[0].document = std::move(d);
    foreign.editor->canvas_tools().select_tool(Tool::crop);
    foreign.editor->canvas_tools().set_crop_frame(CropBox{10, 10, 100, 90, 0});
    finish_tool(*foreign.editor);
    ASSERT_EQ(tab.steps.size(), 2u);
    ASSERT_EQ(tab.document().kept_resources.size(), 1u);
    EXPECT_EQ(*tab.document().kept_resources[0].bytes, *bytes);
}

TEST(ToolCommands, EscapeResetsTheFrameOrDeselectsAndTheColourKeysSwap) {
    CanvasRig r;
    r.white(200, 100);
    r.editor->canvas_tools().select_tool(Tool::crop);
    r.editor->canvas_tools().set_crop_frame(CropBox{5, 5, 50, 50, 0});
    // With a crop frame open, Escape puts the frame back to the whole picture and leaves it open;
    // with the brush below there is no frame, and the same command drops the selection as a step
    // of its own.
    cancel_tool(*r.editor);
    EXPECT_EQ(*r.editor->canvas_tools_part().crop_box, (CropBox{0, 0, 200, 100, 0}));

    r.editor->canvas_tools().select_tool(Tool::brush);
    r.tab().selection = ops_test::selection_with({0, 0, 10, 10}, 1);
    cancel_tool(*r.editor);
    EXPECT_FALSE(r.tab().selection);
    EXPECT_EQ(r.last_label(), "Deselect");

    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({1, 0, 0});
    CanvasToolsTesting::tool_state(*r.editor).set_second_colour({0, 0, 1});
    r.editor->canvas_tools().swap_colours();
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{0, 0, 1}));
    r.editor->canvas_tools().swap_colours();
    EXPECT_EQ(r.editor->tool_state().main_colour(), (RgbColour{1, 0, 0}));
    // No picture is opened in this rig: the colours belong to the editor and not to a tab, so
    // black and white can be set without one.
    CanvasRig none;
    none.editor->canvas_tools().default_colours();
    EXPECT_EQ(none.editor->tool_state().main_colour(), (RgbColour{0, 0, 0}));
    EXPECT_EQ(none.editor->tool_state().second_colour(), (RgbColour{1, 1, 1}));
}

}  // namespace
}  // namespace crop_transform_test
}  // namespace corvel_app::editor::test
