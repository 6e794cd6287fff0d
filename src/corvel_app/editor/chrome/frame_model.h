#pragma once
// What the editor window's frame shows, worked out from the editor without Qt: the document's
// save state, the undo and redo buttons, the status items' texts, the AI Connect chip, the
// channel names of a colour mode and the size of a fresh liquify mesh.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/editor.h"
#include "raster/pixel_layout.h"
#include "raster/tiled_image.h"
#include "tools/tool_table.h"

namespace corvel_app::editor::chrome {

// Next to the document's name, first match wins: at its saved step without a file "New", with
// one "Saved"; else "Kept safe" while the recovery journal holds this state; else "Edited".
enum class SaveState : std::uint8_t { new_document, saved, kept_safe, edited };
SaveState save_state(const DocumentTab& tab, const TabRecord& record, const JournalBook& journal);
SaveState save_state(const Editor::Tab& tab, const JournalBook& journal);
std::string save_state_label(SaveState s);
// "new", "saved", "autosaved", "edited": the state's word for scripts and tests.
std::string_view save_state_word(SaveState s);

// The tab strip's not-saved dot: the file on disk does not hold this state, because the tab is
// off its saved step or was never saved to a file at all. Unlike `has_unsaved_changes`, which
// decides whether to ask or to journal, a new picture shows it from its first step, and
// "Don’t Save" does not clear it.
bool tab_not_saved(const DocumentTab& tab, const TabRecord& record);
bool tab_not_saved(const Editor::Tab& tab);

// One of the undo and redo buttons: usable or not, and its tooltip ("Undo Brush", or "Undo"
// when there is no step to name).
struct HistoryButton {
    bool enabled = false;
    std::string tip;
};
HistoryButton undo_button(const DocumentTab& tab);
HistoryButton redo_button(const DocumentTab& tab);

// The zoom chip's text: the percentage rounded half to even, "100%".
std::string zoom_text(double zoom);
// What a click on the zoom chip does: within 0.01 of 100 % fit the picture, else go to 100 %.
enum class ZoomChipAction : std::uint8_t { fit_on_screen, actual_size };
ZoomChipAction zoom_chip_action(double zoom);
std::string picture_size_text(std::uint32_t width, std::uint32_t height);
std::string colour_mode_name(raster::ColourMode mode);
std::string colour_mode_text(raster::ColourMode mode, raster::SampleDepth depth);
// The pointer in whole picture pixels (floored, so left of or above the picture is negative).
struct PointerPixel {
    std::int64_t x = 0, y = 0;
};
PointerPixel pointer_pixel(double x, double y);
std::string pointer_text(PointerPixel p);
bool pointer_inside(PointerPixel p, std::uint32_t width, std::uint32_t height);
// "R 255 G 128 B 0  #FF8000" from colour channels in 0..1 (clamped, rounded half away).
struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};
Rgb8 rgb8_from_unit(float r, float g, float b);
std::string pointer_colour_text(Rgb8 c);
// "Selection 640 × 480"; bounds that do not go right or down give 0.
std::string selection_size_text(std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom);

// The status bar's items, left to right: zoom, picture size, and in advanced mode the colour
// mode, the pointer and the colour under it; last the selection's size. The colour under the
// pointer composites that one pixel only, so the items can be rebuilt on every pointer move.
struct DocumentInfoInput {
    double zoom = 1.0;
    const raster::Document* document = nullptr;  // none: the zoom chip alone
    bool advanced = false;
    std::optional<std::pair<double, double>> pointer;  // picture pixels, not rounded
    const raster::TiledImage* selection = nullptr;
    // The selection's content bounds when the caller knows them: scanning a big selection's
    // pixels on every frame would cost more than the frame.
    std::optional<raster::Rect> selection_bounds;
};
struct StatusItem {
    std::string id;  // "zoom-chip", "status-size", "status-mode", "status-pointer", …
    std::string text;
    std::optional<Rgb8> swatch;  // the colour item's swatch
    bool operator==(const StatusItem&) const = default;
};
std::vector<StatusItem> document_info(const DocumentInfoInput& in);

// A selection's content bounds, scanned again only when the selection is another one. The held
// copy shares the selection's tiles, so any change to the selection copies them and shows here.
class SelectionBoundsCache {
  public:
    raster::Rect bounds_of(const raster::TiledImage& selection);

  private:
    std::optional<raster::TiledImage> of_;
    raster::Rect bounds_;
};

// The AI Connect chip: its label and the colour state of its dot.
enum class AiChipState : std::uint8_t { idle, connected, working };
struct AiChip {
    std::string label;
    AiChipState state = AiChipState::idle;
};
// `clients`: the connected assistants' names in connection order (none: no name given).
AiChip ai_chip(const std::vector<std::optional<std::string>>& clients, bool call_in_progress);

// The channel names of a colour mode in the current language; a mode outside the four is grey.
std::vector<std::string> channel_names(raster::ColourMode mode);

// A fresh liquify mesh over a picture: one node every 6 px and one more on each side.
struct MeshSize {
    std::uint32_t columns = 0, rows = 0;
    bool operator==(const MeshSize&) const = default;
};
MeshSize liquify_mesh_size(std::uint32_t width, std::uint32_t height);

// One button of the tool rail, from the tool catalogue; the first tool of a rail group carries
// the group's other tools as alternates in advanced mode.
struct RailEntry {
    Tool tool = Tool::move;
    std::string key;  // "rect-select"
    std::string label, description;
    char shortcut = 'V';
    std::optional<std::string> alias;
    std::string icon;
    std::vector<RailEntry> alternates;
};
RailEntry tool_rail_entry(Tool tool);
// The rail in order; none stands for a separator between groups of another kind. Simple mode
// shows the ten basic tools in four sections, advanced mode the seventeen group buttons.
std::vector<std::optional<RailEntry>> rail_entries(bool advanced);

// The context bar's hint: none while hints are off; a running liquify or free transform tells
// its own; else the active tool's.
std::optional<std::string> context_hint(bool hints_on, bool liquify_running, bool transform_running,
                                        Tool tool);

}  // namespace corvel_app::editor::chrome
