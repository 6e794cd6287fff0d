#pragma once
// Two documents of one flat picture are the same: size, mode, depth, resolution, profile,
// metadata, the one layer's name and id, which tiles it stores and every sample.
#include <gtest/gtest.h>

#include "raster/document.h"

namespace open_test {

inline void expect_same_document(const raster::Document& doc, const raster::Document& flat) {
    EXPECT_EQ(doc.width, flat.width);
    EXPECT_EQ(doc.height, flat.height);
    EXPECT_EQ(doc.mode, flat.mode);
    EXPECT_EQ(doc.depth, flat.depth);
    EXPECT_EQ(doc.resolution, flat.resolution);
    EXPECT_EQ(bool(doc.profile), bool(flat.profile));
    EXPECT_EQ(doc.metadata.exif, flat.metadata.exif);
    EXPECT_EQ(doc.next_layer_id, flat.next_layer_id);
    ASSERT_EQ(doc.layers.size(), 1u);
    ASSERT_EQ(flat.layers.size(), 1u);
    EXPECT_EQ(doc.layers[0].name, flat.layers[0].name);
    EXPECT_EQ(doc.layers[0].id, flat.layers[0].id);
    const raster::TiledImage* a = doc.layers[0].content_image();
    const raster::TiledImage* b = flat.layers[0].content_image();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->tile_coords(), b->tile_coords());
    const raster::Rect all{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    EXPECT_TRUE(a->export_samples(all).samples == b->export_samples(all).samples);
}

}  // namespace open_test
