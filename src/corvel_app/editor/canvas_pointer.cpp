// Pointer moves and releases over the canvas: they move the view, advance strokes, track every
// drag gesture of the tools and commit the finished gesture as one step.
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
#include "corvel_app/ops/patch.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/live_texts.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

void CanvasTools::announce_gesture() {
    s_.changes.announce(Change{ChangeKind::overlay | ChangeKind::window, std::nullopt});
}

void CanvasTools::lay_gradient_drag(const GradientDrag& d) {
    const DocumentTab* tab = s_.editing.current_tab();
    if (!tab || !tab->active_layer) return;
    if (!(std::hypot(d.current.x - d.start.x, d.current.y - d.start.y) >= 1)) return;
    auto [main, second] = mode_colours();
    ops::GradientSpec s;
    s.main = std::move(main);
    s.second = std::move(second);
    s.selection = tab->selection;
    s.x0 = d.start.x, s.y0 = d.start.y, s.x1 = d.current.x, s.y1 = d.current.y;
    s.layer_id = *tab->active_layer;
    s.opacity = s_.tool_settings.brush_opacity;
    s.fade_out = s_.tool_settings.gradient_fade;
    s.edit_mask = s_.host->mask_editing();
    s.kind = s_.tool_settings.gradient_shape <= 2
                 ? ops::GradientKind(s_.tool_settings.gradient_shape)
                 : ops::GradientKind::linear;
    commit_gradient_drag(std::string(l10n::draw_tools().step_gradient), std::move(s));
}

void CanvasTools::lay_shape_drag(const ShapeDrag& d, const Modifiers& m) {
    const bool line = s_.tool_settings.shape_kind == std::uint8_t(records::ShapeKind::line);
    std::array<double, 4> r = drag_rect_normalize(d.start, d.current, m.shift && !line, m.alt);
    if (!(r[2] - r[0] >= 2 || r[3] - r[1] >= 2)) return;
    if (line) r = {d.start.x, d.start.y, d.current.x, d.current.y};
    const DocumentTab* tab = s_.editing.current_tab();
    commit_shape_drag(std::string(l10n::live().shape_layer),
                      shape_from_options(r[0], r[1], r[2], r[3]),
                      tab ? tab->active_layer : std::nullopt);
    shell::learn::report_lesson_event("shape");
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
        // What the behaviour's setters announce joins the move's one announcement.
        const ChangeSignal::Hold hold = s_.changes.hold();
        b->move(tool_context(), at, m);
        announce_gesture();
        return;
    }
    if (!held_.gesture) {
        announce_gesture();
        return;
    }
    PointerGesture& g = *held_.gesture;
    if (auto* d = std::get_if<GradientDrag>(&g)) {
        d->current = s_.host->snap_point(at);
    } else if (auto* d = std::get_if<ShapeDrag>(&g)) {
        d->current = s_.host->snap_point(at);
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        extend_lasso(*d, at, zoom());
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        advance_stroke(*d->stroke, {at.x, at.y, pen_pressure()});
        return;
    } else if (std::holds_alternative<PenDrag>(g)) {
        s_.host->selection_paths().drag_pen_handle({at.x, at.y});
        return;
    } else if (auto* d = std::get_if<PatchDrag>(&g)) {
        d->current = at;
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        d->position = d->vertical ? at.x : at.y;
    } else if (auto* d = std::get_if<TransformDrag>(&g)) {
        drag_transform_handle(d->handle, d->quad, d->press, at, d->corner_key, m.shift);
    }
    announce_gesture();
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
        const ChangeSignal::Hold hold = s_.changes.hold();
        held_.gesture_active = false;
        b->release(tool_context(), m);
        announce_gesture();
        return;
    }
    if (!held_.gesture) return;
    PointerGesture g = std::move(*held_.gesture);
    held_.gesture.reset();
    held_.gesture_active = false;
    if (auto* d = std::get_if<LassoDrag>(&g)) {
        close_lasso(tool_context(), *d);
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        release_stroke(std::move(d->stroke));
    } else if (auto* d = std::get_if<GradientDrag>(&g)) {
        lay_gradient_drag(*d);
    } else if (auto* d = std::get_if<ShapeDrag>(&g)) {
        lay_shape_drag(*d, m);
    } else if (auto* d = std::get_if<PatchDrag>(&g)) {
        const DocumentTab* tab = s_.editing.current_tab();
        const ops::PatchOffset o =
            ops::patch_offset({d->start.x, d->start.y}, {d->current.x, d->current.y});
        if (tab && tab->selection && tab->active_layer && (o.dx != 0 || o.dy != 0)) {
            commit_patch_drag(std::string(l10n::draw_tools().step_patch), *tab->selection,
                              *tab->active_layer, o.dx, o.dy);
            shell::learn::report_lesson_event("spots");
        }
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        add_guide(s_.editing, d->vertical, d->position);
    } else if (std::holds_alternative<TransformDrag>(g)) {
        preview_transform();
    }
    announce_gesture();
}

}  // namespace corvel_app::editor
