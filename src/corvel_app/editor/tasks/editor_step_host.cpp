/*
 * Every call locks the weak editor reference and looks the tab up by id again, so no tab pointer
 * is kept between calls while a job runs. Finishing a job passes its result to the commit, then
 * tells the editor of a refusal or a committed step.
 */
#include "corvel_app/editor/tasks/editor_step_host.h"

#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor::tasks {

std::optional<TabSnapshot> EditorStepHost::snapshot_tab(std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return std::nullopt;
    DocumentTab* tab = editor->tab_by_id(tab_id);
    if (!tab) return std::nullopt;
    return tasks::snapshot_tab(*tab);
}

std::optional<std::uint64_t> EditorStepHost::tab_change_count(std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return std::nullopt;
    DocumentTab* tab = editor->tab_by_id(tab_id);
    if (!tab) return std::nullopt;
    return tab->change_count;
}

FinishAnswer EditorStepHost::finish_step_job(const std::string& label, StepResult result,
                                             std::uint64_t change_count, std::uint32_t tab_id) {
    auto editor = editor_.lock();
    if (!editor) return FinishAnswer::stale;
    // Comes before the lookup, so the tab pointer and the commit see the editor as this call left
    // it.
    editor->finish_released_stroke();
    DocumentTab* tab = editor->tab_by_id(tab_id);
    const Instant now = now_ ? now_() : std::chrono::steady_clock::now();
    FinishReport report = commit_step_result(tab, change_count, label, std::move(result), now);
    // The tab can be null here, hence the null pool for the message.
    if (report.answer == FinishAnswer::done && report.refusal)
        editor->step_job_refused(
            ops::edit_refusal_message(*report.refusal, tab ? tab->document().pool.get() : nullptr));
    if (report.answer == FinishAnswer::committed) editor->step_job_committed(tab_id);
    return report.answer;
}

}  // namespace corvel_app::editor::tasks
