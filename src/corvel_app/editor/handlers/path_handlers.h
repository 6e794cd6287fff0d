#pragma once
// The handlers of the path controls (the Paths section of the layers panel and the path tools'
// options bar) and the trace of the selection into the work path.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "raster/document.h"

namespace corvel_app::editor::handlers {

inline constexpr std::size_t max_saved_paths = 500;
inline constexpr std::size_t max_path_name_chars = 200;

// "p12" (or "p+12") names saved path 12; any other row id is the work path's.
std::optional<std::uint64_t> saved_path_index_of_row(std::string_view row_id);

// The row's saved path (or the work path) becomes the shown tab's current one and no anchor
// stays selected: view state only, no step.
void select_path_row(SelectionPathsPart& paths, std::string_view row_id);
void rename_path(DocumentEditing& editor, std::string_view row_id, std::string_view name);
// A new empty saved path ("New path"), or the work path moved into one ("Save path"; none:
// refused), as one step; it becomes the tab's choice (`choose` keeps it for the shown tab) and
// no anchor stays selected.
void new_path(DocumentEditing& editor, const std::function<void(std::size_t)>& choose,
              CanvasTools& tools);
void save_work_path(DocumentEditing& editor, const std::function<void(std::size_t)>& choose,
                    CanvasTools& tools);
// The Pen becomes the tool; what the crop and point selection had in progress goes.
void draw_a_path(SelectionPathsPart& paths);
// The current path as a soft-edged selection, combined by the options bar's mode ("Select").
void selection_from_path(SelectionPathsPart& paths);
// The current path as a new shape layer above the active layer, drawn with the Shapes tool's
// options over the path's bounds ("Shape").
void shape_from_path(SelectionPathsPart& paths);
// The path controls by their ids: "path-select", "path-fill", "path-stroke", "path-shape",
// "path-clear" of the options bar and "paths-select", "paths-fill", "paths-stroke",
// "path-new", "path-save", "path-delete", "paths-from-selection" of the Paths section. False
// for an id that is not one of them.
bool run_path_control(SelectionPathsPart& paths, std::string_view id);

// The edge of a selection as closed polygonal loops along pixel corners, simplified; the
// outer edges run clockwise on screen and holes anticlockwise. `everything` is what a
// selection reading 1 where it stores nothing covers (the picture).
struct SelectionTrace {
    std::vector<raster::PathElement> path;
    std::uint32_t scale = 1;  // pixels per grid cell
};
enum class TraceFailure : std::uint8_t { nothing_selected, too_many_edges, nothing_left };
common::Result<SelectionTrace, TraceFailure> trace_selection(const raster::TiledImage& selection,
                                                             const raster::Rect& everything);
// The selection's grid pass alone (the cells at 0.5 or more), for comparison in benchmarks.
std::vector<std::uint8_t> selection_grid(const raster::TiledImage& selection,
                                         const raster::Rect& bounds, std::uint32_t scale);

// "Path from selection": the trace stored as the work path, one step.
void path_from_selection(SelectionPathsPart& paths);

}  // namespace corvel_app::editor::handlers
