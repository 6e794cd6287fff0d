#pragma once
// The undo history of one open document: every step holds the whole document as it was after one
// change. Steps share tiles copy-on-write, so a step costs only the tiles it changed; the history
// of a tab stays under a byte budget by forgetting its oldest steps. UI thread only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster/document.h"
#include "raster/pixel_layout.h"
#include "raster/tiled_image.h"

namespace corvel_app::editor {

// A selection is a gray 8-bit plane, 1.0 fully selected.
using Selection = raster::TiledImage;
// Corners x0, y0, x1, y1 with x1 and y1 exclusive; empty unless x1 > x0 and y1 > y0.
using IntRect = raster::Rect;
// A monotonic instant, taken once by the caller when a change is made.
using Instant = std::chrono::steady_clock::time_point;

// The state that lives beside a document rather than in it.
struct LayerAndSelection {
    std::optional<std::uint32_t> active_layer;
    std::optional<Selection> selection;  // none: nothing is selected
};

struct HistoryStep {
    raster::Document document;
    std::string label;  // localised when the step was made
    LayerAndSelection before;
    LayerAndSelection after;
    std::uint64_t cost = 0;  // bytes this step does not share with the step before it
    // Names this state of the document within its tab: new with every push and every
    // replacement, so a save that ran while the user went on editing can find the step it wrote.
    std::uint64_t serial = 0;
};

inline constexpr std::uint64_t default_history_budget = std::uint64_t(2) << 30;

// Bytes of `document` not shared, tile for tile, with `previous` (none: the first step, 0).
std::uint64_t history_step_cost(const raster::Document& document, const HistoryStep* previous);
// Releases steps removed from a history; their tiles go when no other step shares them.
void discard_history_steps(std::vector<HistoryStep> steps);

// A coalescing key names the property and the object a rapid repeat touches: the property's
// number in the high half and the layer id in the low half, so no two layers' keys collide.
constexpr std::uint64_t coalescing_key(std::uint32_t property, std::uint32_t layer_id) {
    return std::uint64_t(property) << 32 | layer_id;
}

// A selection that stores no tiles and reads 0 everywhere is no selection. (One that stores no
// tiles but reads 1.0 everywhere selects the whole plane.)
bool selects_nothing(const Selection& selection);

// The history and change counters of a document tab.
class DocumentTab {
  public:
    // A tab whose history is the one step "Opened" (or whatever `label` says), saved there.
    DocumentTab(raster::Document document, std::string label);

    std::uint32_t id = 0;            // from 1, never reused while the editor lives
    std::vector<HistoryStep> steps;  // oldest first, never empty
    std::size_t current_step = 0;    // every step after it is a redo step
    std::optional<std::size_t> saved_step = 0;
    std::uint64_t history_budget = default_history_budget;
    std::uint64_t dropped_steps = 0;
    std::uint64_t coalesce_key = 0;
    std::optional<Instant> coalesce_time;
    std::optional<std::uint32_t> active_layer;
    std::optional<Selection> selection;
    // The selection the last deselect removed, for Reselect.
    std::optional<Selection> previous_selection;
    std::uint64_t change_count = 1;  // every change, selection and active layer included
    std::uint64_t edit_count = 1;    // changes of the document's content only
    std::optional<IntRect> dirty_rect = IntRect{};  // none: the whole picture
    std::optional<Instant> first_change_time;
    std::optional<Instant> last_change_time;
    std::uint64_t next_step_serial = 1;

    // The step shown (the Parts' `current_step` operation; the index keeps that name).
    const HistoryStep& current_history_step() const { return steps[current_step]; }
    const raster::Document& document() const { return steps[current_step].document; }

    void push_step(std::string label, raster::Document document, LayerAndSelection before,
                   LayerAndSelection after);
    // The current step must not be the first one.
    void replace_current_step(raster::Document document, LayerAndSelection after);
    void enforce_history_budget();
    bool drop_oldest_step();
    std::optional<LayerAndSelection> undo_step();
    std::optional<LayerAndSelection> redo_step();
    bool go_to_step(std::size_t index, Instant time);
    void note_change(std::optional<IntRect> changed, Instant time);

    // Commits a changed clone of the current document, merging repeats of `key` within 0.6 s
    // into the newest step, so one slider drag makes one step.
    void commit_coalesced_step(std::uint64_t key, std::string label, raster::Document document,
                               std::optional<IntRect> changed, Instant now);
    // Commits a new selection, or its removal (none), as a step of its own.
    void replace_selection(std::string label, std::optional<Selection> selection, Instant now);

  private:
    std::uint64_t total_cost() const;
};

}  // namespace corvel_app::editor
