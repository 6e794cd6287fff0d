#include "corvel_app/editor/handlers/canvas_pointer.h"

#include <cmath>

#include "corvel_app/editor/refresh.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor {

namespace {

void redraw(Editor& e) {
    if (e.services().redraw) e.services().redraw();
}

canvas::view::TileCanvas* tile_canvas(Editor& e) {
    return e.canvas_show ? e.canvas_show->canvas : nullptr;
}

float pen_pressure(const Editor& e) {
    if (!e.latest_pen_pressure) return 1.0f;
    const std::optional<float> p = e.latest_pen_pressure();
    return p && std::isfinite(*p) ? std::clamp(*p, 0.0f, 1.0f) : 1.0f;
}

void deselect(Editor& e) {
    e.apply_selection_change(std::string(l10n::canvas_tools().step_deselect), std::nullopt);
}

}  // namespace

void canvas_pointer_move(Editor& e, double x, double y, const Modifiers& m) {
    canvas::view::TileCanvas* c = tile_canvas(e);
    if (e.middle_pan) {
        const double dx = x - e.middle_pan_origin.first, dy = y - e.middle_pan_origin.second;
        e.middle_pan_origin = {x, y};
        if (c) {
            canvas::view::ViewTransform t = c->view.transform;
            t.pan_x += dx;
            t.pan_y += dy;
            c->change_view(t, std::nullopt, std::nullopt);
        }
        redraw(e);
        return;
    }
    PicturePoint at{x, y};
    if (c) {
        const canvas::view::Point p = c->view_to_picture_point(x, y);
        at = {p.x, p.y};
    }
    e.pointer_position = std::pair{at.x, at.y};
    if (!e.gesture) {
        redraw(e);
        return;
    }
    PointerGesture& g = *e.gesture;
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        d->current = e.snap_point(at);
    } else if (auto* d = std::get_if<GradientDrag>(&g)) {
        d->current = e.snap_point(at);
    } else if (auto* d = std::get_if<ShapeDrag>(&g)) {
        d->current = e.snap_point(at);
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        if (d->points.empty() ||
            std::hypot(at.x - d->points.back().x, at.y - d->points.back().y) * e.canvas_zoom() >
                1.5)
            d->points.push_back(at);
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        raster::brush_stroke_advance(d->stroke->engine, {at.x, at.y, pen_pressure(e)});
        e.refresh_stroke_area(*d->stroke);
        return;
    } else if (std::holds_alternative<SelectionPaintDrag>(g)) {
        e.paint_selection_dab(at);
        return;
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        std::int32_t dx = round_offset(at.x - d->press.x), dy = round_offset(at.y - d->press.y);
        if (d->box_valid) {
            const IntRect moved{raster::sat_add(d->box.x0, dx), raster::sat_add(d->box.y0, dy),
                                raster::sat_add(d->box.x1, dx), raster::sat_add(d->box.y1, dy)};
            const auto [sx, sy] = e.snap_box(moved);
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
        e.preview_move_drag(d->layer_id, dx, dy, d->had_selection);
    } else if (auto* d = std::get_if<PatchDrag>(&g)) {
        d->current = at;
    } else if (auto* d = std::get_if<RedEyeDrag>(&g)) {
        d->current = at;
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        d->position = d->vertical ? at.x : at.y;
    } else if (auto* d = std::get_if<TransformDrag>(&g)) {
        e.drag_transform_handle(d->handle, d->quad, d->press, at, d->corner_key, m.shift);
    } else if (auto* d = std::get_if<CropDrag>(&g)) {
        const CropBox b =
            e.box_after_drag(d->handle, d->box_at_press, d->press, e.snap_point(at), m.shift);
        if (e.crop_box) e.crop_box = b;
    }
    redraw(e);
}

void canvas_pointer_up(Editor& e, const Modifiers& m) {
    if (e.middle_pan) {
        e.middle_pan = false;
        redraw(e);
        return;
    }
    if (!e.gesture) return;
    PointerGesture g = std::move(*e.gesture);
    e.gesture.reset();
    e.gesture_active = false;
    const auto& t = l10n::canvas_tools();
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        const bool plain = d->mode == 0;
        const auto r = drag_rect_normalize(d->start, d->current, plain && m.shift, plain && m.alt);
        if (r[2] - r[0] < 1 || r[3] - r[1] < 1) {
            if (plain) deselect(e);
        } else {
            const IntRect picture = e.shown_picture_rect();
            Selection shape = e.tool == Tool::oval_select
                                  ? raster::mask_from_ellipse(r[0], r[1], r[2], r[3], e.anti_alias,
                                                              e.tile_pool, picture)
                                  : raster::mask_from_rect(r[0], r[1], r[2], r[3], e.anti_alias,
                                                           e.tile_pool, picture);
            e.commit_selection(std::move(shape), d->mode);
        }
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        if (d->points.size() > 2) {
            std::vector<raster::PointF> poly;
            for (const PicturePoint& p : d->points) poly.push_back({p.x, p.y});
            e.commit_selection(
                raster::mask_from_polygon(poly, e.anti_alias, e.tile_pool, e.shown_picture_rect()),
                d->mode);
        } else if (d->mode == 0) {
            deselect(e);
        }
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        BrushStroke stroke = std::move(*d->stroke);
        if (stroke.quick_mask)
            e.commit_painted_selection(std::move(stroke));
        else
            e.finish_stroke(std::move(stroke));
    } else if (auto* d = std::get_if<SelectionPaintDrag>(&g)) {
        e.apply_selection_change(std::string(t.step_select_by_painting), std::move(d->live));
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        if (d->dx == 0 && d->dy == 0) {
            e.refresh_canvas(std::nullopt);
        } else {
            const Editor::Tab* tab = e.current_tab();
            e.commit_move_drag(std::string(t.step_move), tab ? tab->selection : std::nullopt, d->dx,
                               d->dy, d->layer_id, d->had_selection);
        }
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        e.add_guide(d->vertical, d->position);
    } else if (std::holds_alternative<TransformDrag>(g)) {
        e.preview_transform();
    } else if (std::holds_alternative<CropDrag>(g)) {
        if (e.crop_box &&
            (e.crop_box->right - e.crop_box->left < 2 || e.crop_box->bottom - e.crop_box->top < 2))
            e.crop_box_to_picture_size();
    }
    redraw(e);
}

}  // namespace corvel_app::editor
