#pragma once
// What the tool options bar reaches in the running program: the editor's crop frame, free
// transform and tool choice, plus the open liquify, the current path, the path and liquify
// buttons and whether the subject model is installed (for the Select Subject tip).
#include <string_view>

#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app/editor/tool_options_editing.h"

namespace corvel_app::editor::handlers {

tasks::ToolOperations program_tool_operations();

// The bar's buttons without a command: "liquify-apply", "liquify-cancel", "liquify-reset" and
// the path buttons ("path-select", "path-fill", "path-stroke", "path-shape": the path
// handlers' `run_path_control`). Another id does nothing. Installed as the hub's
// `install_tool_bar_buttons`.
void run_tool_bar_action(const ToolBarParts& parts, std::string_view id);

}  // namespace corvel_app::editor::handlers
