/*
 * Cuts, turns and shifts the geometry of a document, and finds where a straightened crop frame
 * lies. The turn, the path offset and the dropping of descriptions go straight to the shared ops,
 * while the canvas cut is put together here from several steps. The crop functions change nothing:
 * corners and thirds both come from turned_crop_point, so the frame and its lines share one
 * rotation.
 */
#include "corvel_app/editor/picture_geometry.h"

#include <cmath>

#include "corvel_app/ops/picture_turn.h"
#include "corvel_app/ops_live/live_layers.h"

namespace corvel_app::editor {

void turn_picture_document(raster::Document& doc, std::uint8_t kind) {
    ops::turn_picture(doc, kind);
}

void offset_picture_paths(raster::Document& doc, double dx, double dy) {
    ops::offset_picture_paths(doc, dx, dy);
}

void drop_text_and_shape_specs(raster::LayerList& layers) {
    ops::drop_text_and_shape_specs(layers);
}

void cut_picture_canvas(raster::Document& doc, const raster::Rect& r, bool clear) {
    const std::int32_t dx = -r.x0, dy = -r.y0;
    raster::visit_layer_stores(
        doc.layers, [&](const raster::TiledImage& s) { return s.offset_copy(dx, dy); },
        [&](raster::VectorMask& m) { m.translate(dx, dy); });
    // The stores have been shifted by now, so the part to keep starts at (0, 0): a cut from (10,
    // 20) to (110, 70) moves them by (-10, -20) and keeps 100 x 50.
    const raster::Rect kept{0, 0, std::int32_t(r.width()), std::int32_t(r.height())};
    if (clear)
        raster::visit_layer_stores(
            doc.layers,
            [&](const raster::TiledImage& s) { return raster::clear_outside_rect(s, kept); },
            [](raster::VectorMask&) {});
    doc.width = r.width();
    doc.height = r.height();
    ops::transform_vector_layers(doc, dx, dy, 1, 1);
    offset_picture_paths(doc, dx, dy);
    doc.drop_geometry_resources();
}

raster::PointF turned_crop_point(const CropBox& box, raster::PointF p) {
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // The factor is pi / 180. At 90 degrees in a box from (0, 0) to (100, 100), the point (100,
    // 50) goes to (50, 100).
    const double a = std::isfinite(box.angle) ? box.angle * 0.017453292519943295 : 0;
    const double c = std::cos(a), s = std::sin(a);
    const double x = p.x - cx, y = p.y - cy;
    return {cx + c * x - s * y, cy + s * x + c * y};
}

std::array<raster::PointF, 4> turned_crop_corners(const CropBox& b) {
    return {turned_crop_point(b, {b.left, b.top}), turned_crop_point(b, {b.right, b.top}),
            turned_crop_point(b, {b.right, b.bottom}), turned_crop_point(b, {b.left, b.bottom})};
}

std::array<std::array<raster::PointF, 2>, 4> turned_crop_thirds(const CropBox& b) {
    std::array<std::array<raster::PointF, 2>, 4> out;
    const double w = b.right - b.left, h = b.bottom - b.top;
    for (int k = 1; k <= 2; ++k) {
        const double x = b.left + w * k / 3, y = b.top + h * k / 3;
        // k = 1 fills slots 0 and 2, k = 2 fills slots 1 and 3.
        out[std::size_t(k - 1)] = {turned_crop_point(b, {x, b.top}),
                                   turned_crop_point(b, {x, b.bottom})};
        out[std::size_t(k + 1)] = {turned_crop_point(b, {b.left, y}),
                                   turned_crop_point(b, {b.right, y})};
    }
    return out;
}

}  // namespace corvel_app::editor
