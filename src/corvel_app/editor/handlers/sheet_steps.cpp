/*
 * Makes operations that are run later on a document: a stroke along the selection's edge, and a
 * matrix applied to the active layer. Each keeps its own copy of its settings but takes layer and
 * selection from the context of the run, and refuses when one it needs is absent.
 * move_and_turn_centre finds the pivot, move_and_turn_matrix builds a map around it, and
 * transform_step_operation applies such a map.
 */
#include "corvel_app/editor/handlers/sheet_steps.h"

#include <cmath>
#include <numbers>

#include "corvel_app/ops/colour_convert.h"
#include "raster/pixel_layout.h"

namespace corvel_app::editor::handlers {

tasks::StepOperation stroke_step_operation(float width, raster::StrokePosition position,
                                           std::vector<float> colour, bool edit_mask) {
    return std::make_shared<const tasks::StepFunction>([width, position, colour = std::move(colour),
                                                        edit_mask](
                                                           raster::Document& d,
                                                           const tasks::StepContext& context)
                                                           -> ops::EditResult<tasks::StepOutcome> {
        if (!context.active_layer) return common::err(ops::EditRefusal::choose_layer_first);
        if (!context.selection) return common::err(ops::EditRefusal::select_area_first);
        tasks::StepOutcome out;
        const raster::Rect picture{0, 0, std::int32_t(d.width), std::int32_t(d.height)};
        const raster::Rect inside = context.selection->content_bounds().intersect(picture);
        // Leaves before the paint target is fetched, with an explicit empty area as the sign that
        // no pixel changed.
        if (inside.empty()) {
            out.changed = IntRect{0, 0, 0, 0};
            return out;
        }
        raster::TiledImage* target =
            LUMARA_TRY(ops::paint_target(d, *context.active_layer, edit_mask));
        if (!raster::stroke_selection(*target, *context.selection, width, position, colour).ok())
            return common::err(ops::EditRefusal::too_large);
        // A width of 3.5 gives a margin of 4 + 2 = 6 pixels on each side, whatever the stroke's
        // position. The sums saturate, so a huge width cannot wrap round.
        const std::int32_t m = raster::sat_i32(std::int64_t(std::ceil(width)) + 2);
        out.changed = IntRect{raster::sat_add(inside.x0, -m), raster::sat_add(inside.y0, -m),
                              raster::sat_add(inside.x1, m), raster::sat_add(inside.y1, m)};
        return out;
    });
}

// Scales first, then turns, and picks the offsets so that (cx, cy) lands on (cx + dx, cy + dy).
// With centre (10, 20), 90 degrees, scales of 1 and no move, the offsets are 30 and 10: point (11,
// 20) goes to (10, 21), from right of the centre to below it.
ops::Matrix3 move_and_turn_matrix(double cx, double cy, double dx, double dy, double sx, double sy,
                                  double degrees) {
    const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
    const double a = c * sx, b = -s * sy, cc = s * sx, dd = c * sy;
    return {a, b, cx + dx - (a * cx + b * cy), cc, dd, cy + dy - (cc * cx + dd * cy), 0, 0, 1};
}

std::array<double, 2> move_and_turn_centre(const raster::Document& doc, std::uint32_t layer_id) {
    const raster::Layer* layer = raster::find_layer_by_id(doc, layer_id);
    const raster::TiledImage* image = layer ? layer->content_image() : nullptr;
    const raster::Rect r = image ? image->content_bounds() : raster::Rect{};
    if (r.empty()) return {double(doc.width) / 2, double(doc.height) / 2};
    // Worked in double, so the sum cannot overflow and halves survive: edges 10 and 21 give 15.5.
    return {(double(r.x0) + double(r.x1)) / 2, (double(r.y0) + double(r.y1)) / 2};
}

tasks::StepOperation transform_step_operation(ops::Matrix3 m) {
    return std::make_shared<const tasks::StepFunction>(
        [m](raster::Document& d,
            const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            if (!context.active_layer) return common::err(ops::EditRefusal::choose_layer_first);
            LUMARA_TRY(ops::transform_layer(d, *context.active_layer, m));
            return tasks::StepOutcome{};
        });
}

}  // namespace corvel_app::editor::handlers
