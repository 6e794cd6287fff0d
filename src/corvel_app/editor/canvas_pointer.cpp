// Pointer moves and releases over the canvas: they move the view, go to the tool behaviour whose
// drag is under way or track the drag gestures the canvas tools still keep, and commit the
// finished gesture as one step.
#include <cmath>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tool_behaviours/selection_drags.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

void CanvasTools::announce_gesture() {
    s_.changes.announce(Change{ChangeKind::overlay | ChangeKind::status, std::nullopt});
}

// The branches are ordered by precedence: the first one that holds takes the move, and
// canvas_pointer_up asks in the same order.
void CanvasTools::canvas_pointer_move(double x, double y, const Modifiers& m) {
    canvas::view::TileCanvas* c = s_.show.canvas;
    if (held_.middle_pan) {
        // Pan works in view coordinates, and the origin follows the pointer so each move adds only
        // its own distance: from x 100 to 110, then 115, pans by 10, then 5.
        const double dx = x - held_.middle_pan_origin.first,
                     dy = y - held_.middle_pan_origin.second;
        held_.middle_pan_origin = {x, y};
        if (c) {
            canvas::view::ViewTransform t = c->view.transform;
            t.pan_x += dx;
            t.pan_y += dy;
            c->change_view(t, std::nullopt, std::nullopt);
        }
        s_.changes.announce(Change{ChangeKind::view, std::nullopt});
        return;
    }
    // Without a canvas there is no view to convert through, and the coordinates are used as they
    // came.
    PicturePoint at{x, y};
    if (c) {
        const canvas::view::Point p = c->view_to_picture_point(x, y);
        at = {p.x, p.y};
    }
    held_.pointer_position = std::pair{at.x, at.y};
    // An open liquify session takes the move even with the pointer up; then it only announces and
    // lays no dab.
    if (held_.liquify) {
        if (held_.liquify->pointer_down) liquify_dab(at);
        announce_gesture();
        return;
    }
    if (held_.path_edit) {
        s_.host->selection_paths().move_path_edit({at.x, at.y});
        return;
    }
    if (ToolBehaviour* b = held_.behaviours.dragging()) {
        // What the behaviour's setters announce joins the move's one announcement.
        const ChangeSignal::Hold hold = s_.changes.hold();
        b->move(tool_context(), at, m);
        if (b->shows_moves()) announce_gesture();
        return;
    }
    if (!held_.gesture) {
        announce_gesture();
        return;
    }
    PointerGesture& g = *held_.gesture;
    if (auto* d = std::get_if<LassoDrag>(&g)) {
        extend_lasso(*d, at, zoom());
    } else if (std::holds_alternative<PenDrag>(g)) {
        // Returns past the shared announcement below, leaving the pen's drag to the selection
        // paths part.
        s_.host->selection_paths().drag_pen_handle({at.x, at.y});
        return;
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        // A vertical guide is placed by x alone, a horizontal one by y.
        d->position = d->vertical ? at.x : at.y;
    } else if (auto* d = std::get_if<TransformDrag>(&g)) {
        drag_transform_handle(d->handle, d->quad, d->press, at, d->corner_key, m.shift);
    }
    announce_gesture();
}

// Takes view coordinates, not picture ones, since canvas_pointer_move subtracts this origin from
// its raw x and y.
void CanvasTools::begin_view_pan(double x, double y) {
    held_.middle_pan = true;
    held_.middle_pan_origin = {x, y};
    s_.changes.announce(ChangeKind::overlay);
}

// No position comes with the release: a gesture ends with what its last move stored, such as the
// guide's position.
void CanvasTools::canvas_pointer_up(const Modifiers& m) {
    if (held_.middle_pan) {
        held_.middle_pan = false;
        s_.changes.announce(Change{ChangeKind::view, std::nullopt});
        return;
    }
    if (held_.liquify && held_.liquify->pointer_down) {
        // Only the press ends; the session stays in held_, so later moves still go to it.
        held_.liquify->pointer_down = false;
        return;
    }
    if (held_.path_edit) {
        s_.host->selection_paths().end_path_edit();
        return;
    }
    if (ToolBehaviour* b = held_.behaviours.dragging()) {
        // Held until the return, so what the release announces goes out together with the
        // announcement below.
        const ChangeSignal::Hold hold = s_.changes.hold();
        held_.gesture_active = false;
        b->release(tool_context(), m);
        announce_gesture();
        return;
    }
    if (!held_.gesture) return;
    // Moving out of the optional leaves it engaged, hence the reset. It comes before the commits,
    // so whatever they call finds no gesture under way.
    PointerGesture g = std::move(*held_.gesture);
    held_.gesture.reset();
    held_.gesture_active = false;
    // A pen drag matches none of these branches: its release just clears the gesture and
    // announces.
    if (auto* d = std::get_if<LassoDrag>(&g)) {
        close_lasso(tool_context(), *d);
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        add_guide(s_.editing, d->vertical, d->position);
    } else if (std::holds_alternative<TransformDrag>(g)) {
        preview_transform();
    }
    announce_gesture();
}

}  // namespace corvel_app::editor
