#pragma once
// Text layers changed from their spec: one field of the spec changed, the layer rendered again
// and the result committed as a step, or refused with one sticky message. The Text tool's style
// options reach the active text layer through the update the editor's render asks for when
// `text_style_pending` is set. UI thread only; no Qt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/document_editing.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::tasks {

// Coalescing properties of the text controls: changes of one field of one layer within 0.6 s
// make one step. The Text tool's style update has a key of its own, so a tool option and a
// panel field never merge.
namespace text_control {
inline constexpr std::uint32_t text = 30000;
inline constexpr std::uint32_t size = 31000;
inline constexpr std::uint32_t tracking = 32000;
inline constexpr std::uint32_t leading = 33000;
inline constexpr std::uint32_t tool_style = 34000;
inline constexpr std::uint32_t box_width = 35000;
}  // namespace text_control

// Changes the spec of text layer `layer_id` of the shown tab with `change`, renders it again
// and commits `label`: merged under `control` when given, else a step of its own. A layer that
// is gone or holds no text spec is refused ("Choose a layer first."), as is the re-render's own
// refusal (a locked layer); the picture is then left as it was. False when refused or without
// a tab.
bool restyle_text_layer(DocumentEditing& editor, std::uint32_t layer_id,
                        const std::function<void(records::TextSpec&)>& change,
                        std::optional<std::uint32_t> control, std::string label);

// The body of the Text tool's style update: the tool's font, size, bold, italic and alignment
// applied to the active text layer as "Text style". No active text layer: nothing, silently.
void apply_text_style_update(CanvasTools& editor);

// The editor's render found `text_style_pending`: clears it and returns true once, so one
// update runs however many options changed since the last render.
bool take_text_style_request(CanvasTools& editor);

}  // namespace corvel_app::editor::tasks
