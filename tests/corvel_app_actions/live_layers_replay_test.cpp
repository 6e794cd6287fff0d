// A replayed resize keeps text and shape layers describing what they show.
#include <gtest/gtest.h>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/ops_live/live_layers.h"
#include "records/layer_extra.h"

namespace live_layers_replay_test {

using namespace corvel_app;

TEST(ReplayLiveLayers, ResizeScalesShapeSpecsAndDrawsThemAgain) {
    raster::Document doc;
    doc.pool = raster::TilePool::create(raster::TilePool::unlimited);
    doc.width = 200;
    doc.height = 100;
    records::ShapeSpec spec;
    spec.kind = records::ShapeKind::rect;
    spec.x0 = 20;
    spec.y0 = 10;
    spec.x1 = 60;
    spec.y1 = 50;
    spec.fill = records::Rgb{1, 0, 0};
    std::uint32_t id = ops::add_shape_layer(doc, std::nullopt, spec);
    ASSERT_NE(id, 0u);

    actions::ImageOperations operations;
    ASSERT_TRUE(operations.resize_image(doc, 100, 50, raster::ResampleFilter::bilinear).ok());
    const raster::Layer* layer = raster::find_layer_by_id(doc, id);
    ASSERT_TRUE(layer);
    auto extra = records::read_layer_extra(layer->kept_blocks);
    ASSERT_TRUE(extra && extra->shape);
    EXPECT_DOUBLE_EQ(extra->shape->x0, 10);
    EXPECT_DOUBLE_EQ(extra->shape->x1, 30);
    EXPECT_DOUBLE_EQ(extra->shape->y1, 25);
    // Drawn again at the new size: the shape's pixels end where its spec now ends.
    const auto* image = layer->content_image();
    ASSERT_TRUE(image);
    auto bounds = image->content_bounds();
    EXPECT_LE(bounds.x1, 32);
    EXPECT_GE(bounds.x1, 29);
}

}  // namespace live_layers_replay_test
