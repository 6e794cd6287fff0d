/*
 * Carries a drag from raw pointer positions to a finished step. A move is offered in a fixed order
 * to the middle-button pan, liquify, the path edit and last the one gesture held in the canvas
 * tools part; a release goes through the same order. Most gestures just store their latest picture
 * point while moving, and the step is built on release from that stored point, because a release
 * brings no position of its own. Snapping therefore has to happen during the move. Strokes,
 * selection painting and liquify do their work during the move itself.
 */
#include "corvel_app/editor/handlers/canvas_pointer.h"
#include "corvel_app/editor/layer_edit_ops.h"

#include <cmath>

#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/patch.h"
#include "corvel_app/ops/red_eye.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/live_texts.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

// What a pointer gesture shows besides its commits: its frame, band or ring over the picture,
// and the status bar's pointer position and size.
void announce_gesture(Editor& e) {
    e.announce(Change{ChangeKind::overlay | ChangeKind::window, std::nullopt});
}

// Null when there is no canvas, so callers have to check before using it.
canvas::view::TileCanvas* tile_canvas(Editor& e) {
    return e.canvas_show().canvas;
}

// A drag of at least a pixel on a tab with an active layer lays the gradient.
void commit_gradient(Editor& e, const GradientDrag& d) {
    const Editor::Tab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    // Written as a negated comparison so that a length that is not a number is turned away too. A
    // drag from (10, 10) to (10.6, 10.6) is about 0.85 long and lays nothing.
    if (!(std::hypot(d.current.x - d.start.x, d.current.y - d.start.y) >= 1)) return;
    auto [main, second] = e.canvas_tools().mode_colours();
    ops::GradientSpec s;
    s.main = std::move(main);
    s.second = std::move(second);
    s.selection = tab->selection;
    s.x0 = d.start.x, s.y0 = d.start.y, s.x1 = d.current.x, s.y1 = d.current.y;
    s.layer_id = *tab->active_layer;
    s.opacity = e.tool_settings().brush_opacity;
    s.fade_out = e.tool_settings().gradient_fade;
    s.edit_mask = e.mask_editing();
    // Only the values 0 to 2 are cast to a gradient kind; a larger setting falls back to linear
    // instead of becoming an enum value that doesn't exist.
    s.kind = e.tool_settings().gradient_shape <= 2
                 ? ops::GradientKind(e.tool_settings().gradient_shape)
                 : ops::GradientKind::linear;
    e.canvas_tools().commit_gradient_drag(std::string(l10n::draw_tools().step_gradient),
                                          std::move(s));
}

// The dragged box (square with Shift, about the press point with Alt) when it is 2 pixels
// wide or high; a line keeps the press and release points, so it keeps its direction.
void commit_shape(Editor& e, const ShapeDrag& d, const Modifiers& m) {
    const bool line = e.tool_settings().shape_kind == std::uint8_t(records::ShapeKind::line);
    std::array<double, 4> r = drag_rect_normalize(d.start, d.current, m.shift && !line, m.alt);
    // One side of 2 pixels is enough, so a level line from (10, 10) to (50, 10) passes with a
    // height of 0.
    if (!(r[2] - r[0] >= 2 || r[3] - r[1] >= 2)) return;
    // Has to come after the size test: a line drawn from x 50 back to x 10 would give a width of
    // -40 and be refused. Only the normalized box can be measured this way.
    if (line) r = {d.start.x, d.start.y, d.current.x, d.current.y};
    const Editor::Tab* tab = e.current_tab();
    e.canvas_tools().commit_shape_drag(std::string(l10n::live().shape_layer),
                                       e.canvas_tools().shape_from_options(r[0], r[1], r[2], r[3]),
                                       tab ? tab->active_layer : std::nullopt);
    shell::learn::report_lesson_event("shape");
}

void deselect(Editor& e) {
    e.selection_paths().apply_selection_change(std::string(l10n::canvas_tools().step_deselect),
                                               std::nullopt);
}

}  // namespace

void canvas_pointer_move(Editor& e, double x, double y, const Modifiers& m) {
    canvas::view::TileCanvas* c = tile_canvas(e);
    // Panning comes before everything else and returns, so a tool gesture in progress neither
    // advances nor sees these positions, and the stored pointer position stays as it was.
    if (e.canvas_tools_part().middle_pan) {
        const double dx = x - e.canvas_tools_part().middle_pan_origin.first,
                     dy = y - e.canvas_tools_part().middle_pan_origin.second;
        // The origin follows the pointer, so each move adds only the newest distance: going from
        // 100 to 110 to 125 pans by 10 and then by 15.
        e.canvas_tools_part().middle_pan_origin = {x, y};
        if (c) {
            canvas::view::ViewTransform t = c->view.transform;
            t.pan_x += dx;
            t.pan_y += dy;
            c->change_view(t, std::nullopt, std::nullopt);
        }
        e.announce(Change{ChangeKind::view, std::nullopt});
        return;
    }
    // Without a canvas there is no transform, and the canvas position is used as the picture
    // point.
    PicturePoint at{x, y};
    if (c) {
        const canvas::view::Point p = c->view_to_picture_point(x, y);
        at = {p.x, p.y};
    }
    e.canvas_tools_part().pointer_position = std::pair{at.x, at.y};
    if (e.canvas_tools_part().liquify) {
        // Liquify takes every move while it is open, but lays dabs only with the pointer down.
        if (e.canvas_tools_part().liquify->pointer_down) e.canvas_tools().liquify_dab(at);
        announce_gesture(e);
        return;
    }
    if (e.canvas_tools_part().path_edit) {
        e.selection_paths().move_path_edit({at.x, at.y});
        return;
    }
    // With no gesture the move is still announced, because the pointer position stored above has
    // changed.
    if (!e.canvas_tools_part().gesture) {
        announce_gesture(e);
        return;
    }
    PointerGesture& g = *e.canvas_tools_part().gesture;
    // The snapped point is what gets stored, so the release commits exactly what the band showed.
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        d->current = e.guide_snapping().snap_point(at);
    } else if (auto* d = std::get_if<GradientDrag>(&g)) {
        d->current = e.guide_snapping().snap_point(at);
    } else if (auto* d = std::get_if<ShapeDrag>(&g)) {
        d->current = e.guide_snapping().snap_point(at);
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        const double zoom = e.guide_snapping().canvas_zoom();
        // The distance is multiplied by the zoom to measure it in canvas pixels. At zoom 4 a new
        // point needs more than 0.375 picture pixels, at zoom 0.5 more than 3, so the outline
        // stays equally fine on screen and the list doesn't fill with points from tiny movements.
        if (d->points.empty() ||
            std::hypot(at.x - d->points.back().x, at.y - d->points.back().y) * zoom > 1.5)
            d->points.push_back(at);
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        e.canvas_tools().advance_stroke(*d->stroke, {at.x, at.y, e.canvas_tools().pen_pressure()});
        return;
    } else if (std::holds_alternative<SelectionPaintDrag>(g)) {
        e.selection_paths().paint_selection_dab(at);
        return;
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        // The offset is taken from the press point and not from the last move, so rounding errors
        // don't add up over a long drag.
        std::int32_t dx = round_offset(at.x - d->press.x), dy = round_offset(at.y - d->press.y);
        if (d->box_valid) {
            // Saturating addition keeps a box near the end of the integer range from overflowing.
            const IntRect moved{raster::sat_add(d->box.x0, dx), raster::sat_add(d->box.y0, dy),
                                raster::sat_add(d->box.x1, dx), raster::sat_add(d->box.y1, dy)};
            // The box is snapped where the drag has brought it, and the correction is added to the
            // offset: a box moved by 97 with a correction of 3 ends up moved by 100.
            const auto [sx, sy] = e.guide_snapping().snap_box(moved);
            dx = raster::sat_add(dx, round_offset(sx));
            dy = raster::sat_add(dy, round_offset(sy));
        }
        // Shift is applied after snapping, so that a snap correction can't bring back movement on
        // the axis held still. The smaller offset is dropped; on a tie the move is vertical. The
        // widening to 64 bits lets the absolute value of the lowest 32-bit number be taken.
        if (m.shift) {
            if (std::abs(std::int64_t(dx)) <= std::abs(std::int64_t(dy)))
                dx = 0;
            else
                dy = 0;
        }
        // Moves that stay within the same whole-pixel offset stop here and cost no new preview.
        if (dx == d->dx && dy == d->dy) return;
        d->dx = dx, d->dy = dy;
        e.canvas_tools().preview_move_drag(d->layer_id, dx, dy, d->had_selection);
    } else if (std::holds_alternative<PenDrag>(g)) {
        e.selection_paths().drag_pen_handle({at.x, at.y});
        return;
    } else if (auto* d = std::get_if<PatchDrag>(&g)) {
        d->current = at;
    } else if (auto* d = std::get_if<RedEyeDrag>(&g)) {
        d->current = at;
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        // A guide follows one coordinate and stays unrounded here; add_guide rounds it on release.
        d->position = d->vertical ? at.x : at.y;
    } else if (auto* d = std::get_if<TransformDrag>(&g)) {
        e.canvas_tools().drag_transform_handle(d->handle, d->quad, d->press, at, d->corner_key,
                                               m.shift);
    } else if (auto* d = std::get_if<CropDrag>(&g)) {
        // The box is worked out anew from its state at the press, so earlier moves of the same
        // drag leave no trace in it.
        const CropBox b = e.canvas_tools().box_after_drag(
            d->handle, d->box_at_press, d->press, e.guide_snapping().snap_point(at), m.shift);
        // The result is stored only while a crop box still exists; a drag must not create one.
        if (e.canvas_tools_part().crop_box) e.canvas_tools_part().crop_box = b;
    }
    announce_gesture(e);
}

void canvas_pointer_up(Editor& e, const Modifiers& m) {
    if (e.canvas_tools_part().middle_pan) {
        e.canvas_tools_part().middle_pan = false;
        e.announce(Change{ChangeKind::view, std::nullopt});
        return;
    }
    // Liquify takes the release only when its pointer was down; otherwise the release goes on to
    // the path edit and the gesture.
    if (e.canvas_tools_part().liquify && e.canvas_tools_part().liquify->pointer_down) {
        e.canvas_tools_part().liquify->pointer_down = false;
        return;
    }
    if (e.canvas_tools_part().path_edit) {
        e.selection_paths().end_path_edit();
        return;
    }
    if (!e.canvas_tools_part().gesture) return;
    // The gesture is moved out and cleared before anything is committed, so code run by the commit
    // finds no drag in progress. The gesture and its active flag have to be cleared together.
    PointerGesture g = std::move(*e.canvas_tools_part().gesture);
    e.canvas_tools_part().gesture.reset();
    e.canvas_tools_part().gesture_active = false;
    const auto& t = l10n::canvas_tools();
    if (auto* d = std::get_if<MarqueeDrag>(&g)) {
        // Shift and Alt shape the box only in mode 0; in the other modes they are ignored here.
        const bool plain = d->mode == 0;
        const auto r = drag_rect_normalize(d->start, d->current, plain && m.shift, plain && m.alt);
        // A box under one pixel wide or high counts as a click: in mode 0 it deselects, in the
        // other modes it leaves the selection alone.
        if (r[2] - r[0] < 1 || r[3] - r[1] < 1) {
            if (plain) deselect(e);
        } else {
            const IntRect picture = e.selection_paths().shown_picture_rect();
            Selection shape =
                tool_is(e.tool_state().tool(), tools::kind::oval)
                    ? raster::mask_from_ellipse(r[0], r[1], r[2], r[3],
                                                e.tool_settings().anti_alias, e.tile_pool, picture)
                    : raster::mask_from_rect(r[0], r[1], r[2], r[3], e.tool_settings().anti_alias,
                                             e.tile_pool, picture);
            e.selection_paths().commit_selection(std::move(shape), d->mode);
        }
    } else if (auto* d = std::get_if<LassoDrag>(&g)) {
        // Fewer than three points enclose no area, so they are treated like a click, with the same
        // rule for deselecting.
        if (d->points.size() > 2) {
            std::vector<raster::PointF> poly;
            for (const PicturePoint& p : d->points) poly.push_back({p.x, p.y});
            e.selection_paths().commit_selection(
                raster::mask_from_polygon(poly, e.tool_settings().anti_alias, e.tile_pool,
                                          e.selection_paths().shown_picture_rect()),
                d->mode);
        } else if (d->mode == 0) {
            deselect(e);
        }
    } else if (auto* d = std::get_if<PaintStroke>(&g)) {
        e.canvas_tools().release_stroke(std::move(d->stroke));
    } else if (auto* d = std::get_if<SelectionPaintDrag>(&g)) {
        e.selection_paths().apply_selection_change(std::string(t.step_select_by_painting),
                                                   std::move(d->live));
        shell::learn::report_lesson_event("select");
    } else if (auto* d = std::get_if<MoveDrag>(&g)) {
        // A drag that ends where it began makes no step, and the canvas is refreshed in place of a
        // commit.
        if (d->dx == 0 && d->dy == 0) {
            e.refresh_canvas(std::nullopt);
        } else {
            const Editor::Tab* tab = e.current_tab();
            e.canvas_tools().commit_move_drag(std::string(t.step_move),
                                              tab ? tab->selection : std::nullopt, d->dx, d->dy,
                                              d->layer_id, d->had_selection);
            shell::learn::report_lesson_event("arrange");
        }
    } else if (auto* d = std::get_if<GradientDrag>(&g)) {
        commit_gradient(e, *d);
    } else if (auto* d = std::get_if<ShapeDrag>(&g)) {
        commit_shape(e, *d, m);
    } else if (auto* d = std::get_if<PatchDrag>(&g)) {
        const Editor::Tab* tab = e.current_tab();
        const ops::PatchOffset o =
            ops::patch_offset({d->start.x, d->start.y}, {d->current.x, d->current.y});
        // A patch needs a selection, an active layer and a real offset; without one of them the
        // release makes no step and reports no lesson event.
        if (tab && tab->selection && tab->active_layer && (o.dx != 0 || o.dy != 0)) {
            e.canvas_tools().commit_patch_drag(std::string(l10n::draw_tools().step_patch),
                                               *tab->selection, *tab->active_layer, o.dx, o.dy);
            shell::learn::report_lesson_event("spots");
        }
    } else if (auto* d = std::get_if<RedEyeDrag>(&g)) {
        const Editor::Tab* tab = e.current_tab();
        // There is no minimum distance here, so a plain click reaches the tool as well; the brush
        // size goes into the box along with the two points.
        if (tab && tab->active_layer) {
            e.canvas_tools().remove_red_eye(
                std::string(l10n::draw_tools().step_remove_red_eye),
                ops::red_eye_box({d->start.x, d->start.y}, {d->current.x, d->current.y},
                                 e.tool_settings().brush_size),
                *tab->active_layer);
            shell::learn::report_lesson_event("spots");
        }
    } else if (auto* d = std::get_if<GuideDrag>(&g)) {
        add_guide(e, d->vertical, d->position);
    } else if (std::holds_alternative<TransformDrag>(g)) {
        // Releasing a transform handle only renews the preview, and a crop drag likewise ends
        // without a step, so both stay open for further drags.
        e.canvas_tools().preview_transform();
    } else if (std::holds_alternative<CropDrag>(g)) {
        // A crop box dragged to less than 2 pixels in either direction is not kept.
        if (e.canvas_tools_part().crop_box &&
            (e.canvas_tools_part().crop_box->right - e.canvas_tools_part().crop_box->left < 2 ||
             e.canvas_tools_part().crop_box->bottom - e.canvas_tools_part().crop_box->top < 2))
            e.canvas_tools().crop_box_to_picture_size();
    }
    // Announced after the gesture has been cleared, so the redraw no longer shows its band or
    // frame.
    announce_gesture(e);
}

}  // namespace corvel_app::editor
