#pragma once
// The canvas tools as a whole: choosing the active tool, ending or resetting what the tools hold
// between events (the crop frame, the transform, the corners, liquify, the previews), and the
// pixels the sampling tools read. Qt-free; UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/paths.h"
#include "raster/tiled_image.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

class Editor;

// What the canvas tools hold between the events of the window, beside the gesture under way: the
// hub keeps one and hands it out as `Editor::canvas_tools_part()`.
struct CanvasToolsState {
    std::optional<PointerGesture> gesture;  // none: no drag is under way
    // A press-drag-release on the canvas is under way (set by the canvas tools).
    bool gesture_active = false;
    // A released stroke whose end is still made behind; none once its step is in.
    std::shared_ptr<EndingStroke> ending_stroke;
    // A pan by the middle button, the Hand tool or a held space bar; the origin is the last
    // pointer position in canvas pixels.
    bool middle_pan = false;
    std::pair<double, double> middle_pan_origin{0, 0};
    bool space_held = false;
    bool canvas_focus = false;
    std::optional<std::pair<double, double>> pointer_position;  // picture coordinates
    std::vector<PicturePoint> polygon_points;  // Point-to-point corners collected so far
    std::optional<CropBox> crop_box;
    std::optional<TransformState> transform;
    // The transform whose Apply waits for its full warp (transform_preview.h), kept alive.
    std::shared_ptr<TransformWork> transform_applying;
    std::optional<LiquifyState> liquify;  // present while liquify runs
    std::uint32_t next_liquify_id = 1;
    // Queues the "Liquify" step as a step job (tasks::liquify_job_launcher, set where the
    // editor is given its step jobs), calling `ended` when the job ends however it ended; unset
    // (no executor), the warp runs on the UI thread.
    using LiquifyJobLauncher =
        std::function<void(std::uint32_t tab_id, std::string label,
                           std::shared_ptr<const ops::filters::LiquifyMesh> mesh, IntRect rect,
                           std::uint32_t layer_id, std::function<void()> ended)>;
    LiquifyJobLauncher launch_liquify_job{};
    std::optional<MovePreview> move_preview;
    std::vector<PenPoint> pen_points;  // the pen path being clicked; a PenDrag pulls a handle
    std::vector<PathAnchorRef> selected_anchors;
    std::optional<PathEdit> path_edit;  // a drag of points, handles or a subpath
    // The selection a sheet shows in place of the tab's (refine edge, select by colour).
    std::optional<Selection> preview_selection;
    std::uint64_t preview_selection_serial = 0;  // raised by every change of it
    // The Text tool's options changed: the next render restyles the text layer being edited.
    bool text_style_pending = false;
    // The canvas takes the keyboard focus on the view's next render (a tool was chosen, another
    // picture shows).
    bool focus_canvas_pending = false;
};

// Makes `tool` the active tool: leaving Crop drops its frame, choosing Crop frames the whole
// picture, leaving Point-to-point select forgets its corners. No step.
void select_tool(Editor& editor, Tool tool);
// Ends the gesture without committing it and forgets the crop frame, the transform and the
// collected corners (a tab switch, an open, a revert).
void end_canvas_tools(Editor& editor);
// The tools ended and the previews dropped for another picture on show: the canvas forgets its
// drawn tiles and takes the shown tab's view again.
void reset_tool_states(Editor& editor);
// Drops the previews and redraws the whole picture.
void clear_tool_previews(Editor& editor);
// The pixels the sampling tools read: the active layer's store, or the composite with
// sample_all_layers or a layer without pixels; none without a tab.
std::optional<raster::TiledImage> sample_source(const Editor& editor);

}  // namespace corvel_app::editor
