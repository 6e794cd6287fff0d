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
#include "l10n/canvas_tool_texts.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

void CanvasTools::announce_gesture() {
    s_.changes.announce(Change{ChangeKind::overlay | ChangeKind::window, std::nullopt});
}

void CanvasTools::deselect_by_click() {
    s_.host->selection_paths().apply_selection_change(
        std::string(l10n::canvas_tools().step_deselect), std::nullopt);
}

void CanvasTools::canvas_pointer_move(double x, double y, const Modifiers& m) {
    canvas::view::TileCanvas* c = s_.show.canvas;
    if (held_.middle_pan) {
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
    PicturePoint at{x, y};
    if (c) {
        const canvas::view::Point p = c->view_to_picture_point(x, y);
        at = {p.x, p.y};
    }
    held_.pointer_position = std::pair{at.x, at.y};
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
        b->move(tool_context(), at, m);
        if (b->shows_moves()) announce_gesture();
        return;
    }
    if (!held_.gesture) {
        announce_gesture();
        return;
    }
    PointerGesture& g = *held_.gesture;
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        d->current = s_.host->snap_point(at);
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        if (d->points.empty() ||
            std::hypot(at.x - d->points.back().x, at.y - d->points.back().y) * zoom() > 1.5)
            d->points.push_back(at);
    } else if (std::holds_alternative<SelectionPaintDrag>(g)) {
        s_.host->selection_paths().paint_selection_dab(at);
        return;
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        std::int32_t dx = round_offset(at.x - d->press.x), dy = round_offset(at.y - d->press.y);
        if (d->box_valid) {
            const IntRect moved{raster::sat_add(d->box.x0, dx), raster::sat_add(d->box.y0, dy),
                                raster::sat_add(d->box.x1, dx), raster::sat_add(d->box.y1, dy)};
            const auto [sx, sy] = s_.host->snap_box(moved);
            dx = raster::sat_add(dx, round_offset(sx));
            dy = raster::sat_add(dy, round_offset(sy));
        }
        if (m.shift) {
            if (std::abs(std::int64_t(dx)) <= std::abs(std::int64_t(dy)))
                dx = 0;
            else
                dy = 0;
        }
        if (dx == d->dx && dy == d->dy) return;
        d->dx = dx, d->dy = dy;
        preview_move_drag(d->layer_id, dx, dy, d->had_selection);
    } else if (std::holds_alternative<PenDrag>(g)) {
        s_.host->selection_paths().drag_pen_handle({at.x, at.y});
        return;
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        d->position = d->vertical ? at.x : at.y;
    } else if (auto* d = std::get_if<TransformDrag>(&g)) {
        drag_transform_handle(d->handle, d->quad, d->press, at, d->corner_key, m.shift);
    } else if (auto* d = std::get_if<CropDrag>(&g)) {
        const CropBox b =
            box_after_drag(d->handle, d->box_at_press, d->press, s_.host->snap_point(at), m.shift);
        if (held_.crop_box) held_.crop_box = b;
    }
    announce_gesture();
}

void CanvasTools::begin_view_pan(double x, double y) {
    held_.middle_pan = true;
    held_.middle_pan_origin = {x, y};
}

void CanvasTools::canvas_pointer_up(const Modifiers& m) {
    if (held_.middle_pan) {
        held_.middle_pan = false;
        s_.changes.announce(Change{ChangeKind::view, std::nullopt});
        return;
    }
    if (held_.liquify && held_.liquify->pointer_down) {
        held_.liquify->pointer_down = false;
        return;
    }
    if (held_.path_edit) {
        s_.host->selection_paths().end_path_edit();
        return;
    }
    if (ToolBehaviour* b = held_.behaviours.dragging()) {
        held_.gesture_active = false;
        b->release(tool_context(), m);
        announce_gesture();
        return;
    }
    if (!held_.gesture) return;
    PointerGesture g = std::move(*held_.gesture);
    held_.gesture.reset();
    held_.gesture_active = false;
    const auto& t = l10n::canvas_tools();
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        const bool plain = d->mode == 0;
        const auto r = drag_rect_normalize(d->start, d->current, plain && m.shift, plain && m.alt);
        if (r[2] - r[0] < 1 || r[3] - r[1] < 1) {
            if (plain) deselect_by_click();
        } else {
            const IntRect picture = s_.host->selection_paths().shown_picture_rect();
            Selection shape =
                tool_is(s_.tool_state.tool(), tools::kind::oval)
                    ? raster::mask_from_ellipse(r[0], r[1], r[2], r[3], s_.tool_settings.anti_alias,
                                                s_.host->tile_pool(), picture)
                    : raster::mask_from_rect(r[0], r[1], r[2], r[3], s_.tool_settings.anti_alias,
                                             s_.host->tile_pool(), picture);
            s_.host->selection_paths().commit_selection(std::move(shape), d->mode);
        }
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        if (d->points.size() > 2) {
            std::vector<raster::PointF> poly;
            for (const PicturePoint& p : d->points) poly.push_back({p.x, p.y});
            s_.host->selection_paths().commit_selection(
                raster::mask_from_polygon(poly, s_.tool_settings.anti_alias, s_.host->tile_pool(),
                                          s_.host->selection_paths().shown_picture_rect()),
                d->mode);
        } else if (d->mode == 0) {
            deselect_by_click();
        }
    } else if (auto* d = std::get_if<SelectionPaintDrag>(&g)) {
        s_.host->selection_paths().apply_selection_change(std::string(t.step_select_by_painting),
                                                          std::move(d->live));
        shell::learn::report_lesson_event("select");
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        if (d->dx == 0 && d->dy == 0) {
            s_.editing.refresh_canvas(std::nullopt);
        } else {
            const DocumentTab* tab = s_.editing.current_tab();
            commit_move_drag(std::string(t.step_move), tab ? tab->selection : std::nullopt, d->dx,
                             d->dy, d->layer_id, d->had_selection);
            shell::learn::report_lesson_event("arrange");
        }
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        add_guide(s_.editing, d->vertical, d->position);
    } else if (std::holds_alternative<TransformDrag>(g)) {
        preview_transform();
    } else if (std::holds_alternative<CropDrag>(g)) {
        if (held_.crop_box && (held_.crop_box->right - held_.crop_box->left < 2 ||
                               held_.crop_box->bottom - held_.crop_box->top < 2))
            crop_box_to_picture_size();
    }
    announce_gesture();
}

}  // namespace corvel_app::editor
