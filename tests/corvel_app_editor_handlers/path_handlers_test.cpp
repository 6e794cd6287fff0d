// The Paths section's handlers and the trace of a selection into the work path.
#include "corvel_app/editor/handlers/path_handlers.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/paths.h"
#include "corvel_app_ops/fixtures.h"
#include "psd/import.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "raster/svg_path.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"

namespace corvel_app::editor::handlers {
namespace path_handlers_test {
namespace {

using Kind = raster::PathElement::Kind;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;

// Wraps one editor for the tests below. A test calls picture() first, since the other helpers read
// the editor's current tab. Opening a picture leaves one step on the tab, so the step counts in
// this file start at 1 and an operation that was refused leaves the count where it was.
struct Rig : test_support::EditorRig {
    // The extra record is stored in the document before the tab is opened, so seeded paths are
    // part of the opening state and add no step of their own.
    Editor::Tab& picture(std::uint32_t w = 100, std::uint32_t h = 100,
                         std::optional<records::DocExtra> extra = std::nullopt) {
        raster::Document d = ops_test::document(w, h);
        ops_test::add_pixel_layer(
            d, raster::TiledImage::new_layer_image(ops_test::pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8));
        if (extra) {
            // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and
            // does not compile in a function that returns a reference.
            EXPECT_TRUE(records::store_doc_extra(d, *extra));
        }
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        return *editor->current_tab();
    }
    // Read again from the current document at each call, so a test sees the state after the latest
    // commit. A result kept in a variable does not follow later edits.
    records::DocExtra extra() { return records::doc_extra(editor->current_tab()->document()); }
    std::size_t steps() { return editor->current_tab()->steps.size(); }
    // The Paths section's New and Save buttons on the shown tab.
    void add_path() { EXPECT_TRUE(run_path_control(editor->selection_paths(), "path-new")); }
    // True means that the id was recognised as a path control, not that anything changed: a save
    // that is refused with a toast still returns true. Tests must look at the steps, the toasts or
    // the record for the outcome.
    void save_path() { EXPECT_TRUE(run_path_control(editor->selection_paths(), "path-save")); }
};

// Saved paths with the given names and empty SVG text, for tests in which the names and their
// order matter and the geometry does not.
records::DocExtra named(std::initializer_list<const char*> names) {
    records::DocExtra e;
    for (const char* n : names) e.paths.push_back({n, ""});
    return e;
}

// The index is a decimal number after "p", with an optional plus sign but no minus and no trailing
// characters. The largest 64-bit value still parses, and one more gives no index instead of
// wrapping round to 0.
TEST(PathRows, RowIds) {
    struct Case {
        const char* id;
        std::optional<std::uint64_t> index;
    } cases[] = {{"p0", 0},
                 {"p17", 17},
                 {"p+3", 3},
                 {"p", std::nullopt},
                 {"p+", std::nullopt},
                 {"w", std::nullopt},
                 {"p-1", std::nullopt},
                 {"p18446744073709551615", UINT64_MAX},
                 {"p18446744073709551616", std::nullopt},
                 {"p1x", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(saved_path_index_of_row(c.id), c.index) << c.id;
}

TEST(PathRows, NewSaveRenameSelect) {
    Rig r;
    // The gap in the numbering is deliberate. The new path gets the free name "Path 2", yet it is
    // appended at index 2 and does not go between the other two; it also becomes the selected
    // path.
    Editor::Tab& tab = r.picture(100, 100, named({"Path 1", "Path 3"}));
    r.add_path();
    ASSERT_EQ(r.extra().paths.size(), 3u);
    EXPECT_EQ(r.extra().paths[2].name, "Path 2");
    EXPECT_EQ(r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_path, 2u);
    EXPECT_EQ(tab.steps.back().label, "New path");

    // Saving without a work path refuses; with one, it moves into a new saved path.
    r.save_path();
    EXPECT_EQ(r.toasts.shown.back().text, "There is nothing to change here.");
    EXPECT_TRUE(r.toasts.shown.back().sticky);
    // The path just added is still selected and an edit would go into it. With no saved path
    // chosen, the commit below writes the work path, which is what the save then moves.
    r.editor->selection_paths().choose_path(std::nullopt);
    // The move is given no coordinates, so its point is value-initialised to 0,0. That is where
    // the "M0,0" in the saved text comes from.
    ASSERT_TRUE(r.editor->selection_paths().commit_path_edit(
        "x", {{Kind::move, {}}, {Kind::line, {raster::PointF{4, 4}}}}));
    r.save_path();
    EXPECT_FALSE(r.extra().work_path);
    ASSERT_EQ(r.extra().paths.size(), 4u);
    // Names 1 to 3 are taken by now, so the moved path becomes "Path 4", again appended and
    // selected.
    EXPECT_EQ(r.extra().paths[3].name, "Path 4");
    EXPECT_EQ(r.extra().paths[3].svg, "M0,0 L4,4");
    EXPECT_EQ(r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_path, 3u);

    // Names keep their first 200 code points; the work path's row has none to change.
    std::string long_name;
    for (int i = 0; i < 250; ++i) long_name += "é";
    rename_path(*r.editor, "p0", long_name);
    // "é" takes two bytes in UTF-8, so 200 code points are 400 bytes. A cut counted in bytes would
    // keep just 100 letters here.
    EXPECT_EQ(r.extra().paths[0].name, long_name.substr(0, 400));
    EXPECT_EQ(tab.steps.back().label, "Rename path");
    // Taken before the two renames that must do nothing: the work path's row, and row 9 when there
    // are four saved paths. Neither may leave a step to undo.
    const std::size_t steps = r.steps();
    rename_path(*r.editor, "work", "x");
    EXPECT_EQ(r.steps(), steps);
    rename_path(*r.editor, "p9", "x");
    EXPECT_EQ(r.steps(), steps);

    std::vector<Change> heard;
    const ChangeSignal::Token token =
        r.editor->changes().subscribe([&](const Change& c) { heard.push_back(c); });
    const struct {
        const char* row;
        std::optional<std::size_t> chosen;
    } rows[] = {{"p3", 3}, {"work", std::nullopt}, {"p+12", 12}, {"p", std::nullopt}, {"p1", 1}};
    // The index is taken from the row id as it stands, so "p+12" selects 12 although the picture
    // holds four paths. Ids that carry no index, "work" and "p", clear the choice.
    for (const auto& row : rows) {
        // Two anchors are put back before each row, so the check that they are empty shows that
        // this very selection dropped them and not an earlier one.
        CanvasToolsTesting::held(r.editor->canvas_tools()).selected_anchors.resize(2);
        select_path_row(r.editor->selection_paths(), row.row);
        EXPECT_EQ(r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_path,
                  row.chosen)
            << row.row;
        EXPECT_TRUE(r.editor->selection_paths().path_tools().held().selected_anchors.empty())
            << row.row;
    }
    // Comparing the whole list also fixes the number of signals: five rows give five changes,
    // including the rows that clear the choice. Each change carries both the overlay and the
    // layers flag.
    EXPECT_EQ(heard, std::vector<Change>(
                         5, Change{ChangeKind::overlay | ChangeKind::layers, std::nullopt}));
}

TEST(PathRows, FiveHundredPathsAndForeignRecords) {
    records::DocExtra full;
    // Fills the list to 500 names. The next path is refused with a toast, and the tab keeps the
    // single step it was opened with.
    for (int i = 0; i < 500; ++i) full.paths.push_back({"Path " + std::to_string(i + 1), ""});
    Rig r;
    r.picture(10, 10, full);
    r.add_path();
    EXPECT_EQ(r.steps(), 1u);
    EXPECT_EQ(r.toasts.shown.back().text, "That is too large.");

    // An unreadable record is kept: the new path is refused rather than written over it.
    Rig f;
    Editor::Tab& tab = f.picture(10, 10);
    // The three 0xFF bytes are added to a clone that is then committed, which makes step 2. The
    // count must still be 2 after the New button, so the refusal added nothing to the history.
    raster::Document d = tab.document().shallow_clone();
    d.kept_resources.push_back(
        {records::kDocExtraResource, std::make_shared<const std::vector<std::uint8_t>>(3, 0xFF)});
    f.editor->commit_document("seed", std::move(d), {}, std::nullopt);
    f.add_path();
    EXPECT_EQ(f.steps(), 2u);
    EXPECT_EQ(f.toasts.shown.back().text, "There is nothing to change here.");
}

// The loops a selection traces to, as the points of each closed subpath.
std::vector<std::vector<raster::PointF>> loops_of(const std::vector<raster::PathElement>& p) {
    // A move opens a new loop and each line adds its end point; closes and curves add no point.
    // The path must begin with a move, because a line before it would call back() on an empty
    // vector. The sizes the tests compare are therefore numbers of corners.
    std::vector<std::vector<raster::PointF>> out;
    for (const auto& e : p) {
        if (e.kind == Kind::move) out.emplace_back();
        if (e.kind == Kind::move || e.kind == Kind::line) out.back().push_back(e.pts[0]);
    }
    return out;
}

// Twice the signed area: positive for clockwise on screen (y down).
double winding(const std::vector<raster::PointF>& pts) {
    // The shoelace sum. For the square (10,20), (12,20), (12,22), (10,22) the terms are -40, 24,
    // 44 and -20, together 8, which is twice the area of 4. The same corners in reverse order give
    // -8. An empty loop gives 0.
    double a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        // The remainder joins the last point to the first, so a loop need not repeat its starting
        // point.
        const auto& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

TEST(PathFromSelection, Traces) {
    const raster::Rect pic{0, 0, 400, 400};
    // One pixel: nothing left after simplifying.
    auto one = trace_selection(ops_test::selection_with({5, 5, 6, 6}, 1.0f), pic);
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(), TraceFailure::nothing_left);
    // Faint everywhere: no cell reaches 0.5.
    auto faint = trace_selection(ops_test::selection_with({5, 5, 50, 50}, 0.4f), pic);
    ASSERT_FALSE(faint);
    // 2 x 2: its four pixel corners.
    auto sq = trace_selection(ops_test::selection_with({10, 20, 12, 22}, 1.0f), pic);
    ASSERT_TRUE(sq);
    auto loops = loops_of(sq->path);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 4u);
    // The rectangle's right and bottom edges are exclusive, so a selection of pixels 10 and 11 has
    // its outline at 10 and 12. The trace follows pixel edges, not pixel centres.
    for (const auto& p : loops[0]) {
        EXPECT_TRUE(p.x == 10 || p.x == 12);
        EXPECT_TRUE(p.y == 20 || p.y == 22);
    }
    EXPECT_GT(winding(loops[0]), 0);
    // A hole: two loops, the outer clockwise, the hole anticlockwise.
    raster::TiledImage ring = ops_test::selection_with({50, 50, 150, 150}, 1.0f);
    // Clears pixels 80 to 119 both ways, well inside the filled square from 50 to 150, so the hole
    // touches no outer edge.
    ring.write_buffer(80, 80, raster::FloatBuffer::filled(40, 40, 1, 0.0f));
    auto holed = trace_selection(ring, pic);
    ASSERT_TRUE(holed);
    loops = loops_of(holed->path);
    ASSERT_EQ(loops.size(), 2u);
    const double w0 = winding(loops[0]), w1 = winding(loops[1]);
    // In doubled areas the outer loop is 20000 and the hole 3200, so the absolute values add up to
    // 23200. Taking the larger and the smaller value keeps the checks independent of which loop is
    // traced first.
    EXPECT_EQ(std::abs(w0) + std::abs(w1), 2 * (100.0 * 100 + 40 * 40));
    EXPECT_GT(std::max(w0, w1), 0);
    EXPECT_LT(std::min(w0, w1), 0);
    EXPECT_EQ(std::max(w0, w1), 2 * 100.0 * 100);
    // A diagonal staircase becomes straight lines between the corners that stay.
    raster::TiledImage tri = raster::TiledImage::new_selection(ops_test::pool());
    raster::FloatBuffer b = raster::FloatBuffer::filled(60, 60, 1, 0);
    // Row y has its pixels 0 to y set, so the right edge moves one pixel per row. Followed
    // exactly, this outline has 122 corners; simplified it may keep at most four.
    for (std::size_t y = 0; y < 60; ++y)
        for (std::size_t x = 0; x <= y; ++x) b.data[y * 60 + x] = 1;
    tri.write_buffer(0, 0, b);
    auto stair = trace_selection(tri, pic);
    ASSERT_TRUE(stair);
    EXPECT_LE(loops_of(stair->path)[0].size(), 4u);
}

// Areas touching only at a corner are loops of their own: each loop goes round one area
// (the brute-force oracle: the area it encloses equals that of one square, clockwise).
TEST(PathFromSelection, CornerTouchingAreasAreSeparateLoops) {
    const raster::Rect pic{0, 0, 400, 400};
    struct Case {
        const char* what;
        int squares;  // a diagonal line of this many 4 x 4 squares, or a checkerboard
        bool checkerboard;
    } cases[] = {{"two squares touching at a corner", 2, false},
                 {"a diagonal of five", 5, false},
                 {"a 6 x 6 checkerboard", 6, true}};
    for (const Case& c : cases) {
        raster::TiledImage sel = raster::TiledImage::new_selection(ops_test::pool());
        raster::FloatBuffer b = raster::FloatBuffer::filled(100, 100, 1, 0);
        int expected = 0;
        for (int j = 0; j < c.squares; ++j)
            for (int i = 0; i < c.squares; ++i) {
                // A checkerboard keeps the squares where i + j is even, and a diagonal those where
                // i equals j. That gives 18, 2 and 5 squares for the three cases, counted here and
                // not written into the table.
                if (c.checkerboard ? (i + j) % 2 != 0 : i != j) continue;
                ++expected;
                // Square (i, j) starts at pixel (10 + 4i, 10 + 4j), and a row of the buffer is 100
                // samples long. Neighbouring kept squares then share exactly one corner point and
                // no edge.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        b.data[std::size_t((10 + j * 4 + y) * 100 + 10 + i * 4 + x)] = 1;
            }
        sel.write_buffer(0, 0, b);
        auto t = trace_selection(sel, pic);
        ASSERT_TRUE(t) << c.what;
        const auto loops = loops_of(t->path);
        ASSERT_EQ(loops.size(), std::size_t(expected)) << c.what;
        for (const auto& l : loops) {
            EXPECT_EQ(l.size(), 4u) << c.what;
            // Each square of 16 pixels gives 32. Two squares joined through their shared corner
            // would give one loop of 64, and a loop traced the other way round would be negative.
            EXPECT_EQ(winding(l), 2 * 16.0) << c.what;
        }
    }
}

TEST(PathFromSelection, BigAndEverything) {
    // 8000 x 8000 is traced on a coarser grid: four pixels a cell.
    auto big =
        trace_selection(ops_test::selection_with({0, 0, 8000, 8000}, 1.0f), {0, 0, 8000, 8000});
    ASSERT_TRUE(big);
    // At four pixels a cell the grid is 2000 cells on a side.
    EXPECT_EQ(big->scale, 4u);
    // Everything selected without a stored tile traces the picture's rectangle.
    auto all = trace_selection(raster::TiledImage::new_mask_filled(ops_test::pool(), 1.0f),
                               {0, 0, 300, 200});
    ASSERT_TRUE(all);
    const auto loops = loops_of(all->path);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(std::abs(winding(loops[0])), 2 * 300.0 * 200);
}

TEST(PathFromSelection, StoresTheWorkPath) {
    // The picture starts with a saved path that is chosen below and with a work path. This shows
    // that a trace replaces the work path and leaves the chosen saved path alone.
    records::DocExtra extra = named({"Path 1"});
    extra.work_path = "M1,1 L2,2";
    Rig r;
    Editor::Tab& tab = r.picture(100, 100, extra);
    r.editor->selection_paths().choose_path(0);
    path_from_selection(r.editor->selection_paths());  // no selection: nothing at all
    EXPECT_EQ(r.steps(), 1u);
    EXPECT_TRUE(r.toasts.shown.empty());
    // A selection of one pixel simplifies to nothing. The failure shows as a passing toast, not a
    // sticky one, and the old work path stays without a new step.
    tab.selection = ops_test::selection_with({3, 3, 4, 4}, 1.0f);
    path_from_selection(r.editor->selection_paths());
    EXPECT_EQ(r.steps(), 1u);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_EQ(r.toasts.shown[0].text, "No path could be made from this selection.");
    EXPECT_FALSE(r.toasts.shown[0].sticky);
    tab.selection = ops_test::selection_with({10, 10, 30, 40}, 1.0f);
    path_from_selection(r.editor->selection_paths());
    EXPECT_EQ(r.steps(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Path from selection");
    // The choice of the saved path is dropped, so that the freshly traced work path is the current
    // one.
    EXPECT_FALSE(r.editor->selection_paths().channels_paths_choices().of(tab.id).selected_path);
    const auto path = raster::parse_svg_path(*r.extra().work_path);
    ASSERT_TRUE(path);
    EXPECT_EQ(loops_of(*path)[0].size(), 4u);
    EXPECT_EQ(r.extra().paths[0].name, "Path 1");
}

// Saved paths and the work path travel in the picture's file: written as PSD and read back,
// every path is the same.
TEST(PathFromSelection, PathsSurviveAPsdSaveAndReopen) {
    Rig r;
    Editor::Tab& tab = r.picture(64, 48);
    tab.selection = ops_test::selection_with({10, 10, 30, 40}, 1.0f);
    path_from_selection(r.editor->selection_paths());
    // The order matters. The trace fills the work path first; then the new saved path becomes the
    // selected one, so the edit below goes into it. The file therefore carries both kinds of path.
    r.add_path();
    ASSERT_TRUE(r.editor->selection_paths().commit_path_edit(
        "x",
        {{Kind::move, {raster::PointF{1.5, 2.25}}},
         {Kind::cubic, {raster::PointF{10, 0}, raster::PointF{20, 30.125}, raster::PointF{40, 8}}},
         {Kind::close, {}}}));
    rename_path(*r.editor, "p0", "Ränder");
    const raster::Document& doc = r.editor->current_tab()->document();
    psd::PsdMemorySink sink;
    ASSERT_TRUE(psd::write_psd_document(doc, sink, {}).ok());
    const std::vector<std::uint8_t> bytes = sink.take();
    auto back = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), ops_test::pool());
    ASSERT_TRUE(back.ok());
    const records::DocExtra before = records::doc_extra(doc), after = records::doc_extra(*back);
    EXPECT_EQ(after.paths, before.paths);
    EXPECT_EQ(after.work_path, before.work_path);
    ASSERT_EQ(after.paths.size(), 1u);
    EXPECT_EQ(after.paths[0].name, "Ränder");
    // Compares the paths themselves as well as the stored records: the work path when saved is
    // false, and the first saved path when it is true.
    for (const bool saved : {false, true})
        EXPECT_EQ(document_path_by_index(*back, saved, 0), document_path_by_index(doc, saved, 0));
}

// "Draw a path" takes the tool road: what the tool left behind goes with it, as with any other
// tool choice, and the canvas takes the keys.
TEST(PathControls, DrawAPathLeavesNoCropFrameOrCornersBehind) {
    Rig r;
    r.picture();
    r.editor->canvas_tools().select_tool(Tool::crop);
    ASSERT_TRUE(r.editor->canvas_tools_part().crop_box);
    // Leaves half a polygon behind beside the crop frame. The focus request is then taken, so the
    // pending flag found at the end must have been raised by draw_a_path and not by choosing the
    // crop tool.
    CanvasToolsTesting::held(r.editor->canvas_tools()).polygon_points = {{1, 1}, {5, 1}};
    (void)r.editor->canvas_tools().take_focus_request();
    draw_a_path(r.editor->selection_paths());
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::pen);
    EXPECT_FALSE(r.editor->canvas_tools_part().crop_box);
    EXPECT_TRUE(r.editor->canvas_tools_part().polygon_points.empty());
    EXPECT_TRUE(r.editor->canvas_tools_part().focus_canvas_pending);
    // Choosing a tool is not an edit of the picture, so no step is added.
    EXPECT_EQ(r.steps(), 1u);
}

TEST(PathControls, SelectionAndShapeFromTheCurrentPath) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // Without any path the controls do nothing; an unknown id is not a path control.
    for (const char* id : {"path-select", "path-shape", "path-fill"})
        EXPECT_TRUE(run_path_control(r.editor->selection_paths(), id));
    EXPECT_EQ(r.steps(), 1u);
    EXPECT_FALSE(run_path_control(r.editor->selection_paths(), "path-nothing"));

    records::DocExtra extra;
    // A rectangle from x 10 to 60 and y 20 to 50. The pixels and the bounds checked below are
    // picked against these edges.
    extra.work_path = "M10,20 L60,20 L60,50 L10,50 Z";
    raster::Document d = tab.document().shallow_clone();
    ASSERT_TRUE(records::store_doc_extra(d, extra));
    r.editor->commit_document("paths", std::move(d), {tab.active_layer, std::nullopt},
                              std::nullopt);
    // Remembered so that the shape can be shown to land on a layer of its own. The commit above
    // passes the active layer on, and the optional must hold a value here.
    const std::uint32_t below = *tab.active_layer;

    CanvasToolsTesting::tool_settings(*r.editor).selection_mode = 0;
    ASSERT_TRUE(run_path_control(r.editor->selection_paths(), "paths-select"));
    EXPECT_EQ(tab.steps.back().label, "Select");
    ASSERT_TRUE(tab.selection);
    // The point 30,30 is inside the path, 5,30 lies left of its edge at 10, and 30,55 lies below
    // its edge at 50.
    EXPECT_EQ(ops_test::pixel(*tab.selection, 30, 30)[0], 1.0f);
    EXPECT_EQ(ops_test::pixel(*tab.selection, 5, 30)[0], 0.0f);
    EXPECT_EQ(ops_test::pixel(*tab.selection, 30, 55)[0], 0.0f);

    CanvasToolsTesting::tool_settings(*r.editor).shape_fill = true;
    CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0, 0, 1});
    ASSERT_TRUE(run_path_control(r.editor->selection_paths(), "path-shape"));
    EXPECT_EQ(tab.steps.back().label, "Shape");
    const raster::Layer& top = tab.document().layers.back();
    EXPECT_EQ(tab.active_layer, top.id);
    EXPECT_NE(top.id, below);
    EXPECT_TRUE(tab.selection);  // the selection stays
    const auto spec = records::read_layer_extra(top.kept_blocks);
    ASSERT_TRUE(spec && spec->shape);
    // The shape's box is derived from the path: its corners are the smallest and largest
    // coordinates of the four points.
    EXPECT_EQ((std::array{spec->shape->x0, spec->shape->y0, spec->shape->x1, spec->shape->y1}),
              (std::array{10.0, 20.0, 60.0, 50.0}));
    ASSERT_TRUE(spec->shape->path);
    // Both texts are parsed before they are compared, so the shape may write the same path with
    // different spacing or number formatting.
    EXPECT_EQ(raster::parse_svg_path(*spec->shape->path), raster::parse_svg_path(*extra.work_path));
    // With the main colour set to pure blue, the third channel and the alpha are full inside the
    // path. The point 70,30 is past the right edge at 60 and stays transparent.
    const auto blue = ops_test::pixel(*top.content_image(), 30, 30);
    EXPECT_EQ(blue[2], 1.0f);
    EXPECT_EQ(blue[3], 1.0f);
    EXPECT_EQ(ops_test::pixel(*top.content_image(), 70, 30)[3], 0.0f);

    // No saved path is stored or chosen here, so the work path is the one that gets deleted.
    ASSERT_TRUE(run_path_control(r.editor->selection_paths(), "path-clear"));
    EXPECT_EQ(tab.steps.back().label, "Delete path");
    EXPECT_FALSE(r.extra().work_path);
}

}  // namespace
}  // namespace path_handlers_test
}  // namespace corvel_app::editor::handlers
