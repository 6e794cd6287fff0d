#pragma once
// The handlers of the Edit, Image, Select, Layer and View commands. Each acts on the shown tab
// and does nothing, silently, when what it needs is missing; a refused edit shows one sticky
// toast and changes nothing; an edit commits one history step. The view registers the table.
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/command_roads.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/panels_view_part.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor::commands {

// The roles and parts a handler reaches the hub through, each handler taking the ones it
// names. The hub is every role and lends its parts and roads, filling the context as it is passed
// to a handler.
struct CommandContext {
    DocumentEditing& documents;
    // The selection, the paths and the quick mask.
    SelectionPathsPart& selection;
    CanvasViewPart& view;
    PanelsViewPart& panels;
    LayerQueuePart& layer_queue;
    CanvasTools& canvas_tools;
    CommandRoads& roads;

    template <class Hub>
    requires std::derived_from<Hub, DocumentEditing> CommandContext(
        Hub& hub)  // NOLINT(google-explicit-constructor): the hub is passed as is
        : documents(hub),
          selection(hub.selection_paths()),
          view(hub.canvas_view()),
          panels(hub.panels_view_part()),
          layer_queue(hub.layer_queue()),
          canvas_tools(hub.canvas_tools()),
          roads(hub.command_roads()) {}
};

using Handler = std::function<void(const CommandContext&, const Command&)>;

// Every command these handlers serve, each once.
const std::vector<std::pair<std::string_view, Handler>>& command_handlers();

// Fits the shown picture on screen, animated unless the animations are off.
void fit_on_screen(CommandRoads& roads);

// The handlers, grouped by menu (edit_, layer_, select_, image_ and view_commands.cpp).
void add_edit_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_layer_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_select_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_image_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_view_handlers(std::vector<std::pair<std::string_view, Handler>>& table);
void add_mask_handlers(std::vector<std::pair<std::string_view, Handler>>& table);

// The background step jobs the commands start (a filter's repeat, saving a selection), made at
// their first use; needs the editor's executor.
tasks::StepJobs& command_step_jobs(CommandRoads& roads);

// Keeps the shown tab's selection as "Saved selection N" (the smallest free N), one step
// "Save selection"; at most 56 are kept. Without a selection it says there is none to save.
// The preview on show goes first, so the step is taken from the picture the user confirmed.
// With the editor's executor the step runs in the background (`applying` first says so in a
// toast), without one it runs here and now. Both the Select menu and the Channels list save
// through it.
enum class SaveSelectionNotice : std::uint8_t { quiet, applying };
void save_selection(CommandRoads& roads, SaveSelectionNotice notice);

// Links the active layer's mask to its moves, or unlinks it, as the step "Link mask"; refuses
// without a mask.
void toggle_mask_link(DocumentEditing& editing);

// The selection changes the number sheets make: soft edge (feather) by a radius, grow and
// shrink by a distance, a border band of a width, and smooth (rounding off corners and
// removing specks smaller than the radius). Each is one step on the shown tab; without a
// selection, or with an amount that is not a positive finite number, nothing happens.
enum class SelectionChangeKind : std::uint8_t { soft_edge, grow, shrink, border, smooth };
void change_selection(SelectionPathsPart& selection, SelectionChangeKind kind, double amount);

// A duplicate's name: one " copy" in English however many the source had; the localised
// suffix added to the whole name in other languages.
std::string duplicate_layer_name(const std::string& source);

}  // namespace corvel_app::editor::commands
