#pragma once
// The commits of finished canvas gestures that move pixels, and their previews: each commit makes
// exactly one step of the shown tab or, refused, shows why and changes nothing. Qt-free; UI
// thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;

// The commit of a finished move: the selected pixels or the whole layer by the offset.
void commit_move_drag(Editor& editor, std::string label, std::optional<Selection> selection,
                      std::int32_t dx, std::int32_t dy, std::uint32_t layer_id,
                      bool moves_selection);
// Shows `dx`, `dy` of the move on the canvas without a step.
void preview_move_drag(Editor& editor, std::uint32_t layer_id, std::int32_t dx, std::int32_t dy,
                       bool moves_selection);

}  // namespace corvel_app::editor
