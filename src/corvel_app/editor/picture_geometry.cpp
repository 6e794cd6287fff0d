#include "corvel_app/editor/picture_geometry.h"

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

}  // namespace corvel_app::editor
