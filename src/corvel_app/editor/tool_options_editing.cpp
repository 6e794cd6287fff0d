// The canvas tools' setters the options bar, the keys and the commands write through: each keeps
// its value and says what it changed.
#include "corvel_app/editor/tool_options_editing.h"

#include <utility>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/selection_paths_part.h"

namespace corvel_app::editor {
namespace {

// Made at the first use, so installing the call does not depend on the order in which other files'
// statics start. It begins empty, which run_tool_bar_button checks for.
ToolBarButtons& buttons() {
    static ToolBarButtons run;
    return run;
}

}  // namespace

void install_tool_bar_buttons(ToolBarButtons run) {
    buttons() = std::move(run);
}

const ToolBarButtons& tool_bar_buttons() {
    return buttons();
}

bool CanvasTools::mask_editing() const {
    return s_.host->mask_editing();
}

void CanvasTools::set_tool_settings(const tools::ToolSettings& settings, bool restyle_text) {
    tool_settings_ = settings;
    // The flag is only ever set here: a later call with restyle_text false leaves an earlier
    // request standing until drop_text_style_request clears it.
    if (restyle_text) held_.text_style_pending = true;
    s_.changes.announce(ChangeKind::tool);
}

// The function edits the kept settings in place and the announcement follows once it returns, so
// several options changed in one call are announced together.
void CanvasTools::change_tool_settings(const std::function<void(tools::ToolSettings&)>& change) {
    change(tool_settings_);
    s_.changes.announce(ChangeKind::tool);
}

void CanvasTools::store_active_tool(Tool tool) {
    tool_state_.set_tool(tool);
    s_.changes.announce(ChangeKind::tool);
}

// Stores the point without an announcement, unlike the colour and tool setters around it.
void CanvasTools::set_clone_source(std::pair<std::int32_t, std::int32_t> source) {
    tool_state_.set_clone_source(source);
}

void CanvasTools::set_working_colour(bool main, tools::RgbColour colour) {
    tool_state_.set_colour(main, colour);
    s_.changes.announce(ChangeKind::colours);
}

void CanvasTools::swap_colours() {
    tool_state_.swap_colours();
    s_.changes.announce(ChangeKind::colours);
}

void CanvasTools::default_colours() {
    tool_state_.default_colours();
    s_.changes.announce(ChangeKind::colours);
}

void CanvasTools::set_crop_frame(const CropBox& box) {
    // Only a frame already open can be changed; this does not open one.
    if (!held_.crop_box) return;
    held_.crop_box = box;
    // The options bar shows the frame's angle.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
}

void CanvasTools::set_transform_corners(const std::array<PicturePoint, 4>& quad, bool perspective) {
    if (!held_.transform) return;
    // A moved corner announces its preview; the fields and the frame follow here.
    set_transform_quad(quad, perspective);
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
}

void CanvasTools::set_liquify_brush(std::uint8_t mode, float size, float strength) {
    // Outside liquify there is no brush to set, so the call has no effect and announces nothing.
    if (!held_.liquify) return;
    held_.liquify->mode = mode;
    held_.liquify->brush_size = size;
    held_.liquify->strength = strength;
    // The brush outline on the canvas has the new size.
    s_.changes.announce(ChangeKind::tool);
}

void CanvasTools::drop_text_style_request() {
    held_.text_style_pending = false;
}

// Asks the paths part each time and keeps no answer here, so it cannot go stale when the path
// changes.
bool CanvasTools::has_path_outline() const {
    return s_.host->selection_paths().current_path_outline().has_value();
}

void CanvasTools::run_tool_bar_button(std::string_view id) {
    // The parts are references put together for this one call, so the installed function must not
    // keep them beyond the life of what they refer to.
    if (const ToolBarButtons& run = buttons())
        run(ToolBarParts{*this, s_.host->selection_paths(), s_.changes}, id);
}

void CanvasTools::set_space_held(bool held) {
    // A held key may repeat its press; only a real change gets past here, so repeats do not redraw
    // the overlay.
    if (held_.space_held == held) return;
    held_.space_held = held;
    s_.changes.announce(ChangeKind::overlay);
}

void CanvasTools::cancel_transform() {
    if (!held_.transform) return;
    held_.transform.reset();
    // The frame goes, and the options bar's box fields with it.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
}

void CanvasTools::open_transform(const TransformState& t) {
    // Replaces a transform that is already open, without asking.
    held_.transform = t;
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
}

void CanvasTools::drop_collected_points() {
    held_.polygon_points.clear();
    held_.pen_points.clear();
    held_.path_edit.reset();
    s_.changes.announce(ChangeKind::overlay);
}

void CanvasTools::add_polygon_corner(PicturePoint at) {
    held_.polygon_points.push_back(at);
    s_.changes.announce(ChangeKind::overlay);
}

// Hands the corners over and leaves the list empty for the next polygon. Nothing is announced, so
// the overlay hears of it only through what the caller does next.
std::vector<PicturePoint> CanvasTools::take_polygon_corners() {
    return std::exchange(held_.polygon_points, {});
}

void CanvasTools::add_pen_point(PointF p) {
    // Read before the point is added, so it is the new point's index: with two points kept, n is 2
    // and the drag pulls the handle of the third.
    const std::size_t n = held_.pen_points.size();
    held_.pen_points.push_back({false, {}, p});
    held_.gesture = PenDrag{n};
    held_.gesture_active = true;
    announce_path_tools();
}

void CanvasTools::pull_pen_handle(PointF p) {
    const PenDrag* d = held_.gesture ? std::get_if<PenDrag>(&*held_.gesture) : nullptr;
    // The pen drag holds an index, not the point itself, so it can outlast a cleared list; the
    // check keeps such a drag from reaching past the end.
    if (!d || d->index >= held_.pen_points.size()) return;
    PenPoint& pt = held_.pen_points[d->index];
    // Set only once the pointer pulls, so a point placed by a plain click keeps no handle.
    pt.has_handle = true;
    pt.handle = p;
    announce_path_tools();
}

std::vector<PenPoint> CanvasTools::take_pen_points() {
    // Only a pen drag is ended here, as its index would mean nothing once the points are gone. A
    // gesture of another kind goes on.
    if (held_.gesture && std::holds_alternative<PenDrag>(*held_.gesture)) {
        held_.gesture.reset();
        held_.gesture_active = false;
    }
    return std::exchange(held_.pen_points, {});
}

void CanvasTools::choose_anchors(std::vector<PathAnchorRef> anchors) {
    held_.selected_anchors = std::move(anchors);
    announce_path_tools();
}

// The anchors and the edit are both in place before the one announcement, so a listener does not
// see the new edit with the old anchors.
void CanvasTools::begin_path_edit(PathEdit edit, std::vector<PathAnchorRef> anchors) {
    held_.selected_anchors = std::move(anchors);
    held_.path_edit = std::move(edit);
    held_.gesture_active = true;
    announce_path_tools();
}

void CanvasTools::move_path_edit_to(std::vector<Subpath> current) {
    if (!held_.path_edit) return;
    // Only the current outline changes; the rest of the edit stays as it was at the start.
    held_.path_edit->current = std::move(current);
    announce_path_tools();
}

// Ends the gesture and hands the edit over, but leaves the chosen anchors as they are.
std::optional<PathEdit> CanvasTools::take_path_edit() {
    if (!held_.path_edit) return std::nullopt;
    held_.gesture_active = false;
    return std::exchange(held_.path_edit, std::nullopt);
}

void CanvasTools::announce_path_tools() {
    s_.changes.announce(ChangeKind::overlay | ChangeKind::layers);
}

// Swaps the selection on show and returns the one it replaces. Going from none to one, or from one
// to another, adds preview_start; from one to none adds preview_stop; from none to none adds
// neither.
std::optional<Selection> CanvasTools::show_preview_selection(std::optional<Selection> selection) {
    const bool had = held_.preview_selection.has_value();
    std::optional<Selection> leaving = std::exchange(held_.preview_selection, std::move(selection));
    // Counts up at each call, even if the same selection is shown again, so a number noted earlier
    // no longer matches.
    ++held_.preview_selection_serial;
    ChangeKinds also = ChangeKind::selection;
    if (held_.preview_selection)
        also |= ChangeKind::preview_start;
    else if (had)
        also |= ChangeKind::preview_stop;
    s_.host->refresh_canvas(std::nullopt, also);
    return leaving;
}

// Takes the selection off without refreshing the canvas or announcing preview_stop, which
// show_preview_selection with no selection would do.
std::optional<Selection> CanvasTools::take_preview_selection() {
    ++held_.preview_selection_serial;
    return std::exchange(held_.preview_selection, std::nullopt);
}

bool CanvasTools::take_focus_request() {
    // Reading the request also clears it, so one request moves the focus once.
    return std::exchange(held_.focus_canvas_pending, false);
}

bool CanvasTools::start_liquify() {
    // The picture's own announcement comes from the preview the start puts on show.
    if (!begin_liquify()) return false;
    s_.changes.announce(ChangeKind::tool | ChangeKind::overlay);
    return true;
}

void CanvasTools::canvas_input_shown() {
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool | ChangeKind::layers |
                        ChangeKind::status);
}

}  // namespace corvel_app::editor
