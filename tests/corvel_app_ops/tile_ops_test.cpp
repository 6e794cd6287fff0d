/*
 * Checks the edits that run over a layer tile by tile: choosing the image to paint on, mixing by
 * coverage, filling, clearing and adjusting, and the batched passes over tiles. The document tests
 * add a layer, call the edit with the layer's id and read single pixels back; the edit returns the
 * rect it covered or the reason it refused. An image copied before an edit keeps the old pixels,
 * so it serves as the reference, and shared tiles prove that nothing was rewritten. The pass tests
 * call the batch functions directly, to pin down the order of results, the number held at once and
 * independence from the thread count.
 */
#include "corvel_app/ops/tile_ops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "corvel_app/ops/layer_tree.h"
#include "fixtures.h"
#include "raster/adjust.h"
#include "records/layer_extra.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;
using raster::Layer;

namespace {

// What painting on one layer kind, with some lock and mask mode, gives.
struct TargetCase {
    const char* what;
    int kind;  // 0 pixel, 1 shape, 2 group, 3 adjustment, 4 fill, 5 text, 6 smart, 7 kept adj
    // The first two set the layer's locks of the same names, has_mask gives it a mask, and
    // edit_mask asks for that mask as the target instead of the layer's own pixels.
    bool all, pixels, has_mask, edit_mask;
    std::optional<EditRefusal> expected;  // none: the target is handed out
};

// Builds the smallest layer of each kind. A shape holds the same pixel content as a pixel layer
// and differs only by the shape spec in its extra record, so paint_target has to look at that
// record to tell them apart.
Layer make_kind(int kind, std::uint32_t id) {
    auto img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::u8);
    switch (kind) {
        case 0:
            return Layer::make(id, "p", raster::PixelContent{img});
        case 1: {
            Layer l = Layer::make(id, "s", raster::PixelContent{img});
            records::LayerExtra e;
            e.shape = records::ShapeSpec{};
            EXPECT_TRUE(records::write_layer_extra(l, e));
            return l;
        }
        case 2:
            return Layer::make(id, "g", raster::GroupContent{});
        case 3:
            return Layer::make(id, "a", raster::AdjustmentContent{});
        case 4:
            return Layer::make(id, "f", raster::FillContent{});
        case 5:
            return Layer::make(id, "t", raster::TextContent{img, "x", nullptr});
        case 6:
            return Layer::make(id, "m",
                               raster::SmartContent{img, raster::SmartContent::Linked{"x"}});
        default:
            return Layer::make(id, "k", raster::KeptAdjustmentContent{});
    }
}

}  // namespace

// The rows fix which reason wins. A lock on everything comes before the layer's kind and holds for
// mask edits too; the pixel lock also comes before the kind but does not stop a mask edit. With a
// mask present and no full lock, even a group, text or adjustment layer hands out its mask.
TEST(PaintTarget, RefusalMatrix) {
    using R = EditRefusal;
    const std::optional<R> ok;
    const TargetCase cases[] = {
        {"pixel", 0, false, false, false, false, ok},
        {"pixel, all lock", 0, true, false, false, false, R::layer_locked},
        {"pixel, pixel lock", 0, false, true, false, false, R::layer_locked},
        {"shape", 1, false, false, false, false, R::drawn_from_settings},
        {"shape, pixel lock", 1, false, true, false, false, R::layer_locked},
        {"group", 2, false, false, false, false, R::group_has_no_pixels},
        {"group, all lock", 2, true, false, false, false, R::layer_locked},
        {"adjustment", 3, false, false, false, false, R::adjustment_layer},
        {"kept adjustment", 7, false, false, false, false, R::adjustment_layer},
        {"fill", 4, false, false, false, false, R::drawn_from_settings},
        {"text", 5, false, false, false, false, R::drawn_from_settings},
        {"smart", 6, false, false, false, false, R::drawn_from_settings},
        {"mask edit without mask", 0, false, false, false, true, R::nothing_to_change},
        {"mask edit, pixel lock", 0, false, true, true, true, ok},
        {"mask edit of a group", 2, false, false, true, true, ok},
        {"mask edit of text", 5, false, false, true, true, ok},
        {"mask edit of an adjustment", 3, false, false, true, true, ok},
        {"mask edit, all lock", 0, true, false, true, true, R::layer_locked},
        {"pixels of a masked layer", 0, false, false, true, false, ok},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        raster::Document d = document(8, 8);
        Layer l = make_kind(c.kind, 5);
        l.locks.all = c.all;
        l.locks.pixels = c.pixels;
        if (c.has_mask) l.mask = raster::Mask::create(pool(), true);
        d.layers.push_back(std::move(l));
        auto r = paint_target(d, 5, c.edit_mask);
        if (c.expected) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), *c.expected);
        } else {
            ASSERT_TRUE(r.ok());
            Layer* layer = d.layer_by_id_mut(5);
            // Compares addresses, not contents: the target must be the image inside the document,
            // since callers edit through this pointer. A copy with equal pixels would lose their
            // changes.
            EXPECT_EQ(*r, c.edit_mask ? &layer->mask->image : layer->content_image());
        }
    }
    raster::Document d = document(8, 8);
    EXPECT_EQ(paint_target(d, 1, false).error(), EditRefusal::choose_layer_first);
}

// Two pixels of two channels each, a value and an alpha. The second buffer is both the new content
// and the place of the result, which is why each call gets its own copy of fresh.
TEST(BlendByCoverage, MixesKeepsAlphaAndRestoresExactly) {
    FloatBuffer old = FloatBuffer::filled(2, 1, 2, 0.0f);
    old.data = {0.1f, 0.3f, 0.7f, 0.9f};
    FloatBuffer fresh = old;
    fresh.data = {0.9f, 1.0f, 0.2f, 0.0f};
    const float cov[2] = {0.5f, 0.0f};
    FloatBuffer a = fresh;
    blend_by_coverage(old, a, cov, false);
    // Halfway between old and new: 0.1 + 0.8 * 0.5 = 0.5, and for the alpha 0.3 + 0.7 * 0.5 =
    // 0.65.
    EXPECT_FLOAT_EQ(a.data[0], 0.5f);
    EXPECT_FLOAT_EQ(a.data[1], 0.65f);
    EXPECT_EQ(std::memcmp(&a.data[2], &old.data[2], 2 * sizeof(float)),
              0);  // coverage 0: bit for bit
    FloatBuffer b = fresh;
    blend_by_coverage(old, b, cov, true);
    EXPECT_FLOAT_EQ(b.data[1], 0.3f);  // the old alpha stays
    FloatBuffer c = fresh;
    // Null coverage counts as 1 throughout, so the new value arrives exactly while the alpha is
    // still held.
    blend_by_coverage(old, c, nullptr, true);
    EXPECT_EQ(c.data[0], 0.9f);
    EXPECT_EQ(c.data[1], 0.3f);
    // One channel: keep-alpha does not count.
    FloatBuffer o1 = FloatBuffer::filled(1, 1, 1, 0.2f), n1 = FloatBuffer::filled(1, 1, 1, 0.8f);
    // A lone channel is the value itself, as in a mask. Holding it as if it were an alpha would
    // turn the whole blend into nothing.
    blend_by_coverage(o1, n1, nullptr, true);
    EXPECT_EQ(n1.data[0], 0.8f);
}

// The fill lies over the old pixel with its opacity, and colour is stored without being multiplied
// by alpha. Over opaque blue at one half that is 0.5 * (1, 0.25, 0.5) + 0.5 * (0, 0, 1) = (0.5,
// 0.125, 0.75); over nothing the colour stays whole and only the alpha is 0.5.
TEST(FillLayerArea, OpacityOverTransparentAndOpaquePixels) {
    raster::Document d = document(300, 300);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 10, 10}, {0, 0, 1, 1}));
    auto r = fill_layer_area(d, id, false, nullptr, {1.0f, 0.25f, 0.5f}, 0.5f);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (Rect{0, 0, 300, 300}));
    const auto& img = *d.layer_by_id_mut(id)->content_image();
    // Over a transparent pixel: alpha 0.5 and exactly the fill colour.
    EXPECT_EQ(pixel(img, 100, 100), (std::vector<float>{1.0f, 0.25f, 0.5f, 0.5f}));
    // Over opaque blue: alpha 1, colour halfway.
    EXPECT_EQ(pixel(img, 5, 5), (std::vector<float>{0.5f, 0.125f, 0.75f, 1.0f}));
    // Opacity 1 gives the colour everywhere.
    ASSERT_TRUE(fill_layer_area(d, id, false, nullptr, {0.2f, 0.4f, 0.6f}, 1.0f).ok());
    // Tiles are 256 pixels wide, so x = 299 lies in the second column and the fill is also checked
    // beyond the first tile.
    EXPECT_EQ(pixel(*d.layer_by_id_mut(id)->content_image(), 299, 0),
              (std::vector<float>{0.2f, 0.4f, 0.6f, 1.0f}));
}

// The picture spans 3 x 2 tiles. A fill that leaves them wholly transparent still succeeds, but
// must not store tiles, nor leave its white behind in pixels that read as nothing.
TEST(FillLayerArea, OpacityZeroOverTransparentStoresNothing) {
    raster::Document d = document(600, 300);
    const auto id = add_pixel_layer(
        d, raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32));
    ASSERT_TRUE(fill_layer_area(d, id, false, nullptr, {1, 1, 1}, 0.0f).ok());
    const auto& img = *d.layer_by_id_mut(id)->content_image();
    EXPECT_EQ(img.tile_count(), 0u);
    EXPECT_EQ(pixel(img, 1, 1), (std::vector<float>{0, 0, 0, 0}));
}

TEST(FillLayerArea, TransparencyLockKeepsAlpha) {
    raster::Document d = document(20, 20);
    // The layer's pixels end at x = 10, so (15, 3) is fully transparent. It shares its tile with
    // half-transparent pixels, which keep that tile stored and its hidden colour readable.
    auto img = image_with(ColourMode::rgb, {0, 0, 10, 20}, {0, 0, 0, 0.5f});
    const auto id = add_pixel_layer(d, img);
    const auto id2 = add_pixel_layer(d, img);
    // Only the first layer is locked; the second, with the same pixels, shows the colour an
    // ordinary fill gives.
    d.layer_by_id_mut(id)->locks.transparency = true;
    ASSERT_TRUE(fill_layer_area(d, id, false, nullptr, {1, 0.5f, 0}, 1.0f).ok());
    ASSERT_TRUE(fill_layer_area(d, id2, false, nullptr, {1, 0.5f, 0}, 1.0f).ok());
    const auto a = pixel(*d.layer_by_id_mut(id)->content_image(), 3, 3);
    const auto b = pixel(*d.layer_by_id_mut(id2)->content_image(), 3, 3);
    EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 3),
              std::vector<float>(b.begin(), b.begin() + 3));
    EXPECT_EQ(a[3], 0.5f);
    // A fully transparent, selected pixel takes exactly the colour and stays invisible.
    EXPECT_EQ(pixel(*d.layer_by_id_mut(id)->content_image(), 15, 3),
              (std::vector<float>{1, 0.5f, 0, 0}));
}

// The returned rect is the bounds of the selection and does not shrink for the hole in it. Inside,
// full coverage at opacity 1 replaces colour and alpha, so the old alpha of 0.8 becomes 1.
TEST(FillLayerArea, SoftSelectionAndUntouchedOutside) {
    raster::Document d = document(400, 300);
    const auto id =
        add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 400, 300}, {0.3f, 0.6f, 0.9f, 0.8f}));
    const auto before = *d.layer_by_id_mut(id)->content_image();
    auto sel = selection_with({100, 100, 200, 200}, 1.0f);
    sel.write_buffer(150, 150, FloatBuffer::filled(10, 10, 1, 0.0f));  // a hole of coverage 0
    auto r = fill_layer_area(d, id, false, &sel, {1, 0, 0}, 1.0f);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (Rect{100, 100, 200, 200}));
    const auto& img = *d.layer_by_id_mut(id)->content_image();
    EXPECT_EQ(pixel(img, 120, 120), (std::vector<float>{1, 0, 0, 1}));
    // The points are the hole, the last column before the selection, a tile the selection never
    // reaches, and an unselected corner in the same tile as the fill.
    for (auto [x, y] : {std::pair{155, 155}, {99, 120}, {399, 299}, {0, 0}})
        EXPECT_EQ(pixel(img, x, y), pixel(before, x, y)) << x << "," << y;
}

TEST(FillLayerArea, RefusesEmptyAreaAndUnknownLayer) {
    raster::Document d = document(50, 50);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 5, 5}, {1, 1, 1, 1}));
    // The picture ends at 50, so this selection has pixels but none that a fill could reach; that
    // counts as no area.
    const auto outside = selection_with({60, 60, 80, 80}, 1.0f);
    const auto before = *d.layer_by_id_mut(id)->content_image();
    EXPECT_EQ(fill_layer_area(d, id, false, &outside, {0, 0, 0}, 1).error(),
              EditRefusal::select_area_first);
    EXPECT_EQ(fill_layer_area(d, 99, false, nullptr, {0, 0, 0}, 1).error(),
              EditRefusal::choose_layer_first);
    // A picture of zero width has no area even without a selection. A layer is added so that a
    // missing one cannot be the cause of the refusal.
    raster::Document empty = document(0, 10);
    add_pixel_layer(empty, before);
    EXPECT_EQ(fill_layer_area(empty, 1, false, nullptr, {0, 0, 0}, 1).error(),
              EditRefusal::select_area_first);
    EXPECT_TRUE(d.layer_by_id_mut(id)->content_image()->shares_tiles_with(before));
}

// Judging the selection by its stored tiles would find an empty area and refuse. Both edits must
// take it as the whole picture: the fill reaches the last pixel (39, 29), and the clear leaves the
// layer without a single tile.
TEST(FillLayerArea, EverythingSelectionWithoutTilesFillsThePicture) {
    // A selection that reads 1.0 everywhere stores no tile; it selects everything, not nothing.
    raster::Document d = document(40, 30);
    const auto id = add_pixel_layer(
        d, raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32));
    const auto all = raster::TiledImage::new_mask_filled(pool(), 1.0f);
    auto r = fill_layer_area(d, id, false, &all, {0, 1, 0}, 1.0f);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (Rect{0, 0, 40, 30}));
    EXPECT_EQ(pixel(*d.layer_by_id_mut(id)->content_image(), 39, 29),
              (std::vector<float>{0, 1, 0, 1}));
    auto c = clear_selected_pixels(d, id, false, &all);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(d.layer_by_id_mut(id)->content_image()->tile_count(), 0u);
}

TEST(FillLayerArea, MaskEditMovesTowardTheValue) {
    raster::Document d = document(20, 20);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 5, 5}, {1, 1, 1, 1}));
    d.layer_by_id_mut(id)->mask = raster::Mask::create(pool(), false);
    ASSERT_TRUE(fill_layer_area(d, id, true, nullptr, {}, 0.5f).ok());
    // Pixel (7, 7) lies outside the layer's 5 x 5 stored pixels, so a mask edit is not limited to
    // where the layer has content. The tolerance is one step of 8-bit storage.
    const float v = pixel(d.layer_by_id_mut(id)->mask->image, 7, 7)[0];
    EXPECT_NEAR(v, 0.5f, 1.0f / 255);
}

TEST(ClearSelectedPixels, HalfCoverageHalvesAlphaOrMask) {
    raster::Document d = document(300, 20);
    const auto id =
        add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 300, 20}, {0.2f, 0.4f, 0.6f, 1}));
    d.layer_by_id_mut(id)->mask = raster::Mask::create(pool(), true);
    const auto sel = selection_with({0, 0, 10, 10}, 0.5f);
    // Unlike a fill, where a null selection means the whole picture, clearing needs a selection.
    EXPECT_EQ(clear_selected_pixels(d, id, false, nullptr).error(), EditRefusal::select_area_first);
    // Clearing scales by 1 - coverage, here 1 * (1 - 0.5) = 0.5. The mask edit comes first and
    // must leave the content alone, or the alpha checked below would already be halved.
    ASSERT_TRUE(clear_selected_pixels(d, id, true, &sel).ok());
    EXPECT_NEAR(pixel(d.layer_by_id_mut(id)->mask->image, 3, 3)[0], 0.5f, 1.0f / 255);
    EXPECT_EQ(pixel(d.layer_by_id_mut(id)->mask->image, 30, 3)[0], 1.0f);
    ASSERT_TRUE(clear_selected_pixels(d, id, false, &sel).ok());
    const auto p = pixel(*d.layer_by_id_mut(id)->content_image(), 3, 3);
    EXPECT_NEAR(p[3], 0.5f, 1.0f / 255);
    // Only the alpha goes down; the colour under it stays.
    EXPECT_FLOAT_EQ(p[0], 0.2f);
    EXPECT_EQ(pixel(*d.layer_by_id_mut(id)->content_image(), 10, 10)[3], 1.0f);
    // A whole tile cleared disappears.
    const auto all = selection_with({256, 0, 512, 256}, 1.0f);
    // The picture is 300 wide, so the second tile holds just the columns 256 to 299. The selection
    // takes in that whole tile, and only the first tile remains.
    ASSERT_TRUE(clear_selected_pixels(d, id, false, &all).ok());
    EXPECT_EQ(d.layer_by_id_mut(id)->content_image()->tile_count(), 1u);
}

// The expected pixels come from running the engine over the whole source buffer at once. The edit
// has to match them inside the selection, mix by coverage at its soft pixel and keep the source
// outside.
TEST(ApplyAdjustmentToLayer, MatchesTheEngineInsideTheSelectionOnly) {
    raster::Document d = document(280, 280);  // the layer reaches 20 pixels beyond the picture
    raster::TiledImage img =
        raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::f32);
    FloatBuffer src = FloatBuffer::filled(300, 300, 4, 1.0f);
    for (std::size_t i = 0; i < 300 * 300; ++i)
        for (int c = 0; c < 3; ++c) src.data[i * 4 + c] = float((i * 7 + c * 31) % 256) / 255.0f;
    img.write_buffer(0, 0, src);
    const auto id = add_pixel_layer(d, img);
    const records::Adjustment curves = records::adjust::Levels{{{0.1f, 0.8f, 1.4f, 0.05f, 0.95f}}};
    // Beyond the picture, pixels the layer stores are adjusted too.
    auto sel = selection_with({250, 250, 400, 400}, 1.0f);
    sel.write_buffer(260, 260, FloatBuffer::filled(1, 1, 1, 0.5f));
    auto r = apply_adjustment_to_layer(d, id, &sel, curves);
    ASSERT_TRUE(r.ok());
    // The rect keeps the selection's full bounds, past the picture's edge at 280. A fill, by
    // contrast, is held to the picture.
    EXPECT_EQ(*r, (Rect{250, 250, 400, 400}));
    FloatBuffer expect = src;
    raster::apply_adjustment_chunks(expect, curves, ColourMode::rgb);
    const FloatBuffer got = d.layer_by_id_mut(id)->content_image()->read_rect({0, 0, 300, 300});
    // In turn: inside the picture, beyond it but stored, far outside, one column left of the
    // selection, and the pixel of half coverage.
    for (auto [x, y] : {std::pair{251, 251}, {299, 299}, {0, 0}, {249, 299}, {260, 260}}) {
        const std::size_t o = (std::size_t(y) * 300 + std::size_t(x)) * 4;
        for (int c = 0; c < 4; ++c) {
            const bool in = x >= 250 && y >= 250;
            float want = in ? expect.data[o + c] : src.data[o + c];
            if (x == 260 && y == 260) {
                const float k = pixel(sel, 260, 260)[0];  // 0.5 as 8 bits store it
                want = (expect.data[o + c] - src.data[o + c]) * k + src.data[o + c];
            }
            EXPECT_NEAR(got.data[o + c], want, 1e-6) << x << "," << y << " c" << c;
            if (!in) {
                EXPECT_EQ(got.data[o + c], src.data[o + c]);  // bit for bit
            }
        }
    }
    // A layer storing nothing, without a selection: nothing to do.
    raster::Document e = document(10, 10);
    const auto eid = add_pixel_layer(
        e, raster::TiledImage::new_layer_image(pool(), ColourMode::rgb, raster::SampleDepth::u8));
    auto er = apply_adjustment_to_layer(e, eid, nullptr, curves);
    ASSERT_TRUE(er.ok());
    // Having nothing to adjust is a success with an empty rect, not a refusal.
    EXPECT_TRUE(er->empty());
}

TEST(TilePass, ComputedFromTheUnchangedPlaneAcrossBatches) {
    // Each tile becomes its left neighbour's old value + 1; with more tiles than one batch holds,
    // a pass that wrote back early would see already-changed neighbours.
    const int cols = int(tile_batch_size()) * 3 + 5;
    raster::TiledImage img = raster::TiledImage::new_mask(pool());
    std::vector<float> t(raster::tile_pixels);
    for (int c = 0; c < cols; ++c) {
        // The remainder keeps values at 199 / 255 or below, so adding one step cannot pass 1, and
        // each value is a whole number of 8-bit steps.
        std::fill(t.begin(), t.end(), float(c % 200) / 255.0f);
        img.put_tile(c, 0, t);
    }
    const raster::TiledImage before = img;
    // Starts at the second column because the first has no left neighbour to read.
    const Rect rect{256, 0, cols * 256, 256};
    raster::TiledImage out =
        run_tile_pass(img, rect, nullptr, false, [&](FloatBuffer& b, TileKey k) {
            // Reads the same image the pass runs over, which is sound only while the pass keeps
            // its results apart from its input.
            const float left = pixel(img, (k.col - 1) * 256, 0)[0];
            std::fill(b.data.begin(), b.data.end(), left + 1.0f / 255.0f);
        });
    EXPECT_TRUE(img.shares_tiles_with(before));
    // Column 200 reads 199 / 255 and becomes 200 / 255; column 201 reads 0, where the pattern
    // starts again, and becomes 1 / 255.
    for (int c = 1; c < cols; ++c)
        EXPECT_NEAR(pixel(out, c * 256 + 7, 9)[0], float((c - 1) % 200 + 1) / 255.0f, 1e-6) << c;
}

TEST(TilePass, AShortcutThatTakesSomeTilesLeavesTheRestToTheChangeInTheirOwnPlaces) {
    // Over more tiles than a batch holds, a shortcut that takes every third tile (storing one
    // of them as nothing) and declines the others: each tile ends where it belongs, from the
    // road that took it, and the rest are the plain pass's.
    const int cols = int(tile_batch_size()) * 2 + 7;
    raster::TiledImage img = raster::TiledImage::new_mask(pool());
    std::vector<float> t(raster::tile_pixels);
    for (int c = 0; c < cols; ++c) {
        std::fill(t.begin(), t.end(), float(c % 200) / 255.0f);
        img.put_tile(c, 0, t);
    }
    const Rect rect{0, 0, cols * 256, 256};
    // The value depends on the column, so a tile put in the wrong place shows. It also differs
    // from the shortcut's: column 6 gets 7 / 255 here and 56 / 255 there.
    const TileChange change = [](FloatBuffer& b, TileKey k) {
        std::fill(b.data.begin(), b.data.end(), float(k.col % 50 + 1) / 255.0f);
    };
    // The three answers differ: no value declines the tile and leaves it to the change, an empty
    // TileRef takes it and stores nothing, and any other ref becomes the tile as it is.
    const TileShortcut every_third = [&](TileKey k,
                                         const float* w) -> std::optional<raster::TileRef> {
        EXPECT_EQ(w, nullptr) << "the whole tile lies inside the rect";
        if (k.col % 3 != 0) return std::nullopt;
        if (k.col == 3) return raster::TileRef{};
        raster::TiledImage one = raster::TiledImage::new_mask(pool());
        std::vector<float> v(raster::tile_pixels, float(k.col % 200 + 50) / 255.0f);
        one.put_tile(0, 0, v);
        // The ref has to keep the tile alive by itself, as the image it was taken from ends with
        // this call.
        return one.tile({0, 0});
    };
    const raster::TiledImage plain = run_tile_pass(img, rect, nullptr, false, change);
    const raster::TiledImage mixed = run_tile_pass(img, rect, nullptr, false, change, every_third);
    for (int c = 0; c < cols; ++c) {
        SCOPED_TRACE(c);
        if (c == 3) {
            EXPECT_FALSE(mixed.tile({3, 0})) << "a tile the shortcut made nothing stores nothing";
            continue;
        }
        const float want =
            c % 3 == 0 ? float(c % 200 + 50) / 255.0f : pixel(plain, c * 256 + 5, 11)[0];
        EXPECT_NEAR(pixel(mixed, c * 256 + 5, 11)[0], want, 1e-6);
        EXPECT_NEAR(pixel(mixed, c * 256 + 250, 200)[0], want, 1e-6);
    }
}

TEST(TilePass, HoldsNoMoreThanOneBatchOfResults) {
    // Static because a class defined inside a function cannot use that function's ordinary local
    // variables.
    static std::atomic<int> live{0}, peak{0};
    // A result that counts itself. Only objects made with the bool constructor count, so empty
    // slots are free, and a move hands the count over instead of adding one. Its own move
    // operations also rule out copies, so run_in_batches has to move results.
    struct Counted {
        bool real = false;
        Counted() = default;
        explicit Counted(bool) : real(true) { note(+1); }
        Counted(Counted&& o) noexcept : real(o.real) { o.real = false; }
        Counted& operator=(Counted&& o) noexcept {
            // The result that was held here ends when another is moved in, so it leaves the count
            // first.
            if (real) note(-1);
            real = o.real;
            o.real = false;
            return *this;
        }
        ~Counted() {
            if (real) note(-1);
        }
        static void note(int d) {
            const int now = live += d;
            int p = peak.load();
            // Raises peak without a lock: a failed exchange loads the current peak into p, and the
            // loop ends once that is no lower than this thread's count.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
        }
    };
    std::size_t seen = 0;
    run_in_batches<Counted>(
        1000, [](std::size_t) { return Counted(true); },
        [&](std::size_t i, Counted&&) { EXPECT_EQ(i, seen++); });
    EXPECT_EQ(seen, 1000u);
    EXPECT_LE(std::size_t(peak.load()), tile_batch_size());
    // Moves and destructors must balance: anything left here would be a result that was never
    // released.
    EXPECT_EQ(live.load(), 0);
}

// Fills and then inverts through a selection of partial coverage over several tiles, and asks for
// exactly equal buffers, so even a rounding difference between the two runs fails.
TEST(TilePass, SameResultWithOneThreadAndAll) {
    auto run = [] {
        raster::Document d = document(1000, 700);
        const auto id = add_pixel_layer(
            d, image_with(ColourMode::rgb, {13, 17, 990, 650}, {0.3f, 0.5f, 0.7f, 0.6f}));
        auto sel = selection_with({100, 50, 900, 690}, 0.37f);
        EXPECT_TRUE(fill_layer_area(d, id, false, &sel, {0.9f, 0.1f, 0.2f}, 0.8f).ok());
        EXPECT_TRUE(apply_adjustment_to_layer(d, id, &sel, records::adjust::Invert{}).ok());
        return d.layer_by_id_mut(id)->content_image()->read_rect({0, 0, 1000, 700});
    };
    common::set_worker_count(1);
    const FloatBuffer one = run();
    // Goes back to all threads for the second run. The setting is global, so this also keeps the
    // tests that follow from running on one.
    common::set_worker_count(0);
    const FloatBuffer all = run();
    EXPECT_TRUE(one == all);
}

TEST(ApplyAdjustmentToLayer, ShadowsHighlightsGoesThroughTheEngineWithTheSelection) {
    raster::Document d = document(300, 40);
    const auto id =
        add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 300, 40}, {0.1f, 0.12f, 0.08f, 1}));
    const auto before = *d.layer_by_id_mut(id)->content_image();
    const auto sel = selection_with({0, 0, 100, 40}, 1.0f);
    auto r = apply_adjustment_to_layer(d, id, &sel, records::adjust::ShadowsHighlights{60, 0});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (Rect{0, 0, 100, 40}));
    const auto& img = *d.layer_by_id_mut(id)->content_image();
    EXPECT_GT(pixel(img, 50, 20)[0], 0.1f);  // shadows lifted inside
    // x = 250 is in the same 256-wide tile as the selection, so it is the coverage, not a skipped
    // tile, that keeps this pixel unchanged.
    EXPECT_EQ(pixel(img, 250, 20), pixel(before, 250, 20));
    EXPECT_EQ(pixel(img, 50, 20)[3], 1.0f);
}
