#pragma once
// What a press, a key, Enter or Escape on the canvas needs of the hub: the tool's own roads (a
// liquify dab, a transform or crop handle, a polygon corner, a wand click, a pen point, a stroke's
// start...), each committing and announcing its own steps, and the state the canvas tools hold
// between events. A press or a key changes that state as one input and ends by showing it once
// (`canvas_input_shown`). The editor implements it; the canvas's input takes this instead of the
// whole editor. UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "raster/tile_pool.h"
#include "shell/preferences.h"
#include "tools/tool_settings.h"

namespace corvel_app::editor {

class SelectionPathsPart;

class CanvasToolRoads {
  public:
    // ---- What the input reads and the roads it shares with the other roles ----
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    virtual Tool active_tool() const = 0;
    // The active tool becomes `tool` (editor/canvas_tools.h: select_tool).
    virtual void activate_tool(Tool tool) = 0;
    virtual const tools::ToolSettings& tool_settings() const = 0;
    // Announced as a change of the tool.
    virtual void change_tool_settings(const std::function<void(tools::ToolSettings&)>& change) = 0;
    virtual const shell::Preferences& current_preferences() const = 0;
    // The canvas area's tile canvas while it lives; none before and after.
    virtual canvas::view::TileCanvas* tile_canvas() = 0;
    // True while the application's animations are switched off (reduced motion).
    virtual bool animations_off() const = 0;
    virtual Instant now() const = 0;
    virtual std::shared_ptr<raster::TilePool> picture_tiles() const = 0;
    virtual void notice(ToastRequest toast) = 0;
    // The sheet's preview put away, the canvas handed the tab's own picture, announced.
    virtual void dismiss_preview() = 0;
    // The selection tools, the pen, the point tools and the quick mask
    // (editor/selection_paths_part.h).
    virtual SelectionPathsPart& selection_paths() = 0;
    // A repeated key's step merged with the newest one of `key` (editor/document_editing.h).
    virtual void commit_coalesced(std::uint64_t key, std::string label,
                                  raster::Document document) = 0;

    // ---- What the canvas tools hold between events ----
    virtual const CanvasToolsState& canvas_tools_part() const = 0;
    // Changed and announced as a change of what is drawn over the picture.
    virtual void change_canvas_tools(const std::function<void(CanvasToolsState&)>& change) = 0;
    // Changed by the press or key under way, which ends with `canvas_input_shown`.
    virtual CanvasToolsState& canvas_input_state() = 0;
    // What a press or a key shows besides the steps it commits (which announce themselves): the
    // gesture's frame over the picture, the tool's state and the status bar.
    virtual void canvas_input_shown() = 0;
    // The canvas tools' part: the strokes and the active tool's choice (editor/canvas_tools.h).
    virtual CanvasTools& canvas_tools() = 0;
    // The Clone tool's source, in picture pixels.
    virtual void set_clone_source(std::pair<std::int32_t, std::int32_t> source) = 0;

    // ---- The tools' roads (editor/liquify.h, crop_transform.h, selection_tools.h,
    //      guides_snapping.h, fill_tools.h, paths.h, paint_stroke.h, layer_edit_ops.h) ----
    // The snapping to the guides and the grid, and the canvas's zoom (editor/guides_snapping.h).
    virtual const GuideSnapping& guide_snapping() const = 0;
    // The layer's opacity as one step `label`.
    virtual void change_layer_opacity(std::string label, std::uint32_t layer_id, float opacity) = 0;

    virtual ~CanvasToolRoads() = default;
};

}  // namespace corvel_app::editor
