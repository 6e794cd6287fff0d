#pragma once
// What the overlay painter draws above the picture in one frame, gathered from the editor: grids,
// guides, the selection outline, the brush outline and the rulers. Plain data; the painter in the
// canvas area only reads it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "canvas/view/view_state.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/selection_outline.h"
#include "records/doc_extra.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

// The preferences the overlays follow.
struct OverlayPreferences {
    bool rulers = false;
    bool grid = false;
    std::uint32_t grid_size = 50;
    bool guides = true;
    bool pixel_grid = true;
    bool brush_outline = true;
    bool navigator = false;
};

struct CanvasOverlay {
    bool has_document = false;
    canvas::view::Box picture;
    std::optional<canvas::view::Point> pointer;  // picture coordinates
    bool brush_outline = false;
    double brush_size = 30;
    float brush_hardness = 0.8f;
    std::optional<double> grid;  // spacing in picture pixels
    std::vector<records::Guide> guides;
    std::shared_ptr<const SelectionOutline> selection_outline;
    std::uint32_t ants_phase = 0;
    bool pixel_grid = false;
    bool rulers = false;

    // ---- the canvas tools' gestures and frames ----
    // A marquee being dragged (min x, min y, max x, max y), an ellipse for Oval select.
    std::optional<std::array<double, 4>> marquee;
    bool marquee_oval = false;
    // A freehand outline being drawn, or the collected polygon corners and the pointer.
    std::vector<canvas::view::Point> outline_path;
    bool outline_closed = false;
    std::optional<CropBox> crop;
    // The crop frame as the crop will cut it, turned by its straighten angle (top-left,
    // top-right, bottom-right, bottom-left), and its rule-of-thirds lines; set with `crop`.
    std::array<canvas::view::Point, 4> crop_frame{};
    std::array<std::array<canvas::view::Point, 2>, 4> crop_thirds{};
    std::optional<std::array<canvas::view::Point, 4>> transform_quad;
    std::optional<records::Guide> dragged_guide;
    // The press and current points of a Gradient drag or of a Patch drag over a selection.
    std::optional<std::array<canvas::view::Point, 2>> drag_line;
    // The box of a Shapes drag (min x, min y, max x, max y).
    std::optional<std::array<double, 4>> drag_box;
    // The path being worked on, flattened into open polylines (a closed subpath repeats its
    // first point); and, while a path tool is active, its anchors and the selected ones.
    std::vector<std::vector<canvas::view::Point>> path;
    std::optional<std::vector<Subpath>> path_subpaths;
    std::vector<PathAnchorRef> selected_anchors;
};

// The path as polylines within `tolerance` picture pixels of its curves.
std::vector<std::vector<canvas::view::Point>> flatten_path_polylines(
    const std::vector<raster::PathElement>& path, double tolerance);

// The guides of a document's extra record, parsed once per resource bytes.
struct GuideCache {
    const void* bytes = nullptr;  // the shared resource bytes parsed last
    std::shared_ptr<const std::vector<std::uint8_t>> keep;
    std::vector<records::Guide> guides;
};
const std::vector<records::Guide>& cached_guides(GuideCache& cache, const raster::Document& doc);

using CanvasCursor = tools::Cursor;
// The canvas's cursor: a middle-button pan closes the hand, the Hand tool or a held space bar
// opens it, otherwise the tool's own.
CanvasCursor canvas_cursor(std::optional<Tool> tool, bool middle_pan, bool space_held);

// The per-frame state of the overlays that lives beside the editor.
struct OverlayState {
    std::optional<Tool> tool;  // the active tool, once the tools have one
    bool middle_pan = false;
    bool space_held = false;
    GuideCache guides;
    OutlineCache outline;
    std::optional<canvas::view::Point> pointer;
    double brush_size = 30;
    float brush_hardness = 0.8f;
};

// What the overlays are drawn from, read only: the parts of the hub that hold it.
struct OverlaySources {
    const tools::ToolState& tool_state;       // the active tool
    const CanvasToolsState& held;             // the gesture, the crop, the transform, the pen
    const SelectionPathsPart& paths;          // the path shown
    const CanvasShowState& show;              // the dashes' phase
    const PerTab<TabView>& views;             // whether the tab shows its quick mask
    const DocumentTab* tab = nullptr;         // the tab shown; none: the start screen
    const raster::Document* shown = nullptr;  // the picture the canvas shows
};

CanvasOverlay build_canvas_overlay(const OverlaySources& from, OverlayState& state,
                                   const OverlayPreferences& prefs);

}  // namespace corvel_app::editor
