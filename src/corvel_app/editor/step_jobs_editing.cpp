// The hub's side of a finished step job.
#include "corvel_app/editor/step_jobs_editing.h"

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void Editor::step_job_refused(std::string why) {
    if (files_part_->file_services().notice)
        files_part_->file_services().notice(FileNotice{std::move(why), true, {}, {}});
    announce(Change::everything());
}

void Editor::step_job_committed(std::uint32_t tab_id) {
    const Tab* tab = tab_by_id(tab_id);
    if (tab && tab == current_tab())
        drop_tool_previews();  // announced there, after the commit
    else
        announce(ChangeKind::window);
}

}  // namespace corvel_app::editor
