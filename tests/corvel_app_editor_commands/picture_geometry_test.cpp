// Guides and paths turn and move with the pixels; a turn keeps every kept layer key but the text
// and shape descriptions.
#include <gtest/gtest.h>

#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/svg_path.h"
#include "records/doc_extra.h"
#include "records/layer_extra.h"

namespace corvel_app::editor {
namespace picture_geometry_test {
namespace {

// The centre of the one marked pixel.
raster::PointF marked_centre(const raster::Document& d) {
    // The scan goes row by row and stops at the first pixel whose alpha is above one half, so the
    // answer is only meaningful while a single pixel is opaque.
    for (std::int32_t y = 0; y < std::int32_t(d.height); ++y)
        for (std::int32_t x = 0; x < std::int32_t(d.width); ++x)
            if (ops_test::pixel(*d.layers[0].content_image(), x, y)[3] > 0.5f)
                return {x + 0.5, y + 0.5};
    // No marked pixel gives a point off the picture, which no guide or path in these tests should
    // match.
    return {-1, -1};
}

TEST(PictureGeometry, GuidesAndPathsLandOnThePixelsTheyMarked) {
    for (std::uint8_t kind = 0; kind < 5; ++kind) {
        // Unequal sides make a mix-up of width and height show: a clockwise quarter turn takes
        // (5.5, 1.5) in 7 x 4 to (4 - 1.5, 5.5) = (2.5, 5.5) in 4 x 7.
        raster::Document d = ops_test::document(7, 4);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {5, 1, 6, 2}, {1, 0, 0, 1}));
        records::DocExtra extra;
        // The two guides cross at the centre of pixel (5, 1), where both paths also start.
        extra.guides = {{true, 5.5}, {false, 1.5}};
        extra.paths = {{"p", "M5.5,1.5 L0,0"}};
        extra.work_path = "M5.5,1.5 L1,1";
        ASSERT_TRUE(records::store_doc_extra(d, extra));
        turn_picture_document(d, kind);
        const raster::PointF c = marked_centre(d);
        const records::DocExtra after = records::doc_extra(d);
        ASSERT_EQ(after.guides.size(), 2u);
        // Each guide is checked by the direction it has now, since a quarter turn makes a vertical
        // guide horizontal.
        for (const records::Guide& g : after.guides)
            EXPECT_DOUBLE_EQ(g.at, g.vertical ? c.x : c.y) << int(kind);
        EXPECT_NE(after.guides[0].vertical, after.guides[1].vertical);
        for (const std::string& svg : {after.paths[0].svg, *after.work_path}) {
            auto path = raster::parse_svg_path(svg);
            ASSERT_TRUE(path);
            // Only the starting point is compared, and exactly, because halves have no rounding
            // error in a double.
            EXPECT_EQ((*path)[0].pts[0], c) << int(kind) << " " << svg;
        }
    }
}

TEST(PictureGeometry, OffsetMovesPathsAndLeavesGuidesToTheLayers) {
    raster::Document d = ops_test::document(8, 8);
    records::DocExtra extra;
    extra.guides = {{true, 5}, {false, 2}};
    extra.work_path = "M5,2 L6,6";
    ASSERT_TRUE(records::store_doc_extra(d, extra));
    offset_picture_paths(d, -3, -1);
    const records::DocExtra after = records::doc_extra(d);
    EXPECT_EQ(after.guides, extra.guides);
    // Both points shift by (-3, -1): 5,2 becomes 2,1 and 6,6 becomes 3,5.
    EXPECT_EQ(after.work_path, "M2,1 L3,5");
}

TEST(PictureGeometry, ATurnKeepsOtherKeptKeysOfTheLayer) {
    raster::Document d = ops_test::document(4, 4);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 1, 1}, {1, 0, 0, 1}));
    records::LayerExtra extra;
    // A default shape is enough, as only its presence is checked after the turn.
    extra.shape = records::ShapeSpec{};
    extra.other = common::Json::object();
    extra.other["effects"] = true;
    ASSERT_TRUE(records::write_layer_extra(d.layers[0], extra));
    turn_picture_document(d, 0);
    auto after = records::read_layer_extra(d.layers[0].kept_blocks);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->shape);
    EXPECT_TRUE(after->other.contains("effects"));
}

}  // namespace
}  // namespace picture_geometry_test
}  // namespace corvel_app::editor
