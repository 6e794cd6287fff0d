#pragma once
// What the tool options bar's writes need of the hub: the tool settings, the canvas tools' open
// operations (the crop frame, the free transform, the liquify brush), the active tool and the
// bar's buttons. Each setter tells the views what it changed, so a write never announces by
// hand. The editor implements it; the bar's writes take this instead of the whole editor, and
// hold it weakly. UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/gesture.h"
#include "shell/preferences.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

class ToolOptionsEditing {
  public:
    virtual const tools::ToolSettings& tool_settings() const = 0;
    // The active tool and the working colours the bar and the rail show.
    virtual const tools::ToolState& tool_state() const = 0;
    // The shown tab's layer mask is what edits change (false without a tab).
    virtual bool mask_editing() const = 0;
    // The preferences the bar's hints follow.
    virtual const shell::Preferences& current_preferences() const = 0;
    // The crop frame, the transform and liquify as they stand (none of them: closed).
    virtual const CanvasToolsState& canvas_tools_part() const = 0;

    // Keeps `settings` as the tool settings; `restyle_text` asks the next render for the Text
    // tool's style update. Announced as a change of the tool's options even when nothing
    // differs, so the control that wrote shows the value kept (a clamped entry).
    virtual void set_tool_settings(const tools::ToolSettings& settings, bool restyle_text) = 0;
    // The open crop frame becomes `box`, drawn over the picture; nothing while none is open.
    virtual void set_crop_frame(const CropBox& box) = 0;
    // The open free transform's corners and perspective; its preview follows. Nothing while
    // none is open.
    virtual void set_transform_corners(const std::array<PicturePoint, 4>& quad,
                                       bool perspective) = 0;
    // The running liquify's brush (mode 0 push to 4 restore); nothing while liquify is closed.
    virtual void set_liquify_brush(std::uint8_t mode, float size, float strength) = 0;
    // Makes `tool` the active one with what comes and goes with it (editor/canvas_tools.h:
    // select_tool).
    virtual void activate_tool(Tool tool) = 0;
    // Only stores `tool` as the active one, with nothing else coming or going.
    virtual void store_active_tool(Tool tool) = 0;

    // The path tools have a path to work on: the pen's, the one being edited or the chosen one.
    virtual bool has_path_outline() const = 0;
    // The Text tool's style update the last writes asked for is under way: the next render asks
    // again only after another write.
    virtual void drop_text_style_request() = 0;
    // The road of the steps the options lead to (the Text tool's style on the active text
    // layer).
    virtual DocumentEditing& document_editing() = 0;

    // Runs a button of the bar whose owner needs the whole editor (the path buttons, liquify's
    // Start over, Cancel and Apply, the font), through `install_tool_bar_buttons`.
    virtual void run_tool_bar_button(std::string_view id) = 0;

    virtual ~ToolOptionsEditing() = default;
};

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
