// The pen, the point tools and stored paths: what each gesture stores, where, and as how many
// history steps; and that a record the editor cannot read is never overwritten.
#include "corvel_app/editor/paths.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/svg_path.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor {
namespace paths_test {
namespace {

using Kind = PathElement::Kind;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;

// Plays pen and point gestures on an editor with a 200 × 200 picture and reads back what the
// document stores. A test opens a picture, perhaps with paths already in its record, sends clicks,
// moves and releases through selection_paths(), then compares the path, the chosen points, the
// messages and the number of history steps. Opening a picture counts as step one, so a single
// stored change makes two. Some tests skip the gestures and call the geometry and naming functions
// directly.
struct Rig : test_support::EditorRig {
    Editor::Tab& picture(std::optional<records::DocExtra> extra = std::nullopt) {
        raster::Document d = ops_test::document(200, 200);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 200, 200}, {1, 1, 1, 1}));
        // The record goes into the document before it is opened, so paths given here add no
        // history step.
        if (extra) {
            EXPECT_TRUE(records::store_doc_extra(d, *extra));
        }
        return open_top(std::move(d));
    }
    // The flag false picks the work path; true picks a saved path by its index. A missing work
    // path reads as an empty one, so a test that must tell them apart has to look at the record
    // itself.
    std::vector<PathElement> work_path() {
        return document_path_by_index(editor->current_tab()->document(), false, 0)
            .value_or(std::vector<PathElement>{});
    }
    std::size_t steps() { return editor->current_tab()->steps.size(); }
};

PathElement M(double x, double y) {
    return {Kind::move, {PointF{x, y}, {}, {}}};
}
PathElement L(double x, double y) {
    return {Kind::line, {PointF{x, y}, {}, {}}};
}
// The two control points come first and the end point last; the start is wherever the element
// before it ended.
PathElement C(double ax, double ay, double bx, double by, double x, double y) {
    return {Kind::cubic, {PointF{ax, ay}, PointF{bx, by}, PointF{x, y}}};
}
PathElement Z() {
    return {Kind::close, {}};
}

// The record keeps paths as SVG text, so the elements are converted here and parsed again when
// read.
records::DocExtra with_work_path(const std::vector<PathElement>& p) {
    records::DocExtra e;
    e.work_path = raster::path_to_svg(p);
    return e;
}

TEST(PenTool, ClicksMakeThePath) {
    struct Click {
        PointF p;
        bool dbl = false;
    };
    // Distances to the first point are measured in view pixels. The click at (3, 4) is 5 picture
    // pixels from (0, 0): 5 view pixels at zoom 1, but 15 at zoom 3. A click that closes or
    // finishes the path is not added as a point itself: closing draws a line back to the first
    // point and then the close element.
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        double zoom;
        std::vector<PathElement> stored;  // the work path afterwards
        std::size_t pen_left;             // points still in the pen path
    } cases[] = {
        {"near the first point at zoom 1 closes",
         {{{0, 0}}, {{100, 0}}, {{100, 100}}, {{3, 4}}},
         1,
         {M(0, 0), L(100, 0), L(100, 100), L(0, 0), Z()},
         0},
        {"the same click at zoom 3 is 15 view pixels away: a fourth point",
         {{{0, 0}}, {{100, 0}}, {{100, 100}}, {{3, 4}}},
         3,
         {},
         4},
        {"two points never close", {{{0, 0}}, {{100, 0}}, {{2, 2}}}, 1, {M(0, 0), L(100, 0)}, 0},
        {"a double click with one point only adds it", {{{0, 0}}, {{50, 50}, true}}, 1, {}, 2},
        {"a double click with two points finishes open",
         {{{0, 0}}, {{50, 0}}, {{90, 90}, true}},
         1,
         {M(0, 0), L(50, 0)},
         0},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, since pen points and history steps would otherwise carry
        // over to the next one.
        Rig r;
        r.picture();
        for (const Click& k : c.clicks)
            r.editor->selection_paths().pen_tool_click(k.p, k.dbl, c.zoom);
        EXPECT_EQ(r.work_path(), c.stored) << c.what;
        EXPECT_EQ(r.editor->canvas_tools_part().pen_points.size(), c.pen_left) << c.what;
        // The whole path is one step, stored when it is finished; clicks that leave it open in the
        // pen add none.
        EXPECT_EQ(r.steps(), c.stored.empty() ? 1u : 2u) << c.what;
        if (!c.stored.empty()) {
            EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Draw path");
        }
    }
}

TEST(PenTool, HandlesAndTheSelectedSavedPath) {
    // A drag after a click pulls out a mirrored handle.
    const PenPoint pts[] = {
        {true, {10, 0}, {0, 0}}, {false, {}, {50, 0}}, {true, {60, 20}, {50, 50}}};
    // Each pen point holds its outgoing handle, and the incoming one is its mirror image through
    // the point: for (50, 50) with handle (60, 20) that is (40, 80). A point without a handle uses
    // its own position as the control point, as (50, 0) does. Closing adds the curve back to the
    // start, whose mirrored handle is (-10, 0).
    EXPECT_EQ(path_to_bezpath(pts, true),
              (std::vector{M(0, 0), C(10, 0, 50, 0, 50, 0), C(50, 0, 40, 80, 50, 50),
                           C(60, 20, -10, 0, 0, 0), Z()}));
    // With a saved path chosen, the pen adds its subpath to that path; the work path stays.
    records::DocExtra extra = with_work_path({M(1, 1), L(2, 2)});
    // Both kinds of path are present, so a write to the wrong one would show.
    extra.paths = {{"Path 1", raster::path_to_svg({M(5, 5), L(6, 6)})}};
    Rig r;
    TabRecordsTesting::choices(r.editor->selection_paths()).of(r.picture(extra).id).selected_path =
        0;
    r.editor->selection_paths().pen_tool_click({10, 10}, false, 1);
    // The drag belongs to the point clicked last, so it must come before the next click. It gives
    // (10, 10) the handle (20, 10), which becomes the first control point of the curve below.
    r.editor->selection_paths().drag_pen_handle({20, 10});
    r.editor->selection_paths().pen_tool_click({40, 10}, false, 1);
    r.editor->selection_paths().finish_pen_path(false);
    EXPECT_EQ(document_path_by_index(r.editor->current_tab()->document(), true, 0),
              (std::vector{M(5, 5), L(6, 6), M(10, 10), C(20, 10, 40, 10, 40, 10)}));
    EXPECT_EQ(r.work_path(), (std::vector{M(1, 1), L(2, 2)}));
}

TEST(PathPoints, AddSplitsTheSegmentUnderThePointer) {
    Rig r;
    r.picture(with_work_path({M(0, 0), C(0, 100, 100, 100, 100, 0)}));
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::add_path_point);
    r.editor->selection_paths().path_tool_press({50, 80}, false, false, 1);  // 5 px from the curve
    ASSERT_EQ(r.steps(), 2u);
    EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Add point");
    const auto subs = r.editor->selection_paths().current_subpaths();
    ASSERT_EQ(subs.size(), 1u);
    ASSERT_EQ(subs[0].anchors.size(), 3u);
    // Also fails when the handle is absent, so a lost handle cannot pass as a near one.
    auto near = [](std::optional<PointF> a, PointF b) {
        return a && std::abs(a->x - b.x) < 1e-4 && std::abs(a->y - b.y) < 1e-4;
    };
    // The new point lies on the curve, not under the pointer. Splitting in the middle halves the
    // control lines: (0, 50), (50, 100) and (100, 50), then (25, 75) and (75, 75), then (50, 75).
    // The outer handles shorten to (0, 50) and (100, 50), so the curve keeps its shape.
    EXPECT_TRUE(near(subs[0].anchors[1].point, {50, 75}));
    EXPECT_TRUE(near(subs[0].anchors[1].in_handle, {25, 75}));
    EXPECT_TRUE(near(subs[0].anchors[1].out_handle, {75, 75}));
    EXPECT_TRUE(near(subs[0].anchors[0].out_handle, {0, 50}));
    EXPECT_TRUE(near(subs[0].anchors[2].in_handle, {100, 50}));
    // A reference is the subpath index and then the anchor index; the added point becomes the
    // chosen one.
    EXPECT_EQ(r.editor->canvas_tools_part().selected_anchors, (std::vector<PathAnchorRef>{{0, 1}}));
    // Too far from the curve (9 view pixels): nothing.
    r.editor->selection_paths().path_tool_press({50, 84}, false, false, 1);
    EXPECT_EQ(r.steps(), 2u);
}

TEST(PathPoints, AltTogglesSmoothAndSharp) {
    Rig r;
    r.picture(with_work_path({M(0, 0), L(50, 0), L(100, 30)}));
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::edit_path_points);
    // The two flags are shift and alt, in that order. The press is about 1.4 pixels off the point
    // at (50, 0) and still takes it.
    r.editor->selection_paths().path_tool_press({51, 1}, false, true, 1);
    auto subs = r.editor->selection_paths().current_subpaths();
    ASSERT_EQ(subs[0].anchors.size(), 3u);
    const PathAnchor& a = subs[0].anchors[1];
    ASSERT_TRUE(a.in_handle && a.out_handle);
    // The handles run parallel to the line between the neighbours, (0, 0) to (100, 30), and each
    // reaches a sixth of it: (50, 0) minus and plus (16.67, 5).
    EXPECT_NEAR(a.in_handle->x, 100.0 / 3, 1e-9);
    EXPECT_NEAR(a.in_handle->y, -5, 1e-9);
    EXPECT_NEAR(a.out_handle->x, 200.0 / 3, 1e-9);
    EXPECT_NEAR(a.out_handle->y, 5, 1e-9);
    EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Smooth or sharp point");
    // Again: sharp once more, its handles gone. The neighbours keep the handles the curve
    // gave them, lying on their own points, so the course is straight again.
    r.editor->selection_paths().path_tool_press({50, 0}, false, true, 1);
    EXPECT_EQ(r.work_path(),
              (std::vector{M(0, 0), C(0, 0, 50, 0, 50, 0), C(50, 0, 100, 30, 100, 30)}));
    EXPECT_EQ(r.steps(), 3u);
}

TEST(PathPoints, DragsAndTheirSteps) {
    Rig r;
    r.picture(with_work_path({M(0, 0), L(50, 0), L(100, 30)}));
    Editor& e = *r.editor;
    CanvasToolsTesting::tool_state(e).set_tool(Tool::edit_path_points);
    // Away and back to where it was: no step.
    e.selection_paths().path_tool_press({50, 0}, false, false, 1);
    ASSERT_TRUE(e.canvas_tools_part().path_edit);
    e.selection_paths().move_path_edit({70, 20});
    // What counts is where the points end, not whether the pointer moved: the edit is compared on
    // release and dropped if nothing differs.
    e.selection_paths().move_path_edit({50, 0});
    e.selection_paths().end_path_edit();
    EXPECT_EQ(r.steps(), 1u);
    // Anywhere else: one step "Move points".
    e.selection_paths().path_tool_press({50, 0}, false, false, 1);
    e.selection_paths().move_path_edit({60, 10});
    // During the drag the outline already shows the moved point, while the document changes on
    // release.
    EXPECT_EQ(e.selection_paths().current_path_outline(),
              (std::vector{M(0, 0), L(60, 10), L(100, 30)}));  // drawn from the drag
    e.selection_paths().end_path_edit();
    EXPECT_EQ(r.steps(), 2u);
    EXPECT_EQ(e.current_tab()->steps.back().label, "Move points");
    EXPECT_EQ(r.work_path(), (std::vector{M(0, 0), L(60, 10), L(100, 30)}));
    // Shift adds to the choice, a plain click on a chosen point keeps it, one on another
    // point replaces it; a click on nothing empties it.
    e.selection_paths().path_tool_press({100, 30}, true, false, 1);
    e.selection_paths().end_path_edit();
    EXPECT_EQ(e.canvas_tools_part().selected_anchors, (std::vector<PathAnchorRef>{{0, 1}, {0, 2}}));
    e.selection_paths().path_tool_press({60, 10}, false, false, 1);
    e.selection_paths().end_path_edit();
    // Keeping both chosen lets a press on one of several points start a drag of them all.
    EXPECT_EQ(e.canvas_tools_part().selected_anchors, (std::vector<PathAnchorRef>{{0, 1}, {0, 2}}));
    e.selection_paths().path_tool_press({0, 0}, false, false, 1);
    e.selection_paths().end_path_edit();
    EXPECT_EQ(e.canvas_tools_part().selected_anchors, (std::vector<PathAnchorRef>{{0, 0}}));
    e.selection_paths().path_tool_press({150, 150}, false, false, 1);
    EXPECT_TRUE(e.canvas_tools_part().selected_anchors.empty());
    // Changing the choice is not a history step, so the count is still that of the one real move.
    EXPECT_EQ(r.steps(), 2u);
}

TEST(PathPoints, HandleDragKeepsASmoothPointSmooth) {
    // An anchor lists its in-handle, its out-handle and then its point. The first one is smooth:
    // its handles point in opposite directions, with lengths 10 and 20.
    Subpath s{{{PointF{-10, 0}, PointF{20, 0}, {0, 0}}, {std::nullopt, std::nullopt, {100, 0}}},
              false};
    struct Case {
        bool alt;
        PointF in_after;
    } cases[] = {{false, {0, -10}}, {true, {-10, 0}}};
    for (const Case& c : cases) {
        PathEdit e{PathEditKind::out_handle, 0, 0, {s}, {s}, {20, 0}, c.alt};
        // Without alt the in-handle turns to stay opposite but keeps its own length of 10, so it
        // ends at (0, -10). With alt it stays at (-10, 0) and the point becomes a corner.
        const auto out = dragged_subpaths(e, {0, 30});  // the out-handle now straight down
        const PathAnchor& a = out[0].anchors[0];
        EXPECT_EQ(a.out_handle, (PointF{0, 30}));
        ASSERT_TRUE(a.in_handle);
        EXPECT_NEAR(a.in_handle->x, c.in_after.x, 1e-9) << c.alt;
        EXPECT_NEAR(a.in_handle->y, c.in_after.y, 1e-9) << c.alt;
    }
}

TEST(PathPoints, DeletePointStepsEvenWhenNothingGoes) {
    Rig r;
    r.picture(with_work_path({M(0, 0), L(50, 0)}));
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::delete_path_point);
    r.editor->selection_paths().path_tool_press({50, 0}, false, false, 1);
    // The path has just two points and comes back unchanged, yet the step is recorded, unlike a
    // drag that ends where it began.
    EXPECT_EQ(r.steps(), 2u);
    EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Delete point");
    EXPECT_EQ(r.work_path(), (std::vector{M(0, 0), L(50, 0)}));
}

TEST(StoredPaths, NamesAndDeletion) {
    EXPECT_EQ(next_path_name({}), "Path 1");
    // The lowest free number is taken, so a gap is filled before the list grows. The comparison
    // minds case: "path 1" does not occupy "Path 1".
    EXPECT_EQ(next_path_name({{"Path 1", ""}, {"Path 3", ""}}), "Path 2");
    EXPECT_EQ(next_path_name({{"Path 2", ""}, {"path 1", ""}}), "Path 1");

    Rig r;
    r.picture(with_work_path({M(0, 0), L(5, 5)}));
    r.editor->selection_paths().delete_path();
    EXPECT_TRUE(r.work_path().empty());
    EXPECT_EQ(r.steps(), 2u);
    EXPECT_EQ(r.editor->current_tab()->steps.back().label, "Delete path");
    // With the work path gone there is nothing to delete, so the user gets a message and the
    // history stays as it was.
    r.editor->selection_paths().delete_path();
    EXPECT_EQ(r.steps(), 2u);
    EXPECT_EQ(r.toasts.texts(), (std::vector<std::string>{"There is nothing to change here."}));
    // An empty curve removes the work path, and stores an empty text for a saved path.
    records::DocExtra extra = with_work_path({M(0, 0), L(5, 5)});
    extra.paths = {{"Path 1", "M1,1 L2,2"}};
    Rig s;
    s.picture(extra);
    EXPECT_TRUE(s.editor->selection_paths().commit_path_edit("x", {}));
    // Asks the record itself, because work_path() would give an empty list for an empty text too.
    EXPECT_FALSE(records::doc_extra(s.editor->current_tab()->document()).work_path);
    TabRecordsTesting::choices(s.editor->selection_paths())
        .of(s.editor->current_tab()->id)
        .selected_path = 0;
    EXPECT_TRUE(s.editor->selection_paths().commit_path_edit("x", {}));
    // The saved path keeps its entry in the list; just its curve is emptied.
    EXPECT_EQ(records::doc_extra(s.editor->current_tab()->document()).paths[0].svg, "");
}

// A record that does not read is someone else's data: path edits refuse and leave it as it is;
// a record that would grow past its limit is refused too.
TEST(StoredPaths, UnreadableOrOversizedRecordIsKept) {
    Rig r;
    Editor::Tab& tab = r.picture();
    raster::Document d = tab.document().shallow_clone();
    // These bytes do not read as a record, yet they stand under the id where the editor keeps its
    // own, so a careless write would replace them.
    const std::vector<std::uint8_t> foreign = {'8', 'B', 'I', 'M', 0, 1, 2, 3};
    d.kept_resources.push_back(
        {records::kDocExtraResource, std::make_shared<const std::vector<std::uint8_t>>(foreign)});
    r.editor->commit_document("seed", std::move(d), {tab.active_layer, std::nullopt}, std::nullopt);
    // Counted after the seeding commit, which is a step of its own.
    const std::size_t before = r.steps();
    r.editor->selection_paths().pen_tool_click({0, 0}, false, 1);
    r.editor->selection_paths().pen_tool_click({10, 0}, false, 1);
    r.editor->selection_paths().finish_pen_path(false);
    r.editor->selection_paths().delete_path();
    EXPECT_EQ(r.steps(), before);
    // One message for the finished pen path and one for the deletion; the pen clicks themselves
    // raise none.
    EXPECT_EQ(r.toasts.texts(), (std::vector<std::string>(2, "There is nothing to change here.")));
    EXPECT_EQ(*r.editor->current_tab()->document().kept_resources.back().bytes, foreign);

    Rig big;
    big.picture();
    std::vector<PathElement> many = {M(0, 0)};
    // Fractional coordinates make each element's text longer, which helps 90,001 elements pass the
    // record's limit.
    for (int i = 0; i < 90000; ++i) many.push_back(L(i * 1.125, 7.0625));
    // The refusal shows as a false result, no new step and a message of its own, different from
    // the one for an unreadable record.
    EXPECT_FALSE(big.editor->selection_paths().commit_path_edit("x", many));
    EXPECT_EQ(big.steps(), 1u);
    EXPECT_EQ(big.toasts.texts(), (std::vector<std::string>{"That is too large."}));
}

}  // namespace
}  // namespace paths_test
}  // namespace corvel_app::editor
