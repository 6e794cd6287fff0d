// What the overlay painter is given while the fill and path tools work: the drag line, the drag
// box, the red-eye oval and the path with its anchors; and the flattened path's accuracy.
#include <cmath>

#include "canvas_rig.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/refresh.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace tool_overlay_test {
namespace {

using Kind = raster::PathElement::Kind;
using canvas::view::Point;

CanvasOverlay overlay_of(CanvasRig& r) {
    OverlayState state;
    Editor& e = *r.editor;
    return build_canvas_overlay(
        {e.tool_state(), e.canvas_tools_part(), e.selection_paths(), e.canvas_show(),
         e.canvas_view().tab_views(), e.shown_tab_reading().shown_tab(),
         e.canvas_refresh().shown_document()},
        state, {});
}

TEST(ToolOverlay, DragsShowTheirLineOrBoxUntilReleased) {
    struct Case {
        Tool tool;
        bool line, box, oval;
    } cases[] = {
        {Tool::gradient, true, false, false},
        {Tool::shapes, false, true, false},
        {Tool::red_eye, false, false, true},
        {Tool::brush, false, false, false},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        r.white(100, 100);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        r.press(60, 70);
        r.move(20, 30);
        const CanvasOverlay o = overlay_of(r);
        EXPECT_EQ(bool(o.drag_line), c.line) << int(c.tool);
        EXPECT_EQ(bool(o.drag_box), c.box) << int(c.tool);
        EXPECT_EQ(o.marquee && o.marquee_oval, c.oval) << int(c.tool);
        if (o.drag_line) {
            EXPECT_EQ((*o.drag_line)[0].x, 60);  // from the press, keeping its direction
            EXPECT_EQ((*o.drag_line)[1].y, 30);
        }
        if (o.drag_box) {
            EXPECT_EQ(*o.drag_box, (std::array<double, 4>{20, 30, 60, 70}));
        }
        r.release();
        const CanvasOverlay after = overlay_of(r);
        EXPECT_FALSE(after.drag_line || after.drag_box || after.marquee) << int(c.tool);
    }
}

TEST(ToolOverlay, PathToolsShowThePathAndItsAnchors) {
    CanvasRig r;
    r.white(200, 200);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::pen);
    r.drag({{10, 10}, {30, 10}});  // a point with a handle
    r.drag({{100, 10}});
    CanvasOverlay o = overlay_of(r);
    ASSERT_EQ(o.path.size(), 1u);
    EXPECT_EQ(o.path[0].front().x, 10);
    EXPECT_EQ(o.path[0].back().x, 100);
    ASSERT_TRUE(o.path_subpaths);
    ASSERT_EQ((*o.path_subpaths)[0].anchors.size(), 2u);
    EXPECT_EQ((*o.path_subpaths)[0].anchors[0].out_handle, (raster::PointF{30, 10}));
    EXPECT_EQ((*o.path_subpaths)[0].anchors[0].in_handle, (raster::PointF{-10, 10}));
    finish_tool(*r.editor);  // stores the open path as the work path
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::edit_path_points);
    r.editor->canvas_tools().choose_anchors({{0, 1}});
    o = overlay_of(r);
    ASSERT_TRUE(o.path_subpaths);
    EXPECT_EQ((*o.path_subpaths)[0].anchors.size(), 2u);
    EXPECT_EQ(o.selected_anchors.size(), 1u);
    EXPECT_FALSE(o.path.empty());
    // Other tools draw no path.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
    o = overlay_of(r);
    EXPECT_TRUE(o.path.empty());
    EXPECT_FALSE(o.path_subpaths);
}

// The distance from q to the curve, by dense sampling.
double distance_to_curve(Point p0, Point p1, Point p2, Point p3, Point q) {
    double best = 1e300;
    for (int i = 0; i <= 20000; ++i) {
        const double t = i / 20000.0, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        best = std::min(best, std::hypot(a * p0.x + b * p1.x + c * p2.x + d * p3.x - q.x,
                                         a * p0.y + b * p1.y + c * p2.y + d * p3.y - q.y));
    }
    return best;
}

TEST(ToolOverlay, FlattenedCurvesStayWithinTheTolerance) {
    const Point p0{0, 0}, p1{300, -200}, p2{-100, 400}, p3{500, 500};
    const std::vector<raster::PathElement> path = {
        {Kind::move, {{{0, 0}}}},   {Kind::cubic, {{{300, -200}, {-100, 400}, {500, 500}}}},
        {Kind::line, {{{500, 0}}}}, {Kind::close, {}},
        {Kind::line, {{{7, 7}}}},  // after the close: continues from the start
    };
    const auto lines = flatten_path_polylines(path, 0.25);
    ASSERT_EQ(lines.size(), 1u);
    const auto& l = lines[0];
    ASSERT_GE(l.size(), 10u);
    // The curve's part ends where the line to (500, 0) begins.
    std::size_t end = 0;
    while (end < l.size() && !(l[end].x == 500 && l[end].y == 500)) ++end;
    ASSERT_LT(end, l.size());
    for (std::size_t i = 0; i + 1 <= end; ++i) {
        const Point mid{(l[i].x + l[i + 1].x) / 2, (l[i].y + l[i + 1].y) / 2};
        ASSERT_LE(distance_to_curve(p0, p1, p2, p3, mid), 0.25) << "piece " << i;
    }
    EXPECT_EQ(l[end + 1].x, 500);
    EXPECT_EQ(l[end + 1].y, 0);
    EXPECT_EQ(l[end + 2].x, 0);  // the close repeats the first point
    EXPECT_EQ(l.back().x, 7);
    EXPECT_LT(l.size(), 400u);  // not needlessly fine
    // Elements before any move-to draw nothing.
    EXPECT_TRUE(flatten_path_polylines({{Kind::line, {{{5, 5}}}}}, 0.25).empty());
}

}  // namespace
}  // namespace tool_overlay_test
}  // namespace corvel_app::editor::test
