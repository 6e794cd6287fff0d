// Replayed canvas gestures of the fill, repair and path tools: what each press, drag and
// release makes of the picture and the history.
#include "canvas_rig.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/paths.h"

namespace corvel_app::editor::test {
namespace {

using Kind = raster::PathElement::Kind;

TEST(DrawGestures, GradientNeedsAPixelOfDragAndAnActiveLayer) {
    struct Case {
        const char* what;
        bool active;
        std::vector<std::pair<double, double>> drag;
        std::size_t steps;
    } cases[] = {
        {"a drag across", true, {{0, 5}, {50, 5}, {100, 5}}, 2},
        {"under a pixel", true, {{10, 5}, {10.6, 5.6}}, 1},
        {"no active layer", false, {{0, 5}, {100, 5}}, 1},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 10);
        if (!c.active) r.tab().active_layer.reset();
        r.editor->tool = Tool::gradient;
        r.drag(c.drag);
        EXPECT_EQ(r.tab().steps.size(), c.steps) << c.what;
        EXPECT_FALSE(r.editor->gesture) << c.what;
        if (c.steps == 2) {
            EXPECT_EQ(r.tab().steps.back().label, "Gradient");
            EXPECT_NEAR(r.pixel(50, 5)[0], 0.505f, 1.0f / 255);  // black to white, t = 0.505
        }
    }
}

TEST(DrawGestures, RedEyeClickOrBoxAndPatchDrag) {
    CanvasRig r;
    raster::Document d = ops_test::document(200, 100);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 200, 100}, {0.9f, 0.2f, 0.2f, 1}));
    r.add(std::move(d), r.layer);
    r.editor->tool = Tool::red_eye;
    r.editor->brush_size = 10;
    // 2.9 px of movement is still a click: the box is the press point +- the brush size.
    r.drag({{50, 50}, {52.9, 50}});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().steps.back().label, "Remove red eye");
    EXPECT_LT(r.pixel(50, 50)[0], 0.3f);
    EXPECT_EQ(r.pixel(61, 50)[0], 0.9f);  // beyond the 10 px
    // A longer drag spans the box it draws.
    r.drag({{100, 20}, {130, 40}});
    EXPECT_LT(r.pixel(115, 30)[0], 0.3f);
    EXPECT_EQ(r.pixel(99, 30)[0], 0.9f);

    // Patch: without a selection the drag draws one; with it the drag patches.
    r.editor->tool = Tool::patch;
    r.drag({{150, 60}, {170, 60}, {170, 80}, {150, 80}});
    ASSERT_TRUE(r.tab().selection);
    const std::size_t steps = r.tab().steps.size();
    r.drag({{160, 70}, {160, 70}});  // released where it began: nothing
    EXPECT_EQ(r.tab().steps.size(), steps);
    r.drag({{160, 70}, {140, 70}, {110, 70}});  // 50 px left: the source 50 px right
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Patch");
}

TEST(DrawGestures, PenClicksDragsAndFinish) {
    CanvasRig r;
    r.white(200, 200);
    r.editor->tool = Tool::pen;
    // A click and a drag pull out the point's handle; FinishTool stores the open path.
    r.drag({{10, 10}, {30, 10}});
    r.drag({{100, 10}});
    EXPECT_EQ(r.editor->pen_points.size(), 2u);
    EXPECT_TRUE(r.editor->pen_points[0].has_handle);
    EXPECT_EQ(r.editor->pen_points[0].handle, (raster::PointF{30, 10}));
    finish_tool(*r.editor);
    EXPECT_TRUE(r.editor->pen_points.empty());
    EXPECT_EQ(r.tab().steps.back().label, "Draw path");
    const auto path = document_path_by_index(r.tab().document(), false, 0);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 2u);
    EXPECT_EQ((*path)[1].kind, Kind::cubic);

    // Edit path points: a drag of the end point moves it, one step.
    r.editor->tool = Tool::edit_path_points;
    r.drag({{100, 10}, {120, 40}});
    EXPECT_EQ(r.tab().steps.back().label, "Move points");
    EXPECT_FALSE(r.editor->gesture_active);
    EXPECT_EQ(document_path_by_index(r.tab().document(), false, 0)->back().pts[2],
              (raster::PointF{120, 40}));
    // Cancel drops a pen path in progress.
    r.editor->tool = Tool::pen;
    r.drag({{5, 150}});
    cancel_tool(*r.editor);
    EXPECT_TRUE(r.editor->pen_points.empty());
}

}  // namespace
}  // namespace corvel_app::editor::test
