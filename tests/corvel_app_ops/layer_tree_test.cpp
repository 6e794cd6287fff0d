/*
 * Runs layer tree edits on small in-memory documents and checks both the results and the refusals.
 * The tests build a tree by hand or through the fixtures, apply an edit, then find layers by id
 * and read back pixels, masks, paths and stored specs. Refusals arrive as EditRefusal values, and
 * a refused rotate or transform is also checked for leaving the layers as they were. The last test
 * composites the picture before and after a move and holds the differing pixels against the extent
 * predicted for the layer.
 */
#include "corvel_app/ops/layer_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures.h"
#include "raster/composite.h"
#include "records/adjust/adjustment.h"
#include "records/layer_extra.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;
using raster::Layer;

namespace {

// Rectangles include their first edge and exclude their second, so this is 20 by 20 opaque pixels
// starting at (10, 10). The expected positions in the tests below follow from these edges.
raster::TiledImage red_square() {
    return image_with(ColourMode::rgb, {10, 10, 30, 30}, {1, 0, 0, 1});
}

Layer group_of(std::uint32_t id, raster::LayerList children) {
    return Layer::make(id, "g", raster::GroupContent{std::move(children), true});
}

// Closes a path over the corners (x0, y0), (x1, y0) and (x1, y1). The first point is the top-left
// corner, which tests read back as path[0].pts[0] to see where an edit took the path.
raster::VectorMask square_path(double x0, double y0, double x1, double y1) {
    raster::VectorMask vm;
    using K = raster::PathElement::Kind;
    vm.path = {
        {K::move, {{{x0, y0}}}}, {K::line, {{{x1, y0}}}}, {K::line, {{{x1, y1}}}}, {K::close, {}}};
    return vm;
}

}  // namespace

// One document is edited throughout: layer a at the bottom, and above it group g holding layer 50.
// The later expectations depend on the earlier steps having run in this order.
TEST(LayerTree, InsertDeleteClipping) {
    raster::Document d = document(50, 50);
    const auto a = add_pixel_layer(d, red_square());
    d.layers.push_back(
        group_of(d.next_layer_id++, {Layer::make(50, "in", raster::PixelContent{red_square()})}));
    const auto g = d.layers.back().id;
    // Above a layer inside a group: into that group, directly above it.
    const auto n = insert_layer(d, 50, Layer::make(0, "new", raster::PixelContent{red_square()}));
    EXPECT_EQ(*parent_group_id(d, n), g);
    // Lists run from bottom to top: layer 50 is at index 0, so the layer placed directly above it
    // is at index 1.
    EXPECT_EQ(sibling_layers(d, n)[1].id, n);
    EXPECT_EQ(sibling_layers(d, 999).size(), 2u);
    const auto top =
        insert_layer(d, 12345, Layer::make(0, "top", raster::PixelContent{red_square()}));
    EXPECT_EQ(d.layers.back().id, top);
    EXPECT_FALSE(parent_group_id(d, top));
    EXPECT_EQ(d.next_layer_id, top + 1);
    // Clipping: the bottom layer of a list has nothing below it unless it is released.
    EXPECT_EQ(toggle_clipping(d, a).error(), EditRefusal::no_layer_below);
    EXPECT_EQ(toggle_clipping(d, 50).error(), EditRefusal::no_layer_below);
    // Sets the flag directly, because toggling refuses to clip a bottom layer. Releasing a layer
    // that is already clipped must still work, so the refusal depends on the direction of the
    // toggle as well as on the position.
    d.layer_by_id_mut(a)->clipped = true;
    ASSERT_TRUE(toggle_clipping(d, a).ok());
    EXPECT_FALSE(d.layer_by_id_mut(a)->clipped);
    ASSERT_TRUE(toggle_clipping(d, n).ok());
    EXPECT_TRUE(d.layer_by_id_mut(n)->clipped);
    EXPECT_EQ(toggle_clipping(d, 999).error(), EditRefusal::choose_layer_first);
    // Deleting: never the last layer, nor a group holding everything.
    EXPECT_EQ(delete_layer(d, 999).error(), EditRefusal::choose_layer_first);
    ASSERT_TRUE(delete_layer(d, a).ok());
    ASSERT_TRUE(delete_layer(d, top).ok());
    // With a and top gone, g and its two children are the whole tree, so deleting g would leave
    // the document without a layer.
    EXPECT_EQ(delete_layer(d, g).error(), EditRefusal::last_layer);
    ASSERT_TRUE(delete_layer(d, 50).ok());
    EXPECT_EQ(collect_layer_ids(d.layers), (std::vector<std::uint32_t>{g, n}));
    ASSERT_TRUE(delete_layer(d, n).ok());  // two layers in the tree: the group stays, empty
    EXPECT_EQ(delete_layer(d, g).error(), EditRefusal::last_layer);
}

TEST(LayerTree, RotateSizesAndRefusals) {
    for (auto [deg, w, h] : {std::tuple{90.0, 50u, 100u},
                             {45.0, 106u, 106u},
                             {0.0, 100u, 50u},
                             {180.0, 100u, 50u},
                             {-30.0, 112u, 93u}}) {
        // The new canvas is the box around the turned one, rounded to whole pixels. At 45 degrees
        // both sides are (100 + 50) * 0.7071 = 106.07, giving 106. At -30 degrees the width is
        // 86.6 + 25 = 111.6, giving 112, and the height is 50 + 43.3 = 93.3, giving 93.
        raster::Document d = document(100, 50);
        add_pixel_layer(d, red_square());
        ASSERT_TRUE(rotate_by_degrees(d, deg).ok()) << deg;
        EXPECT_EQ(d.width, w) << deg;
        EXPECT_EQ(d.height, h) << deg;
    }
    raster::Document d = document(100, 50);
    add_pixel_layer(d, red_square());
    EXPECT_EQ(rotate_by_degrees(d, NAN).error(), EditRefusal::nothing_to_change);
    EXPECT_EQ(rotate_by_degrees(d, INFINITY).error(), EditRefusal::nothing_to_change);
    // Turned by 45 degrees, a side would grow to 580,000 * 0.7071, about 410,122 pixels, which is
    // refused. The refusal must leave nothing half done, so the width and the layer's image are
    // compared afterwards.
    raster::Document big = document(290'000, 290'000);
    add_pixel_layer(big, red_square());
    const auto before = big.layers[0].content_image();
    EXPECT_EQ(rotate_by_degrees(big, 45).error(), EditRefusal::too_large);
    EXPECT_EQ(big.width, 290'000u);
    EXPECT_EQ(big.layers[0].content_image(), before);
}

// A quarter turn clockwise takes a point (x, y) of this 100 by 50 canvas to (50 - y, x). The green
// block at 0 to 10 both ways therefore lands at x 40 to 50 and y 0 to 10, and the path's first
// point goes from (0, 0) to (50, 0).
TEST(LayerTree, RotateTurnsPixelsMasksAndDropsSpecs) {
    raster::Document d = document(100, 50);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 10, 10}, {0, 1, 0, 1}));
    Layer& l = *d.layer_by_id_mut(id);
    l.mask = raster::Mask::create(pool(), false);
    l.mask->linked = false;
    l.mask->image.write_buffer(0, 0, raster::FloatBuffer::filled(10, 10, 1, 1.0f));
    l.vector_mask = square_path(0, 0, 10, 10);
    records::LayerExtra e;
    e.text = records::default_text_spec();
    ASSERT_TRUE(records::write_layer_extra(l, e));
    ASSERT_TRUE(rotate_by_degrees(d, 90).ok());
    const Layer& r = *d.layer_by_id_mut(id);
    // Clockwise: the top-left corner goes to the top-right.
    EXPECT_NEAR(pixel(*r.content_image(), 45, 5)[1], 1.0f, 1e-3);
    EXPECT_NEAR(pixel(*r.content_image(), 45, 5)[3], 1.0f, 1e-3);
    EXPECT_NEAR(pixel(*r.content_image(), 5, 5)[3], 0.0f, 1e-3);
    EXPECT_NEAR(pixel(r.mask->image, 45, 5)[0], 1.0f, 2.0f / 255);  // unlinked masks turn too
    EXPECT_NEAR(r.vector_mask->path[0].pts[0].x, 50.0, 1e-9);
    EXPECT_NEAR(r.vector_mask->path[0].pts[0].y, 0.0, 1e-9);
    EXPECT_FALSE(records::read_layer_extra(r.kept_blocks));
}

// Offsets a group by (3, -2) and checks what follows it: stored text and shape specs, the
// children's pixels and a linked mask. Specs have to move by the same amount as the pixels, or the
// two would disagree about where the layer lies.
TEST(LayerTree, OffsetMovesSpecsPixelsAndLinkedMasks) {
    raster::Document d = document(100, 100);
    Layer text = Layer::make(7, "t", raster::TextContent{red_square(), "hi", nullptr});
    records::LayerExtra te;
    te.text = records::default_text_spec();
    te.text->x = 5, te.text->y = 6;
    ASSERT_TRUE(records::write_layer_extra(text, te));
    Layer shape = Layer::make(8, "s", raster::PixelContent{red_square()});
    records::LayerExtra se;
    se.shape = records::ShapeSpec{};
    se.shape->x1 = 10, se.shape->y1 = 10;
    se.shape->path = "M0,0 L10,0 L10,10 Z";
    ASSERT_TRUE(records::write_layer_extra(shape, se));
    shape.mask = raster::Mask::create(pool(), false);
    shape.mask->image.write_buffer(10, 10, raster::FloatBuffer::filled(4, 4, 1, 1.0f));
    d.layers.push_back(group_of(9, {std::move(text), std::move(shape)}));
    d.layers.back().vector_mask = square_path(0, 0, 5, 5);
    d.next_layer_id = 10;
    ASSERT_TRUE(offset_layer(d, 9, 3, -2).ok());
    const auto t = records::read_layer_extra(d.layer_by_id_mut(7)->kept_blocks);
    EXPECT_EQ(t->text->x, 8);
    EXPECT_EQ(t->text->y, 4);
    const auto s = records::read_layer_extra(d.layer_by_id_mut(8)->kept_blocks);
    EXPECT_EQ(s->shape->x0, 3);
    EXPECT_EQ(s->shape->y1, 8);
    EXPECT_EQ(*s->shape->path, "M3,-2 L13,-2 L13,8 Z");
    EXPECT_EQ(pixel(*d.layer_by_id_mut(8)->content_image(), 13, 8)[3], 1.0f);
    EXPECT_EQ(pixel(*d.layer_by_id_mut(8)->content_image(), 10, 10)[3], 0.0f);
    EXPECT_EQ(pixel(d.layer_by_id_mut(8)->mask->image, 13, 8)[0], 1.0f);
    EXPECT_EQ(d.layer_by_id_mut(9)->vector_mask->path[0].pts[0].x, 0.0);  // the group's own stays
    // (0, 0) always succeeds; a position lock refuses.
    d.layer_by_id_mut(7)->locks.position = true;
    EXPECT_TRUE(offset_layer(d, 7, 0, 0).ok());
    EXPECT_EQ(offset_layer(d, 7, 1, 0).error(), EditRefusal::layer_locked);
    EXPECT_EQ(offset_layer(d, 99, 1, 0).error(), EditRefusal::choose_layer_first);
}

TEST(LayerTree, TransformKeepsMasksAlignedAndRefusesWhole) {
    raster::Document d = document(100, 100);
    Layer a = Layer::make(1, "a", raster::PixelContent{red_square()});
    a.mask = raster::Mask::create(pool(), false);
    a.mask->image.write_buffer(10, 10, raster::FloatBuffer::filled(20, 20, 1, 1.0f));
    a.vector_mask = square_path(10, 10, 30, 30);
    Layer b = Layer::make(2, "b", raster::PixelContent{red_square()});
    Layer g = group_of(3, {std::move(a), std::move(b)});
    g.mask = raster::Mask::create(pool(), false);
    g.mask->image.write_buffer(10, 10, raster::FloatBuffer::filled(20, 20, 1, 1.0f));
    d.layers.push_back(std::move(g));
    d.next_layer_id = 4;
    // The matrix is written row by row, so the third entries of the first two rows are the shift:
    // 40 right and 20 down. The squares go from 10..30 both ways to 50..70 across and 30..50 down,
    // which puts (55, 35) inside and (15, 15) outside.
    const Matrix3 shift = {1, 0, 40, 0, 1, 20, 0, 0, 1};
    ASSERT_TRUE(transform_layer(d, 3, shift).ok());
    for (std::uint32_t id : {1u, 2u}) {
        EXPECT_NEAR(pixel(*d.layer_by_id_mut(id)->content_image(), 55, 35)[3], 1.0f, 1e-3);
        EXPECT_NEAR(pixel(*d.layer_by_id_mut(id)->content_image(), 15, 15)[3], 0.0f, 1e-3);
    }
    EXPECT_NEAR(pixel(d.layer_by_id_mut(1)->mask->image, 55, 35)[0], 1.0f, 1.0f / 255);
    EXPECT_NEAR(pixel(d.layer_by_id_mut(3)->mask->image, 55, 35)[0], 1.0f, 1.0f / 255);
    EXPECT_NEAR(pixel(d.layer_by_id_mut(3)->mask->image, 15, 15)[0], 0.0f, 1.0f / 255);
    EXPECT_EQ(d.layer_by_id_mut(1)->vector_mask->path[0].pts[0], (raster::PointF{50, 30}));
    // A text layer becomes pixels first and loses its spec.
    Layer text = Layer::make(4, "t", raster::TextContent{red_square(), "hi", nullptr});
    records::LayerExtra te;
    te.text = records::default_text_spec();
    ASSERT_TRUE(records::write_layer_extra(text, te));
    d.layers.push_back(std::move(text));
    ASSERT_TRUE(transform_layer(d, 4, shift).ok());
    EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(d.layer_by_id_mut(4)->kind));
    EXPECT_FALSE(records::read_layer_extra(d.layer_by_id_mut(4)->kept_blocks));
    EXPECT_NEAR(pixel(*d.layer_by_id_mut(4)->content_image(), 55, 35)[3], 1.0f, 1e-3);
    // A locked second child refuses, and the first child is left as it was too.
    d.layer_by_id_mut(2)->locks.position = true;
    // This copy shares its tiles with the layer's image, so shares_tiles_with can later tell that
    // the image was left alone without comparing samples. The lock is on the second child: a
    // transform that simply stopped there would already have changed the first.
    const auto before = *d.layer_by_id_mut(1)->content_image();
    EXPECT_EQ(transform_layer(d, 3, shift).error(), EditRefusal::layer_locked);
    EXPECT_TRUE(d.layer_by_id_mut(1)->content_image()->shares_tiles_with(before));
    EXPECT_EQ(d.layer_by_id_mut(1)->vector_mask->path[0].pts[0], (raster::PointF{50, 30}));
}

TEST(LayerTree, RasterizeAndFlatten) {
    raster::Document d = document(300, 20);
    Layer fill = Layer::make(1, "f",
                             raster::FillContent{std::make_shared<const raster::Fill>(
                                 raster::SolidFill{{0.2f, 0.4f, 0.6f}})});
    d.layers.push_back(std::move(fill));
    d.layers.push_back(Layer::make(2, "adj", raster::AdjustmentContent{}));
    d.layers.push_back(group_of(3, {}));
    d.next_layer_id = 4;
    EXPECT_EQ(rasterize_layer(d, 2).error(), EditRefusal::adjustment_layer);
    EXPECT_EQ(rasterize_layer(d, 3).error(), EditRefusal::group_has_no_pixels);
    EXPECT_EQ(rasterize_layer(d, 9).error(), EditRefusal::choose_layer_first);
    ASSERT_TRUE(rasterize_layer(d, 1).ok());
    // img points into the document's own layer, so it is read before flatten replaces the layer
    // list.
    const auto* img = d.layer_by_id_mut(1)->content_image();
    ASSERT_TRUE(std::holds_alternative<raster::PixelContent>(d.layer_by_id_mut(1)->kind));
    // A fill has no bounds of its own, so rasterizing covers the canvas: the full 300 by 20, with
    // the colour reaching the last pixel at (299, 19).
    EXPECT_EQ(img->content_bounds(), (raster::Rect{0, 0, 300, 20}));
    EXPECT_NEAR(pixel(*img, 299, 19)[2], 0.6f, 1e-6);
    const auto id = flatten(d);
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].id, id);
    EXPECT_EQ(d.layers[0].name, "Background");
    EXPECT_EQ(d.next_layer_id, id + 1);
    EXPECT_NEAR(pixel(*d.layers[0].content_image(), 150, 10)[1], 0.4f, 1e-3);
}

// A layer with pixels gives back its own image, sharing the tiles. An id that matches no layer
// gives the merged picture, whose bounds here are those of the red square.
TEST(LayerTree, PixelsOrMerged) {
    raster::Document d = document(40, 40);
    const auto id = add_pixel_layer(d, red_square());
    d.layers.push_back(Layer::make(d.next_layer_id++, "adj", raster::AdjustmentContent{}));
    EXPECT_TRUE(layer_pixels_or_merged(d, id, false)
                    .shares_tiles_with(*d.layer_by_id_mut(id)->content_image()));
    const auto merged = layer_pixels_or_merged(d, 99, false);
    EXPECT_EQ(merged.content_bounds(), (raster::Rect{10, 10, 30, 30}));
}

namespace {

// Every pixel where the two pictures differ, over a window larger than the canvas.
std::vector<raster::Rect> differing_pixels(const raster::Document& a, const raster::Document& b) {
    // 1600 by 1400 pixels, a margin of 300 around the 1000 by 800 canvas used below. Both pictures
    // are composited over the same window, which is why one index serves both buffers.
    const raster::Rect window{-300, -300, 1300, 1100};
    const raster::FloatBuffer x = raster::composite_rect(a, window),
                              y = raster::composite_rect(b, window);
    std::vector<raster::Rect> out;
    for (std::uint32_t r = 0; r < x.height; ++r)
        for (std::uint32_t c = 0; c < x.width; ++c)
            for (std::size_t k = 0; k < x.channels; ++k) {
                // Samples lie row by row, with the channels of a pixel side by side. With four
                // channels, row 2, column 3 and k = 1 give (2 * 1600 + 3) * 4 + 1 = 12813.
                const std::size_t i = (std::size_t(r) * x.width + c) * x.channels + k;
                if (x.data[i] != y.data[i]) {
                    const std::int32_t px = window.x0 + std::int32_t(c),
                                       py = window.y0 + std::int32_t(r);
                    out.push_back({px, py, px + 1, py + 1});
                    // One differing channel is enough; stopping here keeps a pixel from being
                    // listed once per channel.
                    break;
                }
            }
    return out;
}

}  // namespace

// The canvas draws again only where a move's stores lie before and after it: every pixel the move
// changes lies there, found without reading a tile, and a layer drawing past its stores asks for
// the whole picture.
TEST(LayerTree, OffsetExtentHoldsEveryPixelTheMoveChanges) {
    const auto grey = [] {
        return image_with(ColourMode::rgb, {0, 0, 1000, 800}, {.2, .4, .6, 1});
    };
    const auto square = [](raster::Rect r) { return image_with(ColourMode::rgb, r, {1, 0, 0, 1}); };
    // One scenario: build adds layers over the grey background, and moves are applied in turn, the
    // next starting from the picture the last one left. whole_picture marks layers whose extent
    // must come back empty, which asks for a redraw of the entire picture.
    struct Case {
        const char* what;
        std::function<std::uint32_t(raster::Document&)> build;  // gives the moved layer's id
        std::vector<std::pair<std::int32_t, std::int32_t>> moves;
        bool whole_picture = false;
    };
    const std::vector<Case> cases = {
        {"part of a tile",
         [&](raster::Document& d) {
             return add_pixel_layer(d, square({600, 500, 640, 530}));
         },
         {{37, 5}}},
        {"whole tiles, then part of one",
         [&](raster::Document& d) {
             return add_pixel_layer(d, square({600, 500, 640, 530}));
         },
         {{-256, -256}, {19, -3}}},
        {"a linked mask revealing all but a square",
         [&](raster::Document& d) {
             const auto id = add_pixel_layer(d, square({300, 200, 700, 600}));
             raster::Layer& l = *d.layer_by_id_mut(id);
             // Created revealing, so the zeros written next hide just 50 by 50 pixels at (400,
             // 300). Being linked, that hole travels by (-90, 40) along with the square.
             l.mask = raster::Mask::create(pool(), true);
             l.mask->image.write_buffer(400, 300, raster::FloatBuffer::filled(50, 50, 1, 0.0f));
             return id;
         },
         {{-90, 40}}},
        {"an unlinked mask stays",
         [&](raster::Document& d) {
             const auto id = add_pixel_layer(d, square({360, 260, 400, 300}));
             raster::Layer& l = *d.layer_by_id_mut(id);
             l.mask = raster::Mask::create(pool(), false);
             // Shows x 350 to 430 and y 250 to 330. The square moves from 360..400 by 260..300 to
             // 390..430 by 290..330, just within the mask, so it stays fully visible.
             l.mask->image.write_buffer(350, 250, raster::FloatBuffer::filled(80, 80, 1, 1.0f));
             l.mask->linked = false;
             return id;
         },
         {{30, 30}}},
        {"a clipped layer over the moved one follows it",
         [&](raster::Document& d) {
             const auto id = add_pixel_layer(d, square({100, 100, 150, 150}));
             // Green over the whole canvas, but clipped to the small square below it, so moving
             // that square changes where the green shows. The extent of the moved layer alone has
             // to account for this.
             add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 1000, 800}, {0, 1, 0, 1}));
             d.layers.back().clipped = true;
             return id;
         },
         {{500, 300}}},
        {"a group moves an adjustment's linked mask",
         [&](raster::Document& d) {
             raster::AdjustmentContent invert;
             invert.adjustment =
                 std::make_shared<const records::Adjustment>(records::adjust::Invert{});
             Layer adj = Layer::make(20, "invert", std::move(invert));
             adj.mask = raster::Mask::create(pool(), false);
             // The adjustment has no pixels of its own, so this mask says where it acts: the
             // inverted patch goes from 60..90 both ways to 20..50 across and 85..115 down.
             adj.mask->image.write_buffer(60, 60, raster::FloatBuffer::filled(30, 30, 1, 1.0f));
             // Nothing else moves, or the extent of the other stores would hide a missed mask.
             Layer inner = group_of(21, {});
             d.layers.push_back(group_of(23, {std::move(adj), std::move(inner)}));
             d.next_layer_id = 24;
             return std::uint32_t(23);
         },
         {{-40, 25}}},
        {"a fill layer",
         [&](raster::Document& d) {
             const auto id = d.next_layer_id++;
             d.layers.push_back(Layer::make(id, "f", raster::FillContent{}));
             return id;
         },
         {{5, 5}},
         true},
        {"a vector mask",
         [&](raster::Document& d) {
             const auto id = add_pixel_layer(d, square({100, 100, 150, 150}));
             d.layer_by_id_mut(id)->vector_mask = square_path(100, 100, 150, 150);
             return id;
         },
         {{5, 5}},
         true},
    };
    for (const Case& c : cases) {
        raster::Document d = document(1000, 800);
        add_pixel_layer(d, grey());
        const std::uint32_t id = c.build(d);
        for (auto [dx, dy] : c.moves) {
            // The move runs on a clone, so d still holds the earlier picture for the comparison.
            raster::Document next = d.shallow_clone();
            ASSERT_TRUE(offset_layer(next, id, dx, dy).ok()) << c.what;
            const auto before = offset_layer_extent(d, id), after = offset_layer_extent(next, id);
            if (c.whole_picture) {
                EXPECT_FALSE(before || after) << c.what;
                break;
            }
            ASSERT_TRUE(before && after) << c.what;
            const raster::Rect changed = before->united(*after);
            // Keeps the extent from passing by being too generous: the full 1000 by 800 canvas
            // would hold the changes inside it and still fail here.
            EXPECT_LT(std::uint64_t(changed.width()) * changed.height(), 1000u * 800u) << c.what;
            const auto differ = differing_pixels(d, next);
            // If the move changed nothing visible, the loop below would pass without checking a
            // pixel.
            EXPECT_FALSE(differ.empty()) << c.what;
            for (const raster::Rect& p : differ)
                ASSERT_TRUE(changed.contains(p)) << c.what << " at " << p.x0 << "," << p.y0;
            d = std::move(next);
        }
    }
    EXPECT_FALSE(offset_layer_extent(document(10, 10), 99));
}
