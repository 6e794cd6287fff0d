// Step jobs committed onto the editor's tabs through the editor's own host: by tab id, the shown
// tab redrawn without its preview, a refusal shown as a sticky notice.
#include <gtest/gtest.h>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::tasks {
namespace step_host_test {
namespace {

using test_support::CountingCanvas;

// Makes the active layer's first pixel half as red, or refuses without an active layer.
StepOperation halve_red() {
    return std::make_shared<const StepFunction>(
        [](raster::Document& d, const StepContext& c) -> ops::EditResult<StepOutcome> {
            if (!c.active_layer) return common::err(EditRefusal::choose_layer_first);
            raster::Layer* l = d.layer_by_id_mut(*c.active_layer);
            auto px = l->content_image()->read_rect({0, 0, 1, 1});
            px.data[0] *= 0.5f;
            l->content_image()->write_buffer(0, 0, px);
            return StepOutcome{std::nullopt, {}, IntRect{0, 0, 1, 1}};
        });
}

struct Fixture {
    CountingCanvas canvas;
    int redraws = 0;
    std::vector<FileNotice> notices;
    std::shared_ptr<Editor> editor;
    ManualExecutor exec;
    std::shared_ptr<EditorStepHost> host;
    std::unique_ptr<StepJobs> jobs;

    Fixture() {
        EditorServices s;
        s.canvas = &canvas;
        s.redraw = [this] { ++redraws; };
        editor = Editor::create(std::move(s));
        editor->files_part().change_file_services([&](FileServices& s) {
            s.notice = [this](FileNotice n) { notices.push_back(std::move(n)); };
        });
        host =
            std::make_shared<EditorStepHost>(editor->step_jobs_handle(), [] { return Instant{}; });
        jobs = std::make_unique<StepJobs>(host, exec);
        for (const char* name : {"a.png", "b.png"}) {
            raster::Document d = ops_test::document(64, 64);
            ops_test::add_pixel_layer(
                d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 64, 64}, {1, 1, 1, 1}));
            editor->add_document_tab(std::move(d), std::string(name), std::nullopt);
        }
    }
};

TEST(EditorStepHost, CommitsByTabIdAndRedrawsOnlyTheShownPicture) {
    Fixture f;
    const std::uint32_t behind = f.editor->tabs[0].id, shown = f.editor->tabs[1].id;
    f.editor->preview_part().show(f.editor->tabs[1].document().shallow_clone());
    f.jobs->launch(behind, "Blur", halve_red());
    f.jobs->launch(shown, "Blur", halve_red());
    // A new tab in front of both: positions change, ids do not.
    f.editor->add_document_tab(ops_test::document(8, 8), std::string("c.png"), std::nullopt);
    f.editor->activate_document_tab(1);
    f.editor->preview_part().show(f.editor->tabs[1].document().shallow_clone());
    const int refreshes = f.canvas.refreshes;
    f.exec.drain();
    EXPECT_EQ(f.editor->tab_by_id(behind)->steps.size(), 2u);
    EXPECT_EQ(f.editor->tab_by_id(shown)->steps.size(), 2u);
    EXPECT_EQ(f.editor->tab_by_id(shown)->steps[1].label, "Blur");
    EXPECT_FALSE(f.editor->preview_part().document());
    EXPECT_EQ(f.canvas.refreshes, refreshes + 1);  // the shown tab's commit only
    EXPECT_TRUE(f.notices.empty());
}

// A step that lands in a tab behind the shown one changes only what the window shows of that
// tab; the canvas and its tools hear nothing of it.
TEST(EditorStepHost, AStepBehindTheShownTabIsAnnouncedAsTheWindowAlone) {
    Fixture f;
    const std::uint32_t behind = f.editor->tabs[0].id;
    std::vector<ChangeKinds> heard;
    const auto token =
        f.editor->changes().subscribe([&](const Change& c) { heard.push_back(c.kinds); });
    f.jobs->launch(behind, "Blur", halve_red());
    f.exec.drain();
    EXPECT_EQ(f.editor->tab_by_id(behind)->steps.size(), 2u);
    EXPECT_EQ(heard, (std::vector<ChangeKinds>{ChangeKind::tabs}));
}

TEST(EditorStepHost, ARefusalIsShownAndAClosedTabTakesNothing) {
    Fixture f;
    Editor::Tab& tab = f.editor->tabs[1];
    tab.active_layer.reset();
    f.jobs->launch(tab.id, "Blur", halve_red());
    f.exec.drain();
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_TRUE(f.notices[0].sticky);
    EXPECT_EQ(f.notices[0].text, ops::edit_refusal_text(EditRefusal::choose_layer_first));
    EXPECT_EQ(f.editor->tabs[1].steps.size(), 1u);

    const std::uint32_t gone = f.editor->tabs[0].id;
    f.jobs->launch(gone, "Blur", halve_red());
    f.editor->remove_document_tab(0);
    f.exec.drain();
    EXPECT_EQ(f.jobs->pending(gone), 0u);
    EXPECT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_EQ(f.editor->tabs[0].steps.size(), 1u);
}

// The host holds the hub's step jobs road weakly: a job that lands after the editor went finds
// no tab to take it, and reaches nothing of the editor (the sanitizer would name a freed read).
TEST(EditorStepHost, AJobLandingAfterTheEditorWentTakesNothing) {
    Fixture f;
    const std::uint32_t id = f.editor->tabs[1].id;
    f.jobs->launch(id, "Blur", halve_red());
    const std::weak_ptr<Editor> gone = f.editor;
    f.editor.reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(f.host->tab_change_count(id));
    f.exec.drain();
    EXPECT_EQ(f.jobs->pending(id), 0u);
    EXPECT_TRUE(f.notices.empty());
}

}  // namespace
}  // namespace step_host_test
}  // namespace corvel_app::editor::tasks
