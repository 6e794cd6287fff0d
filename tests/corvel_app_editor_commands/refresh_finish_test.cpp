// When a picture settled at the level shown gets its full-size tiles: right after the canvas
// says it painted that picture whole, or once the longest wait is over for a canvas that never
// paints, and never for a picture a newer one replaced.
#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "support/manual_executor.h"

namespace corvel_app::editor {
namespace refresh_finish_test {
namespace {

using std::chrono::milliseconds;

// A 1024 x 768 photo of noise shown whole at a quarter, on a canvas whose pool runs its jobs when
// the test says, in an editor whose timers wait for the test's clock.
struct Settling {
    tasks::ManualExecutor executor;
    std::shared_ptr<Editor> editor;
    canvas::view::TileCanvas canvas;
    std::vector<std::function<void()>> posted;
    std::uint64_t ms = 0;

    Settling() {
        EditorServices s;
        s.executor = &executor;
        editor = Editor::create(s);
        editor->canvas_refresh().attach_canvas(canvas);
        canvas.use_pool([this](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
        canvas.maker = std::make_shared<canvas::view::BufferImageMaker>();
        *canvas.bounds = canvas::view::CanvasBounds{0, 0, 400, 300};
        canvas.view.view_width = 400;
        canvas.view.view_height = 300;
        canvas.view.transform = {0, 0, 0.25, 0};
        editor->add_document_tab(ops_test::noisy_photo(1024, 768), std::string("a"), std::nullopt);
        editor->refresh_canvas(std::nullopt);
        EXPECT_TRUE(until_complete());
    }
    ~Settling() { editor->canvas_refresh().detach_canvas(canvas); }

    void frame() {
        ++ms;
        canvas.prepare_frame(1,
                             canvas::view::MonoTime{ms / 1000, std::uint32_t(ms % 1000) * 1000000});
    }
    void run_posted() {
        std::vector<std::function<void()>> jobs = std::move(posted);
        posted.clear();
        for (auto& j : jobs) j();
    }
    bool until_complete() {
        for (int i = 0; i < 40; ++i) {
            frame();
            if (canvas.last_frame_complete()) return true;
            run_posted();
        }
        return false;
    }
    // View tiles composited at full size so far.
    std::uint64_t composited() const {
        return editor->canvas_show().view_caches.begin()->second->tiles_rendered();
    }
    // A step of the layer's opacity, over the pixels shown before.
    std::shared_ptr<const CanvasSource> opacity(float to) {
        Editor::Tab& tab = editor->tabs[0];
        raster::Document d = tab.document().shallow_clone();
        d.layers[0].opacity = to;
        tab.push_step("opacity", std::move(d), {tab.active_layer, tab.selection},
                      {tab.active_layer, tab.selection});
        tab.note_change(std::nullopt, {});
        editor->refresh_canvas(std::nullopt);
        // The workers make the reductions its first look needs, as a quiet machine would
        // before the next frame.
        while (!executor.back.empty()) executor.run_background();
        return shown();
    }
    const std::shared_ptr<const CanvasSource>& shown() const {
        return editor->canvas_show().last_source;
    }
    bool settles() const { return shown() && shown()->settles_at_shown_level(); }
    // The full-size tiles of the picture at `opacity` are what the canvas is given now.
    bool finishing(float opacity) const {
        return shown() && !settles() && canvas.source == shown() &&
               shown()->document().layers[0].opacity == opacity;
    }
};

TEST(CanvasRefreshFinish, TheFullSizeTilesAreAskedForRightAfterTheFrameThatShowsThePictureWhole) {
    Settling f;
    const std::shared_ptr<const CanvasSource> settled = f.opacity(0.5f);
    ASSERT_TRUE(f.settles());
    // Told of a frame before this picture, the editor waits on.
    f.editor->canvas_refresh().canvas_shown_whole(settled->generation() - 1);
    EXPECT_TRUE(f.settles()) << "an older picture shown whole";

    const std::uint64_t composited = f.composited();
    f.frame();
    ASSERT_TRUE(f.canvas.last_frame_complete()) << "whole in its first frame";
    ASSERT_EQ(f.canvas.last_frame_generation(), settled->generation());
    // The tiles around the view and the coarser level it asks for meanwhile are its own.
    f.run_posted();
    f.frame();
    EXPECT_EQ(f.composited(), composited) << "nothing composited at full size before";
    EXPECT_TRUE(f.settles()) << "nothing before the canvas says so";

    f.editor->canvas_refresh().canvas_shown_whole(f.canvas.last_frame_generation());
    EXPECT_TRUE(f.finishing(0.5f));
    EXPECT_GT(f.shown()->generation(), settled->generation());
    f.frame();
    f.run_posted();
    EXPECT_GT(f.composited(), composited) << "the next frame asks for the full-size tiles";

    // Neither a second word of the same frame nor the timer hands them over again.
    const std::shared_ptr<const CanvasSource> full = f.shown();
    f.editor->canvas_refresh().canvas_shown_whole(settled->generation());
    f.executor.advance(f.editor->canvas_show().roads.longest_settled_wait);
    EXPECT_EQ(f.shown(), full);
    ASSERT_TRUE(f.until_complete());
}

TEST(CanvasRefreshFinish, ACanvasThatNeverPaintsGetsTheFullSizeTilesAfterTheLongestWait) {
    Settling f;
    const milliseconds wait = f.editor->canvas_show().roads.longest_settled_wait;
    ASSERT_EQ(wait, milliseconds(300));
    const std::uint64_t frames = f.canvas.frames_prepared();
    const std::size_t timers = f.executor.timers.size();
    f.opacity(0.4f);
    ASSERT_TRUE(f.settles());
    EXPECT_EQ(f.executor.timers.size(), timers + 1) << "one timer";
    f.executor.advance(wait - milliseconds(1));
    EXPECT_TRUE(f.settles()) << "no sooner than the wait";
    f.executor.advance(milliseconds(1));
    EXPECT_TRUE(f.finishing(0.4f));
    EXPECT_EQ(f.canvas.frames_prepared(), frames);
}

// The wait outlives nothing: ending after the editor is gone, it asks nothing of it.
TEST(CanvasRefreshFinish, AWaitEndingAfterTheEditorIsGoneDoesNothing) {
    Settling f;
    f.opacity(0.4f);
    ASSERT_TRUE(f.settles());
    ASSERT_FALSE(f.executor.timers.empty());
    f.editor->canvas_refresh().detach_canvas(f.canvas);
    const std::weak_ptr<Editor> gone = f.editor;
    f.editor.reset();
    ASSERT_TRUE(gone.expired());
    const std::uint64_t frames = f.canvas.frames_prepared();
    f.executor.advance(milliseconds(300));
    EXPECT_EQ(f.canvas.frames_prepared(), frames);
    f.editor = Editor::create({});  // for the fixture's own end
}

// Each refresh's wait and word concern its own picture: a newer picture before the old one was
// shown whole leaves the old one unfinished, and is itself finished by its own frame.
TEST(CanvasRefreshFinish, ANewPictureBeforeTheFrameIsWholeCancelsTheOldFinish) {
    Settling f;
    const std::shared_ptr<const CanvasSource> first = f.opacity(0.3f);
    ASSERT_TRUE(f.settles());
    f.executor.advance(milliseconds(100));
    const std::shared_ptr<const CanvasSource> second = f.opacity(0.6f);
    ASSERT_TRUE(f.settles());
    ASSERT_NE(first, second);

    f.editor->canvas_refresh().canvas_shown_whole(first->generation());
    EXPECT_EQ(f.shown(), second) << "the old picture's word";
    f.executor.advance(milliseconds(200));
    EXPECT_EQ(f.shown(), second) << "the old picture's wait";
    EXPECT_EQ(f.canvas.source, second);

    f.frame();
    ASSERT_TRUE(f.canvas.last_frame_complete());
    f.editor->canvas_refresh().canvas_shown_whole(f.canvas.last_frame_generation());
    EXPECT_TRUE(f.finishing(0.6f));
    const std::shared_ptr<const CanvasSource> full = f.shown();
    f.executor.advance(milliseconds(200));
    EXPECT_EQ(f.shown(), full) << "its own wait is over and does nothing";
    ASSERT_TRUE(f.until_complete());
}

// The baselines' roads are settings of one editor: another in the same process keeps its own.
TEST(CanvasRefreshFinish, TheBaselineRoadsOfOneEditorLeaveAnothersAlone) {
    Settling baseline, other;
    ShowRoads roads;
    roads.settle_at_shown_level = false;
    roads.strokes_first = false;
    baseline.editor->canvas_refresh().set_roads(roads);
    baseline.opacity(0.5f);
    EXPECT_FALSE(baseline.settles());
    other.opacity(0.5f);
    EXPECT_TRUE(other.settles());
    EXPECT_TRUE(other.editor->canvas_show().roads.strokes_first);
}

}  // namespace
}  // namespace refresh_finish_test
}  // namespace corvel_app::editor
