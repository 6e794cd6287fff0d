#pragma once
// The canvas tools as a whole: choosing the active tool, ending or resetting what the tools hold
// between events (the crop frame, the transform, the corners, liquify, the previews), and the
// pixels the sampling tools read. Qt-free; UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/preview_part.h"
#include "corvel_app/editor/tab_parts.h"
#include "corvel_app/editor/tool_behaviour.h"
#include "corvel_app/ops/gradient.h"
#include "corvel_app/ops/refusal.h"
#include "raster/tiled_image.h"
#include "raster/transform.h"
#include "records/layer_extra.h"
#include "shell/preferences.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

// What the canvas tools hold between the events of the window, beside the gesture under way:
// the canvas tools part keeps one, which everyone reads (`CanvasTools::held`) and only the part
// writes, through its operations.
struct CanvasToolsState {
    std::optional<PointerGesture> gesture;  // none: no drag is under way
    // The tool families' behaviours, each with the drag it may have under way.
    ToolBehaviours behaviours;
    // A press-drag-release on the canvas is under way (set by the canvas tools): a gesture or
    // a behaviour's drag.
    bool gesture_active = false;
    // A pan by the middle button, the Hand tool or a held space bar; the origin is the last
    // pointer position in canvas pixels.
    bool middle_pan = false;
    std::pair<double, double> middle_pan_origin{0, 0};
    bool space_held = false;
    std::optional<std::pair<double, double>> pointer_position;  // picture coordinates
    std::vector<PicturePoint> polygon_points;  // Point-to-point corners collected so far
    std::optional<CropBox> crop_box;
    std::optional<TransformState> transform;
    // The transform whose Apply waits for its full warp (transform_preview.h), kept alive.
    std::shared_ptr<TransformWork> transform_applying;
    std::optional<LiquifyState> liquify;  // present while liquify runs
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

class SelectionPathsPart;
struct CanvasToolsTesting;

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
    // The same for a document nobody changes any more (a move's preview), shown without a copy.
    virtual void show_shared_document(std::shared_ptr<const raster::Document> document,
                                      std::optional<IntRect> changed) = 0;
    // The quick mask's overlay made again for the shown tab, or dropped without one.
    virtual void update_quick_mask_overlay() = 0;
    // A painted selection's stroke (quick mask) commits its selection step.
    virtual void commit_painted_selection(BrushStroke stroke) = 0;
    // The document the canvas shows: a sheet's preview, the quick mask's overlay, else the
    // shown tab's; none without a tab.
    virtual const raster::Document* shown_document() const = 0;
    virtual void set_active_layer(std::uint32_t layer_id) = 0;
    // The inspector's Text tab opens with its box focused: the text all selected (a new text
    // layer), else the caret at its end.
    virtual void open_text_editing(bool select_all) = 0;
    // The open tab `id`; none once it is closed.
    virtual DocumentTab* tab_by_id(std::uint32_t id) = 0;
    // Fits the shown picture with 48 px to spare, at once.
    virtual void fit_on_screen() = 0;
    // Hands the canvas the shown picture again and announces it with `also`.
    virtual void refresh_canvas(std::optional<IntRect> changed, ChangeKinds also) = 0;
    // A first look (editor/refresh.h): the level it is made at for the shown tab (0: none), its
    // showing and its end.
    virtual std::uint32_t first_look_level() const = 0;
    virtual void show_first_look(raster::Document reduced, std::uint32_t level) = 0;
    virtual void drop_first_look() = 0;
    // A step came into tab `tab_id` behind the one shown.
    virtual void step_job_committed(std::uint32_t tab_id) = 0;
    // The selection, the paths and the quick mask the selection and path gestures work on.
    virtual SelectionPathsPart& selection_paths() = 0;
    // The point moved to the nearest guide, grid line or picture edge within reach, when
    // snapping is on; the correction that snaps a moved box's edges and centre lines.
    virtual PicturePoint snap_point(PicturePoint at) const = 0;
    virtual std::pair<double, double> snap_box(const IntRect& box) const = 0;
    // The tiles the drawn selections are made in.
    virtual std::shared_ptr<raster::TilePool> tile_pool() const = 0;
    // The inspector's text box drops what was typed into it (undo refills it from the layer).
    virtual void drop_text_input() = 0;

    virtual ~CanvasToolsHost() = default;
};

// A tool's edit refused: `why` as a sticky toast.
void refuse_tool(DocumentEditing& editing, std::string_view why);

// What the hub builds the canvas tools with.
struct CanvasToolsServices {
    DocumentEditing& editing;  // the shown tab, the commits, the toasts, the change signal
    ChangeSignal& changes;
    std::unique_ptr<CanvasToolsHost> host;
    // The canvas port and the executor as the program hands them in (either may be null).
    const EditorServices& ports;
    const EditorHooks& hooks;               // the pen's pressure
    const shell::Preferences& preferences;  // the options bar's hints, the keys' simple mode
    CanvasShowState& show;
    PreviewPart& preview;  // what liquify shows in place of the tab's picture
    // Each tab's view of the canvas (the canvas view part's): the view a tab shown again takes,
    // and the channel a stroke's first look is shown in.
    const PerTab<TabView>& views;
};

// The canvas tools: what they hold between events, the active tool's choice, and the roads of
// the strokes. Built by the hub with the services it needs; UI thread only.
class CanvasTools {
  public:
    explicit CanvasTools(CanvasToolsServices services);
    CanvasTools(const CanvasTools&) = delete;
    CanvasTools& operator=(const CanvasTools&) = delete;

    // What the tools hold between events, for reading: only the part's own operations write it.
    const CanvasToolsState& held() const { return held_; }

    // ---- The active tool, its options and the working colours, as the options bar, the
    //      rail, the keys and the colour commands read and write them. Each setter says what
    //      it changed, so a write never announces by hand ----
    const tools::ToolSettings& tool_settings() const { return tool_settings_; }
    // The active tool, the clone source and the working colours.
    const tools::ToolState& tool_state() const { return tool_state_; }
    Tool active_tool() const { return tool_state_.tool(); }
    // The preferences the bar's hints and the tool letters follow.
    const shell::Preferences& current_preferences() const { return s_.preferences; }
    // The shown tab's layer mask is what edits change (false without a tab).
    bool mask_editing() const;
    // The road of the steps the options lead to (the Text tool's style on the active text
    // layer).
    DocumentEditing& document_editing() { return s_.editing; }
    // Keeps `settings` as the tool settings; `restyle_text` asks the next render for the Text
    // tool's style update. Announced as a change of the tool's options even when nothing
    // differs, so the control that wrote shows the value kept (a clamped entry).
    void set_tool_settings(const tools::ToolSettings& settings, bool restyle_text);
    // The same as a change of the settings as they stand (a digit's opacity, a bracket's size).
    void change_tool_settings(const std::function<void(tools::ToolSettings&)>& change);
    // Only stores `tool` as the active one, with nothing else coming or going.
    void store_active_tool(Tool tool);
    // The Clone tool's source, in picture pixels.
    void set_clone_source(std::pair<std::int32_t, std::int32_t> source);
    // The main (true) or the second working colour becomes `colour`: a sheet's chosen colour,
    // the picker's sample. A change of the colours alone.
    void set_working_colour(bool main, tools::RgbColour colour);
    // The two working colours swapped, or put back to black over white; a change of the
    // colours alone.
    void swap_colours();
    void default_colours();
    // The open crop frame becomes `box`, drawn over the picture; nothing while none is open.
    void set_crop_frame(const CropBox& box);
    // The open free transform's corners and perspective; its preview follows. Nothing while
    // none is open.
    void set_transform_corners(const std::array<PicturePoint, 4>& quad, bool perspective);
    // The running liquify's brush (mode 0 push to 4 restore); nothing while liquify is closed.
    void set_liquify_brush(std::uint8_t mode, float size, float strength);
    // The path tools have a path to work on: the pen's, the one being edited or the chosen one.
    bool has_path_outline() const;
    // The Text tool's style update the last writes asked for is under way: the next render asks
    // again only after another write.
    void drop_text_style_request();
    // Runs a button of the bar whose owner sits above the editor (the path buttons, liquify's
    // Start over, Cancel and Apply, the font), through `install_tool_bar_buttons`.
    void run_tool_bar_button(std::string_view id);

    // ---- What the canvas's input, the commands and the sheets change of what the tools hold
    //      between events (the drags the tools track themselves, the transform's frame, the
    //      corners and points collected, the sheet's selection), and the end of a press or a
    //      key. Each says what it changed ----
    // A drag the canvas tools track themselves begins (a guide pulled off a ruler, a handle of
    // the transform's frame, the lasso): its moves and its release come to the tools.
    template <class Drag>
    void begin_gesture(Drag drag) {
        // Built in place as its own alternative: moving a whole variant in made GCC 12 see the
        // lasso's storage as read before it was written.
        held_.gesture.emplace(std::in_place_type<Drag>, std::move(drag));
        held_.gesture_active = true;
        announce_gesture();
    }
    // A press while liquify runs: a new run of dabs starts at `at`, not joined to the last.
    void start_liquify_dabs(PicturePoint at);
    // The space bar is held (true) or let go: while held, every tool's press pans the view.
    // Announced as a change of what is drawn over the picture (the hand's cursor) when it
    // changed.
    void set_space_held(bool held);
    // The open free transform goes without a step (Escape); nothing while none is open.
    void cancel_transform();
    // A free transform of the whole `t` opens (the Free transform command on a layer without
    // content bounds of its own), replacing one open.
    void open_transform(const TransformState& t);
    // The Point-to-point corners, the pen's points and the path drag under way are forgotten
    // without a step (Escape).
    void drop_collected_points();
    // The canvas outlines `selection` in place of the tab's (none: the tab's again), for a
    // sheet's preview (refine edge, select by colour); the canvas takes the picture again and
    // hears the selection change, with the preview's start, or its stop when one went. The
    // selection it replaces is handed back for the caller to free off the UI thread.
    [[nodiscard]] std::optional<Selection> show_preview_selection(
        std::optional<Selection> selection);
    // The sheet's selection leaves (handed back to be freed) and the outline's serial moves on
    // even without one, since the selection it stood for may have become the tab's. Not
    // announced: the step or the sheet's close that follows says what changed.
    [[nodiscard]] std::optional<Selection> take_preview_selection();
    // The canvas was asked to take the keyboard focus (a tool chosen, another picture shown):
    // true once per request, and the request is gone. Not announced: nothing shows the request,
    // and the view that takes it does so while it brings itself up to date.
    bool take_focus_request();
    // Liquify starts on the active pixel layer (`begin_liquify`), and the options bar shows its
    // brush; false when the layer is not one of pixels.
    bool start_liquify();
    // What a press or a key shows besides the steps it commits (which announce themselves): the
    // gesture's frame over the picture, the tool's state and the status bar.
    void canvas_input_shown();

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
    // The live preview, the text box, the transform and the crop frame go, the canvas redraws
    // the whole picture and the views hear that the picture, the outline and the panels changed.
    void drop_tool_previews();
    // True from a canvas gesture's press to its release.
    bool gesture_running() const { return held_.gesture_active || held_.gesture; }
    // The picture point under the pointer, none once it left the canvas. Not announced: the
    // canvas and the status bar that show it repaint on the pointer's own events.
    void keep_pointer_position(std::optional<std::pair<double, double>> at) {
        held_.pointer_position = at;
    }
    // The pixels the sampling tools read: the active layer's store, or the composite with
    // sample_all_layers or a layer without pixels; none without a tab.
    std::optional<raster::TiledImage> sample_source();

    // ---- The active tool's family behaviour (editor/tool_behaviour.h) ----
    // What a behaviour works through for one event.
    ToolContext tool_context();
    // The press handed to the active tool's behaviour; false when its family has none and the
    // caller handles the press.
    bool press_tool_behaviour(const ToolPress& press);
    // The press handed to the behaviour of `family`, whatever the active tool.
    bool press_family(tools::Press family, const ToolPress& press);
    // The key handed to the active tool's behaviour; true when it used the key.
    bool key_tool_behaviour(std::string_view key, const Modifiers& modifiers);

    // ---- The path tools' records the selection and paths part works on (editor/paths.cpp,
    //      editor/selection_tools.cpp): the polygon's corners, the pen's points and the drag of
    //      a handle, the drag of points and the chosen anchors. A change of the pen's or the
    //      path's records is announced as what is drawn over the picture and the window's (the
    //      Paths panel lists the work path and follows the chosen anchors); a taking is said by
    //      the step or the redraw that follows it ----
    // The polygon's next corner, drawn over the picture.
    void add_polygon_corner(PicturePoint at);
    [[nodiscard]] std::vector<PicturePoint> take_polygon_corners();
    // The pen's next point at `p`; the drag until the release pulls its handle.
    void add_pen_point(PointF p);
    // The handle of the point the pen's drag pulls goes to `p`; nothing without that drag.
    void pull_pen_handle(PointF p);
    // The pen's points leave, and the drag of a handle ends.
    [[nodiscard]] std::vector<PenPoint> take_pen_points();
    // The chosen anchors become `anchors` (none: no anchor chosen).
    void choose_anchors(std::vector<PathAnchorRef> anchors);
    // A drag of points, handles or a subpath begins, with `anchors` chosen.
    void begin_path_edit(PathEdit edit, std::vector<PathAnchorRef> anchors);
    // The dragged subpaths as they stand at the pointer; nothing without a drag of points.
    void move_path_edit_to(std::vector<Subpath> current);
    // The drag of points ends and leaves; none without one.
    [[nodiscard]] std::optional<PathEdit> take_path_edit();

    // ---- The pointer over the canvas (canvas pixels): a move pans the view, advances the
    //      stroke or tracks the drag gesture under way; the release commits the finished
    //      gesture as one step ----
    void canvas_pointer_move(double x, double y, const Modifiers& modifiers);
    void canvas_pointer_up(const Modifiers& modifiers);
    // The view's pan begins at (x, y), in canvas pixels: the Hand, the middle button or a held
    // space bar; the moves carry the picture with the pointer until the release. Announced as
    // a change of what is drawn over the picture (the grabbing hand).
    void begin_view_pan(double x, double y);

    // ---- Paint strokes: the press starts one (or refuses with a toast), the moves advance
    //      it, the release commits one step labelled by the tool ----
    // The stroke begun with its first dab, for the stroke tools' behaviour to carry on; none
    // when refused.
    std::unique_ptr<BrushStroke> begin_stroke(PicturePoint at, bool alt);
    std::unique_ptr<BrushStroke> quick_mask_stroke_start(PicturePoint at, bool alt);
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
    // The released stroke whose end is still made behind; none once its step is in.
    const EndingStroke* ending_stroke() const { return ending_stroke_.get(); }
    // The pressure (0 to 1) of the newest pen sample, 1 without a pen.
    float pen_pressure() const;

    // ---- The tools that paint or repair on one gesture: Fill, Erase similar colour, the
    //      colour picker, the Text click, and the commits of the Gradient, Shape and Patch
    //      drags ----
    // The working colours in the shown picture's colour mode (main, second); RGB without one.
    std::pair<std::vector<float>, std::vector<float>> mode_colours() const;
    // Commits a tool's change of `doc`, shows its refusal, or does nothing for an empty rect.
    void commit_tool_edit(std::string label, raster::Document doc,
                          const ops::EditResult<IntRect>& result);
    void commit_gradient_drag(std::string label, ops::GradientSpec spec);
    void commit_patch_drag(std::string label, const Selection& selection, std::uint32_t layer_id,
                           std::int32_t dx, std::int32_t dy);
    // The commits of finished moves and their previews (editor/gesture_commits.cpp), each one
    // step of the shown tab or, refused, a toast saying why and no change. The commit of a
    // finished move: the selected pixels or the whole layer by the offset.
    void commit_move_drag(std::string label, std::optional<Selection> selection, std::int32_t dx,
                          std::int32_t dy, std::uint32_t layer_id, bool moves_selection);
    // Shows `dx`, `dy` of the move on the canvas without a step.
    void preview_move_drag(std::uint32_t layer_id, std::int32_t dx, std::int32_t dy,
                           bool moves_selection);
    // The Red eye tool's repair of `box` on the layer, as the step `label`.
    void remove_red_eye(std::string label, IntRect box, std::uint32_t layer_id);
    // The region of colour similar to the clicked pixel (tolerance, contiguous, smooth edges).
    std::optional<Selection> similar_colour_region(double x, double y);
    void fill_at(double x, double y);
    void erase_similar_colour(double x, double y);
    void pick_colour_at(double x, double y, bool main);
    // A click of the Text tool: a visible text layer within 4 pixels of its drawn pixels is
    // chosen for editing; elsewhere a new "Your text" layer starts at the point, one step.
    void text_tool_click(double x, double y);
    // The Shapes tool's options as the spec of a new shape over the box (x1, y1)-(x2, y2).
    records::ShapeSpec shape_from_options(double x1, double y1, double x2, double y2) const;
    // A new shape layer above `above` (on top without one), made active, as one step.
    void commit_shape_drag(std::string label, records::ShapeSpec spec,
                           std::optional<std::uint32_t> above);

    // ---- Liquify on the active pixel layer: each dab reshapes a coarse mesh of displacements
    //      and renders its area in the background, one render at a time; apply commits
    //      "Liquify" ----
    // Queues the "Liquify" step as a step job (tasks::liquify_job_launcher), calling `ended`
    // when the job ends however it ended; unset (no executor), the warp runs on the UI thread.
    using LiquifyJobLauncher =
        std::function<void(std::uint32_t tab_id, std::string label,
                           std::shared_ptr<const ops::filters::LiquifyMesh> mesh, IntRect rect,
                           std::uint32_t layer_id, std::function<void()> ended)>;
    // Set where the editor is given its step jobs.
    void set_liquify_job_launcher(LiquifyJobLauncher launcher) {
        launch_liquify_job_ = std::move(launcher);
    }
    // False when the shown tab has no active pixel layer.
    bool begin_liquify();
    void liquify_dab(PicturePoint p);
    void apply_liquify();
    void cancel_liquify();
    // Start over: a fresh mesh over the current picture.
    void reset_liquify();

    // ---- The crop frame and the free transform: hit tests in 8 view pixels, the drag of a
    //      handle, the transform's preview and the commits "Transform" and "Crop" ----
    std::optional<Handle> hit_transform_handle(PicturePoint p) const;
    void drag_transform_handle(Handle handle, const std::array<PicturePoint, 4>& quad_at_press,
                               PicturePoint press, PicturePoint current, bool corner_key,
                               bool shift);
    // Starts a free transform of the active layer's content; false when it has none.
    bool begin_free_transform();
    void preview_transform();
    // The quad set from typed values (the options bar's box fields): the content is previewed
    // at once, as after a drag; the same quad again renders nothing.
    void set_transform_quad(const std::array<PicturePoint, 4>& quad, bool perspective);
    void apply_transform();
    std::optional<Handle> hit_crop_handle(PicturePoint p) const;
    CropBox box_after_drag(Handle handle, const CropBox& at_press, PicturePoint press,
                           PicturePoint current, bool shift) const;
    void crop_box_to_picture_size();
    // The crop of the frame (turned when its angle is over 0.01 degrees) as the step "Crop".
    void commit_crop();
    // The transform's preview made off the UI thread (editor/transform_preview.h): asks for
    // the look of the quad as it is now at once and, with `full`, the full-resolution warp after
    // it; without an executor the full warp is made here and shown.
    void request_transform_preview(bool full);
    // Reduces the transform's layer (and the rest of the picture) to the level its looks will
    // be made at, on the workers, so that the first value typed finds them made.
    void prepare_transform_preview();
    // The kept full-resolution result when it answers the transform's current quad on the
    // current tab as it is; taking it leaves none kept.
    std::optional<raster::Document> take_full_transform();
    // True when the full-resolution result of the latest request is shown.
    bool transform_preview_settled() const;
    // Apply of `t` (taken off the tools already) through `m` when its full warp is not made
    // yet: the warp under way for this quad, or a new one, is committed when it arrives, with a
    // notice of the work meanwhile; the look stays on the canvas until then and input goes on.
    // False without an executor or a tab, or while another Apply waits: the caller warps on
    // the spot.
    bool apply_transform_when_warped(TransformState t, const raster::Matrix3& m);
    // True while an Apply waits for its warp on the shown tab.
    bool transform_apply_pending();
    // An undo while an Apply waits for its warp takes that Apply back: nothing is committed and
    // the picture shows as it was. True when there was one to take back.
    bool take_back_transform_apply();

    // ---- What the history brush paints back to in each tab ----
    // The picture tab `tab` as it stands: the tab opened, its history started over, or the
    // History tab's source chosen (a shallow copy, sharing its tiles).
    void take_history_source(std::uint32_t tab, const raster::Document& picture);
    const raster::Document& history_source(std::uint32_t tab) const {
        return history_sources_.of(tab);
    }
    // The tab went.
    void forget_tab(std::uint32_t tab) { history_sources_.forget(tab); }

  private:
    // Tests plant what no operation makes through it (tests/support/canvas_tools_testing.h).
    friend struct CanvasToolsTesting;

    double zoom() const;
    // What a pointer gesture shows besides its commits: its frame, band or ring over the
    // picture, and the status bar's pointer position and size.
    void announce_gesture();
    // The pen's and the path's records changed: drawn over the picture, listed in the Paths panel.
    void announce_path_tools();
    void start_liquify_preview();
    void finish_liquify_preview(std::uint32_t liquify_id, IntRect rect, raster::FloatBuffer pixels);
    void commit_stroke(BrushStroke stroke, IntRect bounds);

    CanvasToolsServices s_;
    // The active tool, the clone source and the working colours, and the tools' options: the
    // part's own, which everyone else reads through it.
    tools::ToolState tool_state_;
    tools::ToolSettings tool_settings_;
    CanvasToolsState held_;
    PerTab<raster::Document> history_sources_;
    // A released stroke whose end is still made behind; none once its step is in.
    std::shared_ptr<EndingStroke> ending_stroke_;
    std::uint32_t next_liquify_id_ = 1;
    LiquifyJobLauncher launch_liquify_job_{};
    // Gone with the part: a stroke's end landing later finds no tools to commit to.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace corvel_app::editor
