// The tool options bar's buttons in the program: liquify's Apply, Cancel and Start over reach the
// open liquify, the path buttons make a selection, a fill or an outline of the current path, and
// the bar reads and writes the open liquify's brush.
#include "corvel_app/editor/handlers/tool_bar_operations.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor::handlers {
namespace tool_bar_operations_test {
namespace {

using Kind = raster::PathElement::Kind;

using test_support::NullCanvas;

// An editor with one open document and a canvas that is handed over when the editor is created.
// The canvas is declared first because the editor keeps using the pointer to it.
struct Rig {
    NullCanvas canvas;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.canvas = &canvas;
        return Editor::create(s);
    }();
    Editor::Tab& tab() { return *editor->current_tab(); }
    // Gathers the three parts of the editor that a bar action works on. It is built anew for each
    // call, so it reflects the editor's state at that moment.
    ToolBarParts bar() {
        return {editor->canvas_tools(), editor->selection_paths(), editor->changes()};
    }
    // The active layer is a pixel layer with no content, which gives the fill and liquify
    // something to work on.
    Rig() {
        raster::Document d = ops_test::document(40, 40);
        const std::uint32_t id = ops_test::add_pixel_layer(
            d, raster::TiledImage::new_layer_image(ops_test::pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->set_active_layer(id);
    }
    // The square (10, 10)-(30, 30) as the work path.
    void square_path() {
        // Four corners and a close make the outline whole. ASSERT_TRUE returns from this helper
        // alone, so after a failure here the calling test still runs on.
        ASSERT_TRUE(editor->selection_paths().commit_path_edit(
            "path", {{Kind::move, {raster::PointF{10, 10}}},
                     {Kind::line, {raster::PointF{30, 10}}},
                     {Kind::line, {raster::PointF{30, 30}}},
                     {Kind::line, {raster::PointF{10, 30}}},
                     {Kind::close, {}}}));
    }
};

TEST(ToolBarActions, PathButtonsActOnTheCurrentPathOnly) {
    Rig r;
    const tasks::ToolOperations ops = program_tool_operations();
    EXPECT_FALSE(ops.has_path(r.editor->canvas_tools()));
    const std::size_t before = r.tab().steps.size();
    // The four path buttons and an id that does not exist are all tried without a path; each must
    // return without adding a step.
    for (const char* id : {"path-select", "path-fill", "path-stroke", "path-shape", "nonsense"})
        run_tool_bar_action(r.bar(), id);
    EXPECT_EQ(r.tab().steps.size(), before) << "without a path nothing happens";

    r.square_path();
    EXPECT_TRUE(ops.has_path(r.editor->canvas_tools()));
    run_tool_bar_action(r.bar(), "path-select");
    // Stops the test here if there is no selection, because the reads below dereference it.
    ASSERT_TRUE(r.tab().selection);
    EXPECT_EQ(r.tab().steps.back().label, "Select");
    // Inside the square selected, outside not.
    raster::FloatBuffer px = raster::FloatBuffer::filled(1, 1, 1, 0.0f);
    // The right and bottom edges are exclusive, so this rectangle is the single pixel at (20, 20)
    // and fits the 1 x 1 buffer.
    raster::read_tiles_into_buffer(px, *r.tab().selection, {20, 20, 21, 21});
    EXPECT_GT(px.data[0], 0.99f);
    // The buffer still holds the value near 1 from the first read, so a result near 0 also shows
    // that unselected areas are written and not skipped.
    raster::read_tiles_into_buffer(px, *r.tab().selection, {5, 5, 6, 6});
    EXPECT_LT(px.data[0], 0.01f);

    // The path is still there after it was made into a selection, so the next button can use it.
    run_tool_bar_action(r.bar(), "path-fill");
    EXPECT_EQ(r.tab().steps.back().label, "Fill path");
}

TEST(ToolBarActions, LiquifyButtonsAndBrushReachTheOpenLiquify) {
    Rig r;
    const tasks::ToolOperations ops = program_tool_operations();
    EXPECT_FALSE(ops.liquify(r.editor->canvas_tools())) << "closed";
    ASSERT_TRUE(r.editor->canvas_tools().begin_liquify());
    // The brush is written and read through the same operations the bar uses, and compared as a
    // whole, so a field lost on the way would show.
    ops.set_liquify(r.editor->canvas_tools(), tasks::LiquifyBrush{2, 250, 30});
    EXPECT_EQ(ops.liquify(r.editor->canvas_tools()), (tasks::LiquifyBrush{2, 250, 30}));
    run_tool_bar_action(r.bar(), "liquify-reset");
    EXPECT_TRUE(r.editor->canvas_tools_part().liquify) << "start over keeps liquify open";
    run_tool_bar_action(r.bar(), "liquify-cancel");
    // Checked twice, on the editor's own state and through the bar's operations, since the bar
    // must stop offering a brush once liquify is closed.
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    EXPECT_FALSE(ops.liquify(r.editor->canvas_tools()));
}

// The picture shown again and the options bar's buttons are one change.
TEST(ToolBarActions, EachLiquifyButtonIsHeardOnceWithTheToolsOptions) {
    for (const char* id : {"liquify-reset", "liquify-cancel", "liquify-apply"}) {
        // Cancel closes liquify, so each button starts from a new editor with liquify opened
        // again.
        Rig r;
        ASSERT_TRUE(r.editor->canvas_tools().begin_liquify());
        std::vector<Change> heard;
        // Subscribed after liquify was opened, so the changes that opening causes are not counted.
        const ChangeSignal::Token token =
            r.editor->changes().subscribe([&](const Change& c) { heard.push_back(c); });
        run_tool_bar_action(r.bar(), id);
        // Two separate notifications would make listeners update twice for one press. The size is
        // asserted because heard[0] is read next.
        ASSERT_EQ(heard.size(), 1u) << id;
        EXPECT_TRUE(heard[0].kinds.has(ChangeKind::tool)) << id;
        EXPECT_TRUE(heard[0].kinds.has(ChangeKind::picture)) << id;
    }
}

}  // namespace
}  // namespace tool_bar_operations_test
}  // namespace corvel_app::editor::handlers
