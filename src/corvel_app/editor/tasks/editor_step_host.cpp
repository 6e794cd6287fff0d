#include "corvel_app/editor/tasks/editor_step_host.h"

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor::tasks {

std::optional<TabSnapshot> EditorStepHost::snapshot_tab(std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return std::nullopt;
    Editor::Tab* tab = editor->tab_by_id(tab_id);
    if (!tab) return std::nullopt;
    return tasks::snapshot_tab(*tab);
}

std::optional<std::uint64_t> EditorStepHost::tab_change_count(std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return std::nullopt;
    Editor::Tab* tab = editor->tab_by_id(tab_id);
    if (!tab) return std::nullopt;
    return tab->change_count;
}

FinishAnswer EditorStepHost::finish_step_job(const std::string& label, StepResult result,
                                             std::uint64_t change_count, std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return FinishAnswer::stale;
    Editor::Tab* tab = editor->tab_by_id(tab_id);
    const bool shown = tab && editor->current_tab() == tab;
    const Instant now = now_ ? now_() : std::chrono::steady_clock::now();
    FinishReport report = commit_step_result(tab, change_count, label, std::move(result), now);
    if (report.answer == FinishAnswer::done && report.refusal) {
        if (editor->files_part().file_services.notice)
            editor->files_part().file_services.notice(
                FileNotice{std::string(ops::edit_refusal_text(*report.refusal)), true, {}, {}});
        editor->refresh_window();
    }
    if (report.answer == FinishAnswer::committed) {
        // The shown tab drops its previews and redraws; a tab behind it only changes the tab
        // strip and the status (its "Edited" mark).
        if (shown)
            clear_tool_previews(*editor);  // announced there, after the commit
        else
            editor->refresh_window();
    }
    return report.answer;
}

}  // namespace corvel_app::editor::tasks
