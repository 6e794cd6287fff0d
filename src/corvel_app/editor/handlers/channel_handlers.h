#pragma once
// The Channels list's handlers: a colour channel shown alone or a saved selection chosen, saving
// the selection, loading a saved selection or a channel back, renaming and deleting; and the
// tool rail's keys. UI thread only; no Qt.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor::handlers {

// A click on a Channels row: "c<n>" views a channel, "a<n>" chooses a saved selection,
// anything else shows all channels.
void choose_channel_row(SelectionPathsPart& paths, std::string_view row_id);
// The tool with the rail key `key`; an unknown key does nothing.
void select_tool_by_key(CommandRoads& roads, std::string_view key);
// Keeps the selection as "Saved selection N" (the smallest free N) in the background, one
// step "Save selection"; at most 56 are kept.
void save_selection(SelectionPathsPart& paths);
// Reads saved selection `index` (`saved`) or colour channel `index` in the background and
// makes it the selection, combined by `combine` (0 replace, 1 add, 2 subtract, 3
// intersect); dropped when another tab is shown by then, or once the editor has gone.
void load_saved_selection(SelectionPathsPart& paths, bool saved, std::size_t index,
                          std::uint8_t combine);
// The saved selection of Channels row `row_id` takes the first 200 characters of `name`.
void rename_saved_selection(DocumentEditing& editor, std::string_view row_id,
                            std::string_view name);
// Removes the shown tab's chosen saved selection in the Channels list as one step and clears
// the choice; nothing without a choice; an index past the list is refused and kept.
void delete_saved_selection(SelectionPathsPart& paths);

}  // namespace corvel_app::editor::handlers
