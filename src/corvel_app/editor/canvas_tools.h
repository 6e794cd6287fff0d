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

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/preview_part.h"
#include "corvel_app/editor/tab_parts.h"
#include "raster/tiled_image.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

// What the canvas tools hold between the events of the window, beside the gesture under way:
// the canvas tools part keeps one (`CanvasTools::held`).
struct CanvasToolsState {
    std::optional<PointerGesture> gesture;  // none: no drag is under way
    // A press-drag-release on the canvas is under way (set by the canvas tools).
    bool gesture_active = false;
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

// What the canvas tools need of the tabs and the canvas's show besides the commit road; the hub
// fills it, a test may fake it. UI thread only.
class CanvasToolsHost {
  public:
    // The shown tab's layer mask takes the paint.
    virtual bool mask_editing() const = 0;
    // Undo (true) or Redo on the shown tab, as the menu's.
    virtual void undo_redo(bool undo, Instant now) = 0;
    // Hands the canvas `document` in place of the shown tab's picture and announces `changed`.
    virtual void show_working_document(const raster::Document& document,
                                       std::optional<IntRect> changed) = 0;
    // The quick mask's overlay made again for the shown tab, or dropped without one.
    virtual void update_quick_mask_overlay() = 0;
    // A painted selection's stroke (quick mask) commits its selection step.
    virtual void commit_painted_selection(BrushStroke stroke) = 0;

    virtual ~CanvasToolsHost() = default;
};

// What the hub builds the canvas tools with.
struct CanvasToolsServices {
    DocumentEditing& editing;  // the shown tab, the commits, the toasts, the change signal
    ChangeSignal& changes;
    std::unique_ptr<CanvasToolsHost> host;
    // The canvas port and the executor as the program hands them in (either may be null).
    const EditorServices& ports;
    const EditorHooks& hooks;  // the pen's pressure
    tools::ToolState& tool_state;
    const tools::ToolSettings& tool_settings;
    CanvasShowState& show;
    const PreviewPart& preview;
    PerTab<TabView>& views;
    PerTab<TabWork>& work;
};

// The canvas tools: what they hold between events, the active tool's choice, and the roads of
// the strokes. Built by the hub with the services it needs; UI thread only.
class CanvasTools {
  public:
    explicit CanvasTools(CanvasToolsServices services);
    CanvasTools(const CanvasTools&) = delete;
    CanvasTools& operator=(const CanvasTools&) = delete;

    // What the tools hold between events, written by the canvas's input while it lasts.
    CanvasToolsState& held() { return held_; }
    const CanvasToolsState& held() const { return held_; }

    // ---- The tools as a whole ----
    // Makes `tool` the active tool: leaving Crop drops its frame, choosing Crop frames the whole
    // picture, leaving Point-to-point select forgets its corners. No step.
    void select_tool(Tool tool);
    // Ends the gesture without committing it and forgets the crop frame, the transform and the
    // collected corners (a tab switch, an open, a revert).
    void end_canvas_tools();
    // The tools ended and the previews dropped for another picture on show: the canvas forgets
    // its drawn tiles and takes the shown tab's view again.
    void reset_tool_states();
    // Drops the tools' previews and redraws the whole picture.
    void clear_tool_previews();
    // The pixels the sampling tools read: the active layer's store, or the composite with
    // sample_all_layers or a layer without pixels; none without a tab.
    std::optional<raster::TiledImage> sample_source();

    // ---- Paint strokes: the press starts one (or refuses with a toast), the moves advance
    //      it, the release commits one step labelled by the tool ----
    void begin_stroke(PicturePoint at, bool alt);
    void quick_mask_stroke_start(PicturePoint at, bool alt);
    // Draws the dabs placed since the last call into the working document and shows it.
    void refresh_stroke_area(BrushStroke& stroke);
    // The pointer moved on while painting: the dabs up to `sample` are placed and shown.
    void advance_stroke(BrushStroke& stroke, const raster::BrushSample& sample);
    void finish_stroke(BrushStroke stroke);
    // The release of a paint stroke. A stroke shown first on the canvas, with an executor to
    // hand its end back, answers at once: its live tiles go on showing it while the full-size
    // pass under way and the dabs still waiting are laid behind, and the step comes in on the UI
    // thread once they are. Any other stroke is finished here and now.
    void release_stroke(std::unique_ptr<BrushStroke> stroke);
    // A released stroke whose end is still made behind is waited for and its step committed
    // now, so that what comes next sees it; nothing when there is none. Taken at the entries
    // that read or change the shown tab's history or picture, or leave the tab or the tool.
    void finish_released_stroke();
    // An undo of the shown tab's released stroke while its end is still made behind: the
    // stroke's live tiles go at once, so the picture from before it shows in the next frame, and
    // its step, once it comes, is undone as it is committed (a redo brings it back). False when
    // there is no such stroke, or when its end is done and its step may simply be committed and
    // undone.
    bool take_back_released_stroke();
    // A released stroke's end is still made behind.
    bool stroke_ending() const { return ending_stroke_ != nullptr; }
    // The pressure (0 to 1) of the newest pen sample, 1 without a pen.
    float pen_pressure() const;

  private:
    void commit_stroke(BrushStroke stroke, IntRect bounds);

    CanvasToolsServices s_;
    CanvasToolsState held_;
    // A released stroke whose end is still made behind; none once its step is in.
    std::shared_ptr<EndingStroke> ending_stroke_;
    // Gone with the part: a stroke's end landing later finds no tools to commit to.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace corvel_app::editor
