#include "corvel_app/editor/picture_geometry.h"

#include "corvel_app/ops/picture_turn.h"

namespace corvel_app::editor {

void turn_picture_document(raster::Document& doc, std::uint8_t kind) {
    ops::turn_picture(doc, kind);
}

void offset_picture_paths(raster::Document& doc, double dx, double dy) {
    ops::offset_picture_paths(doc, dx, dy);
}

void drop_text_and_shape_specs(std::vector<raster::Layer>& layers) {
    ops::drop_text_and_shape_specs(layers);
}

}  // namespace corvel_app::editor
