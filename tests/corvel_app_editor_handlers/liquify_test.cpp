// Liquify through the canvas handlers: the dab formulas on the mesh, the one-at-a-time live
// render on a manual executor, and the apply and cancel ends.
#include "corvel_app/editor/liquify.h"
#include "canvas_rig.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "support/canvas_tools_testing.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::test {
namespace liquify_test {
namespace {

// Adds a known picture and a view of the mesh to the executor rig. The helpers that read the mesh
// dereference the liquify state, so they may be called only between begin_liquify() and the apply
// or cancel that ends it.
struct LiquifyRig : ExecutorRig {
    // A picture with a vertical black bar at x 40..60 on white.
    void striped(std::uint32_t w = 120, std::uint32_t h = 60) {
        Editor::Tab& t = white(w, h);
        raster::Document d = t.document().shallow_clone();
        raster::FloatBuffer bar = raster::FloatBuffer::filled(20, h, 4, 0);
        // The buffer starts as zeros in all four channels, which is transparent. Setting each
        // fourth value, 3, 7, 11 and so on, makes the black opaque.
        for (std::size_t i = 3; i < bar.data.size(); i += 4) bar.data[i] = 1;
        d.layers[0].content_image()->write_buffer(40, 0, bar);
        // Replaces the document inside the first step instead of committing a new one, so the
        // history still counts one step when liquify begins.
        t.steps[0].document = std::move(d);
        // ASSERT_TRUE needs a function that returns void, and a failure here leaves striped() but
        // not the test that called it.
        ASSERT_TRUE(editor->canvas_tools().begin_liquify());
    }
    // Column first, then row. Nodes lie 6 pixels apart, so node (5, 4) is at (30, 24) in the
    // picture.
    const ops::filters::LiquifyMesh::Node& node(std::uint64_t i, std::uint64_t j) {
        return editor->canvas_tools_part().liquify->mesh.at(i, j);
    }
    // Compares with exactly 0, so the slightest move of one node counts.
    bool mesh_still() {
        for (const auto& n : editor->canvas_tools_part().liquify->mesh.nodes)
            if (n.dx != 0 || n.dy != 0) return false;
        return true;
    }
};

TEST(Liquify, DabsFollowTheirModeOnTheMesh) {
    LiquifyRig r;
    r.striped(100, 50);
    // The mesh reaches past the picture's far edges: 18 steps of 6 end at 108 for a width of 100,
    // and 10 steps end at 60 for a height of 50.
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->mesh.cols, 19u);
    EXPECT_EQ(r.editor->canvas_tools_part().liquify->mesh.rows, 11u);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(
        Tool::brush);  // liquify takes the press whatever the tool
    r.press(30, 24);
    EXPECT_TRUE(r.mesh_still());  // a press does not move: the drag is 0
    // Liquify follows the pointer through its own pointer_down, so no canvas gesture begins.
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture);
    // A push of 6 to the right gives a negative dx, because a node stores where its pixels come
    // from: 3 * 0.8281, about 2.484, to the left.
    r.move(36, 24);
    // The node at (30, 24), 6 from the dab at (36, 24) of radius 20, shows what lay w * 6 to
    // its left, with w = 0.5 * (1 - (6 / 20)^2)^2.
    EXPECT_NEAR(r.node(5, 4).dx, -6 * 0.5 * 0.91 * 0.91, 1e-4);
    r.release();
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify->pointer_down);

    struct Case {
        const char* name;
        std::uint8_t mode;
        float strength, brush;
        PicturePoint at;
        bool moves;
    };
    // Modes 1 to 3 act on the press itself and need no drag, so a single press is enough to tell
    // whether they move the mesh.
    const Case cases[] = {
        {"brush 1 between nodes", 0, 100, 1, {3, 3}, false},
        {"strength 0", 2, 0, 40, {30, 24}, false},
        {"pinch", 2, 100, 40, {30, 24}, true},
        {"bloat", 3, 100, 40, {30, 24}, true},
        {"twirl", 1, 100, 40, {30, 24}, true},
    };
    for (const Case& c : cases) {
        LiquifyRig q;
        q.striped(100, 50);
        // Takes the brush before the strength, the reverse of the order in Case. Both are floats,
        // so swapping them would still compile.
        q.editor->canvas_tools().set_liquify_brush(c.mode, c.brush, c.strength);
        q.press(c.at.x, c.at.y);
        EXPECT_EQ(!q.mesh_still(), c.moves) << c.name;
        // Every dab renders its area, even one that moved nothing.
        EXPECT_TRUE(q.editor->canvas_tools_part().liquify->preview_running || c.brush < 2)
            << c.name;
    }
}

TEST(Liquify, RestoreAndTheDisplacementLimit) {
    LiquifyRig r;
    r.striped();
    CanvasToolsTesting::held(r.editor->canvas_tools()).liquify->strength = 150;  // acts as 100
    CanvasToolsTesting::held(r.editor->canvas_tools()).liquify->brush_size = 60;
    r.press(30, 30);
    // Swings between x 130 and 30, so each move after the first pushes by 100 pixels and every
    // other one ends outside the picture, which is 120 wide.
    for (int i = 0; i < 400; ++i) r.move(30 + (i % 2 ? 0 : 100), 30);
    r.release();
    for (const auto& n : r.editor->canvas_tools_part().liquify->mesh.nodes) {
        EXPECT_LE(std::abs(n.dx), 4000);
        EXPECT_LE(std::abs(n.dy), 4000);
    }
    // The node under the brush, at (30, 30), must have moved first, or finding it at 0 after the
    // restore would prove nothing.
    ASSERT_NE(r.node(5, 5).dx, 0);
    // Mode 4 restores. The node at the centre of the dab gets its full weight, so one press brings
    // it back to 0 exactly.
    CanvasToolsTesting::held(r.editor->canvas_tools()).liquify->mode = 4;
    r.press(30, 30);
    EXPECT_EQ(r.node(5, 5).dx, 0);
    EXPECT_EQ(r.node(5, 5).dy, 0);
}

TEST(Liquify, RendersNeverOverlapAndCatchUpWithTheLastDab) {
    LiquifyRig r;
    r.striped();
    r.press(50, 30);
    for (int x = 51; x <= 70; ++x) r.move(x, 30);
    r.release();
    // One render at a time: the drag's dabs wait for the first render to end.
    EXPECT_EQ(r.executor.back.size(), 1u);
    int renders = 0;
    while (!r.executor.back.empty()) {
        EXPECT_EQ(r.executor.back.size(), 1u);
        // The background part computes the render. The foreground part takes in its result and
        // starts the next render if dabs are waiting, so the two must run in this order.
        r.executor.run_background();
        r.executor.run_foreground();
        ++renders;
    }
    // The first render comes from the press; the twenty moves made while it waited share the
    // second.
    EXPECT_EQ(renders, 2);
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify->preview_running);
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify->pending);
    // The preview shows the pushed bar: black now reaches further right.
    const raster::Layer& shown = r.editor->preview_part().document()->layers[0];
    // The bar's last black column was 59, so x 62 was white before the push.
    EXPECT_LT(ops_test::pixel(*shown.content_image(), 62, 30)[0], 0.5f);
    // The preview is not a step: the history stays as it was until Apply.
    EXPECT_EQ(r.tab().steps.size(), 1u);

    // A render that ends after liquify was reset or ended is dropped.
    r.press(50, 30);
    r.move(60, 30);
    r.release();
    // The render for this stroke is still queued here. Draining afterwards lets it end late, and
    // its result must not bring the old look back.
    r.editor->canvas_tools().reset_liquify();
    r.executor.drain();
    EXPECT_TRUE(r.mesh_still());
    r.press(50, 30);
    r.move(60, 30);
    cancel_tool(*r.editor);
    r.executor.drain();
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    EXPECT_FALSE(r.editor->preview_part().document());
}

TEST(Liquify, EnterAppliesOneStepOnlyWhenSomethingMoved) {
    LiquifyRig r;
    r.striped();
    // Nothing has been pushed, so finishing ends liquify without adding a step.
    finish_tool(*r.editor);
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    EXPECT_EQ(r.tab().steps.size(), 1u);

    // The finish above ended liquify, so it has to begin again before the drag.
    ASSERT_TRUE(r.editor->canvas_tools().begin_liquify());
    r.drag({{50, 30}, {60, 30}, {70, 30}});
    finish_tool(*r.editor);
    r.executor.drain();
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Liquify");
    // The shown list keeps toasts that have already gone, while on_screen() gives what is left, so
    // the two lines check that the notice came and went.
    EXPECT_EQ(r.toasts.shown.front().text, "Applying Liquify…");
    EXPECT_EQ(r.toasts.on_screen(), "") << "the notice goes with the work";
    EXPECT_LT(r.pixel(62, 30)[0], 0.5f);
    EXPECT_FALSE(r.editor->preview_part().document());
}

// The editor as the app makes it: Apply queues the warp on the step jobs.
struct LiquifyJobRig : LiquifyRig {
    // The members are built in this order because the jobs take the host, and the host takes the
    // editor and clock of the base rig. Its time is the fake clock's.
    std::shared_ptr<tasks::EditorStepHost> host = std::make_shared<tasks::EditorStepHost>(
        editor->step_jobs_handle(), [this] { return clock.now(); });
    tasks::StepJobs jobs{host, executor};
    std::vector<FileNotice> notices;
    LiquifyJobRig() {
        // Set in the constructor's body because the launcher is made from the jobs, which must be
        // built by then. Without it, as in the plain rig, Apply does the warp on the spot.
        editor->canvas_tools().set_liquify_job_launcher(tasks::liquify_job_launcher(jobs));
        editor->files_part().change_file_services([&](FileServices& s) {
            s.notice = [this](FileNotice n) { notices.push_back(std::move(n)); };
        });
    }
};

// The whole layer's pixels after Apply on the road given, from the same picture and strokes.
template <class Rig>
raster::FloatBuffer applied_pixels(Rig& r) {
    r.striped();
    r.drag({{50, 30}, {60, 30}, {70, 30}});
    // The pointer is up here, so this move pushes nothing and only travels between the strokes.
    // The second stroke also runs downwards, so the nodes move on both axes.
    r.move(40, 20);  // a second stroke, so the mesh holds more than one dab's
    r.drag({{80, 10}, {70, 40}});
    finish_tool(*r.editor);
    // Drained before the pixels are read, so that both roads have landed their step.
    r.executor.drain();
    EXPECT_EQ(r.tab().steps.size(), 2u);
    return raster::find_layer_by_id(r.tab().document(), r.layer)
        ->content_image()
        ->read_rect({0, 0, 120, 60});
}

TEST(Liquify, ApplyRunsAsAStepJobAndLandsAsOneStep) {
    LiquifyJobRig r;
    r.striped();
    // Read before the first stroke, to compare with the layer after the undo.
    const raster::FloatBuffer before = raster::find_layer_by_id(r.tab().document(), r.layer)
                                           ->content_image()
                                           ->read_rect({0, 0, 120, 60});
    r.drag({{50, 30}, {60, 30}, {70, 30}});
    // Lets the preview renders end first, so the work found in the background after Apply is the
    // warp's.
    r.executor.drain();
    finish_tool(*r.editor);
    // Apply ends liquify at once and leaves the warp to the background.
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    EXPECT_EQ(r.tab().steps.size(), 1u);
    EXPECT_EQ(r.jobs.pending(r.tab().id), 1u);
    EXPECT_EQ(r.toasts.on_screen(), "Applying Liquify…");
    // Meanwhile the canvas keeps showing the warped look, not the picture without the warp.
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_LT(
        ops_test::pixel(*r.editor->preview_part().document()->layers[0].content_image(), 62, 30)[0],
        0.5f);
    ASSERT_FALSE(r.executor.back.empty());
    r.executor.drain();
    EXPECT_EQ(r.jobs.pending(r.tab().id), 0u);
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Liquify");
    EXPECT_EQ(r.toasts.on_screen(), "");
    EXPECT_LT(r.pixel(62, 30)[0], 0.5f);
    EXPECT_FALSE(r.editor->preview_part().document()) << "the step took the look's place";
    // One undo takes the whole warp back.
    r.editor->undo_redo(true, r.clock.now());
    EXPECT_EQ(raster::find_layer_by_id(r.tab().document(), r.layer)
                  ->content_image()
                  ->read_rect({0, 0, 120, 60}),
              before);
}

TEST(Liquify, TheStepJobsPixelsAreThoseOfTheWarpOnTheSpot) {
    LiquifyRig on_the_spot;
    LiquifyJobRig job;
    // Compared for exact equality, with no tolerance. Each rig has its own editor and executor, so
    // it does not matter which argument is evaluated first.
    EXPECT_EQ(applied_pixels(job), applied_pixels(on_the_spot));
}

TEST(Liquify, AnApplyWhoseTabClosedOrLayerWentTakesNothing) {
    enum class Then { close_tab, layer_gone };
    struct Case {
        const char* name;
        Then then;
        bool refused;
    };
    const Case cases[] = {
        {"the tab closed meanwhile", Then::close_tab, false},
        {"the layer deleted meanwhile", Then::layer_gone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiquifyJobRig r;
        r.striped();
        // Kept now, because after the tab closes there is no tab left to ask for its id.
        const std::uint32_t tab_id = r.tab().id;
        r.drag({{50, 30}, {60, 30}});
        r.executor.drain();
        finish_tool(*r.editor);
        if (c.then == Then::close_tab) {
            r.editor->remove_document_tab(0);
        } else {
            // The layer goes while the warp still waits in the background, so the job finds it
            // missing when it lands.
            raster::Document d = r.tab().document().shallow_clone();
            d.layers.clear();
            r.editor->commit_document("Delete layer", std::move(d), {std::nullopt, std::nullopt},
                                      std::nullopt);
        }
        r.executor.drain();
        EXPECT_EQ(r.jobs.pending(tab_id), 0u);
        EXPECT_EQ(r.toasts.on_screen(), "");
        // A closed tab needs no word, while a layer that went gets one sticky notice. An
        // assertion, because the lines below read the first entry.
        ASSERT_EQ(r.notices.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_TRUE(r.notices[0].sticky);
            EXPECT_FALSE(r.notices[0].text.empty());
            ASSERT_TRUE(r.editor->tab_by_id(tab_id));
            // The deletion is still the last step, so the refused warp added nothing after it.
            EXPECT_EQ(r.editor->tab_by_id(tab_id)->steps.back().label, "Delete layer");
        } else {
            EXPECT_FALSE(r.editor->tab_by_id(tab_id));
        }
    }
}

TEST(Liquify, TheStepJobRefusesALayerThatIsNotPixels) {
    raster::Document d = ops_test::document(60, 60);
    const std::uint32_t group = d.next_layer_id++;
    d.layers.push_back(raster::Layer::make(group, "Group", raster::GroupContent{}));
    auto mesh = std::make_shared<const ops::filters::LiquifyMesh>(
        *ops::filters::LiquifyMesh::create(60, 60));
    // The group exists but holds no pixels, and no layer has id 99. Both get the same refusal.
    for (std::uint32_t id : {group, 99u}) {
        // Run directly, without the jobs or a host, so the refusal seen is the operation's own.
        const tasks::StepOperation op = tasks::liquify_apply_operation(mesh, {0, 0, 60, 60}, id);
        raster::Document copy = d.shallow_clone();
        auto r = (*op)(copy, {});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), ops::EditRefusal::drawn_from_settings);
    }
}

}  // namespace
}  // namespace liquify_test
}  // namespace corvel_app::editor::test
