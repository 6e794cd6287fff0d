#pragma once
// The tool options bar's buttons whose owners sit above the editor (the handlers, the sheets):
// the program installs one call that runs them on the parts they work on. The bar's other writes
// go to the canvas tools' setters (editor/canvas_tools.h). UI thread only.
#include <functional>
#include <string_view>

namespace corvel_app::editor {

class CanvasTools;
class ChangeSignal;
class SelectionPathsPart;
// What the bar's buttons work on: liquify's buttons the canvas tools, the path buttons the
// paths; `changes` hears what they changed.
struct ToolBarParts {
    CanvasTools& tools;
    SelectionPathsPart& selection_paths;
    ChangeSignal& changes;
};
// The owners above the editor (the handlers, the sheets) run the bar's buttons through one
// call, installed by the program; unset, a button does nothing. UI thread only; replaces what
// was installed before.
using ToolBarButtons = std::function<void(const ToolBarParts& parts, std::string_view id)>;
void install_tool_bar_buttons(ToolBarButtons run);
const ToolBarButtons& tool_bar_buttons();

}  // namespace corvel_app::editor
