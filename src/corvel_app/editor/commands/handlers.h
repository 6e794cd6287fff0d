#pragma once
// The handlers of the Edit, Image, Select, Layer and View commands. Each acts on the shown tab
// and does nothing, silently, when what it needs is missing; a refused edit shows one sticky
// toast and changes nothing; an edit commits one history step. The view registers the table.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::commands {

using Handler = std::function<void(Editor&, const Command&)>;

// Every command these handlers serve, each once.
const std::vector<std::pair<std::string_view, Handler>>& command_handlers();

// The shown tab's selection becomes `selection` (none: deselected) as a step `label`.
void commit_selection(Editor& editor, std::string label, std::optional<Selection> selection);

// The handlers, grouped by menu (edit_, layer_, select_, image_ and view_commands.cpp).
void add_edit_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_layer_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_select_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_image_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_view_handlers(std::vector<std::pair<std::string_view, Handler>>& table);

// A duplicate's name: one " copy" in English however many the source had; the localised
// suffix added to the whole name in other languages.
std::string duplicate_layer_name(const std::string& source);

}  // namespace corvel_app::editor::commands
