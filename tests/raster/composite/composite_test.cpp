// The compositor: randomised documents composited whole and tile by tile agree bit for bit, the
// result does not depend on the thread count, and the layer-tree rules hold on small cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>

#include "common/pool.h"
#include "composite_reference.h"
#include "doc_builder.h"
#include "random_document.h"
#include "raster/blend.h"
#include "raster/composite.h"
#include "raster/flat_picture.h"
#include "raster/kernels.h"

using namespace raster;
using namespace composite_test;
namespace adj = records::adjust;

namespace {

FloatBuffer stitched_tiles(const Document& d, const Rect& whole) {
    const unsigned ch = colour_channels(d.mode) + 1;
    FloatBuffer out = FloatBuffer::filled(whole.width(), whole.height(), ch, 0.0f);
    for (const TileKey k : TiledImage::tiles_in_rect(whole)) {
        const Rect t = k.rect().intersect(whole);
        const FloatBuffer b = composite_rect(d, k.rect());
        for (std::int32_t y = t.y0; y < t.y1; ++y)
            std::memcpy(out.pixel(std::size_t(t.x0 - whole.x0), std::size_t(y - whole.y0)),
                        b.pixel(std::size_t(t.x0 - k.rect().x0), std::size_t(y - k.rect().y0)),
                        t.width() * ch * sizeof(float));
    }
    return out;
}

}  // namespace

TEST(Compositing, RandomDocumentsWholeEqualsTileByTile) {
    const ColourMode modes[] = {ColourMode::rgb, ColourMode::gray, ColourMode::cmyk,
                                ColourMode::lab};
    int with_sh = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Rng r(seed * 7919);
        Document d = make_doc(300 + seed * 30, 260 + seed * 5, modes[seed % 4]);
        std::uint32_t id = 1;
        d.layers = random_layers(d, r, 0, id);
        // Every document gets a shadows-highlights layer inside a pass-through group near the
        // top, over layers that end inside a tile.
        raster::LayerList inner;
        inner.push_back(Layer::make(id++, "pixels", PixelContent{random_image(d, r)}));
        inner.push_back(adjustment_layer(id++, adj::ShadowsHighlights{60, 30}));
        d.layers.push_back(group_layer(id++, std::move(inner), BlendMode::pass_through));
        d.layers.push_back(Layer::make(id++, "pixels", PixelContent{random_image(d, r)}));
        d.layers.back().blend = BlendMode::multiply;
        with_sh += layer_render_margin(d.layers) > 0;
        // The whole canvas, and a rect reaching beyond it.
        const Rect canvas{0, 0, std::int32_t(d.width), std::int32_t(d.height)};
        const Rect beyond{-300, -20, std::int32_t(d.width) + 10, 240};
        for (const Rect whole : {seed % 2 ? canvas : beyond}) {
            const FloatBuffer a = composite_rect(d, whole);
            float alpha_sum = 0;
            for (std::size_t i = colour_channels(d.mode); i < a.data.size(); i += a.channels)
                alpha_sum += a.data[i];
            EXPECT_GT(alpha_sum, 100.0f) << "seed " << seed;
            const FloatBuffer b = stitched_tiles(d, whole);
            ASSERT_EQ(a.data.size(), b.data.size());
            std::size_t first_diff = a.data.size();
            for (std::size_t i = 0; i < a.data.size(); ++i)
                if (std::memcmp(&a.data[i], &b.data[i], sizeof(float)) != 0) {
                    first_diff = i;
                    break;
                }
            ASSERT_EQ(first_diff, a.data.size())
                << "seed " << seed << " sample " << first_diff << ": " << a.data[first_diff]
                << " vs " << b.data[first_diff];
        }
    }
    EXPECT_GT(with_sh, 0);
}

TEST(Compositing, CompositeAllDoesNotDependOnThreadCount) {
    Rng r(4242);
    Document d = make_doc(700, 300);
    d.depth = SampleDepth::u16;
    std::uint32_t id = 1;
    d.layers = random_layers(d, r, 0, id);
    common::set_worker_count(1);
    const TiledImage one = composite_all(d);
    common::set_worker_count(0);
    const TiledImage many = composite_all(d);
    const Rect all{0, 0, 700, 300};
    EXPECT_EQ(one.read_rect(all), many.read_rect(all));
    EXPECT_EQ(one.tile_coords(), many.tile_coords());
}

// Layers that read around their pixels taken out, through groups.
void drop_margin_layers(raster::LayerList& layers) {
    layers.erase_if([](const Layer& l) { return is_shadows_highlights(l); });
    for (Layer& l : layers)
        if (auto* ch = l.children()) drop_margin_layers(*ch);
}

// composite_all stores what composite_rect gives for each whole tile, un-premultiplied, on one
// thread or many, whether or not the document has layers that read around their pixels (which
// decides how a tile is split up while it is composited).
TEST(Compositing, CompositeAllStoresEachTileAsCompositedAlone) {
    struct Case {
        ColourMode mode;
        SampleDepth depth;
        bool margins;
        unsigned seed;
    };
    const Case cases[] = {{ColourMode::rgb, SampleDepth::u8, false, 11},
                          {ColourMode::rgb, SampleDepth::u16, true, 12},
                          {ColourMode::rgb, SampleDepth::f32, false, 13},
                          {ColourMode::gray, SampleDepth::u8, false, 14},
                          {ColourMode::cmyk, SampleDepth::u8, false, 15},
                          {ColourMode::lab, SampleDepth::u16, true, 16}};
    for (const Case& c : cases) {
        Rng r(c.seed);
        Document d = make_doc(530, 300, c.mode);
        d.depth = c.depth;
        std::uint32_t id = 1;
        d.layers = random_layers(d, r, 0, id);
        drop_margin_layers(d.layers);
        if (c.margins)
            d.layers.insert(d.layers.begin() + std::ptrdiff_t(d.layers.size() / 2),
                            adjustment_layer(id++, adj::ShadowsHighlights{60, 30}));
        EXPECT_EQ(adjustment_render_margin(d.layers) > 0, c.margins) << c.seed;
        TiledImage want(d.pool, d.mode, d.depth, 1, 0.0f);
        for (const TileKey k : TiledImage::tiles_in_rect({0, 0, 530, 300})) {
            FloatBuffer b = composite_rect(d, k.rect());
            unpremultiply(b, colour_channels(d.mode));
            want.put_tile(k.col, k.row, b.data);
        }
        for (std::size_t threads : {1u, 0u}) {
            common::set_worker_count(threads);
            const TiledImage got = composite_all(d);
            EXPECT_EQ(got.tile_coords(), want.tile_coords()) << c.seed;
            EXPECT_EQ(got.read_rect({-5, -5, 530 + 5, 300 + 5}),
                      want.read_rect({-5, -5, 530 + 5, 300 + 5}))
                << "seed " << c.seed << ", threads " << threads;
        }
    }
}

// composite_each_tile hands over, once per canvas tile, exactly the tile composite_all stores
// under that key (none where it stores nothing), on one thread or many.
TEST(Compositing, EachTileIsTheTileCompositeAllStores) {
    struct Case {
        ColourMode mode;
        SampleDepth depth;
        bool margins;
        unsigned seed;
    };
    const Case cases[] = {{ColourMode::rgb, SampleDepth::u8, false, 21},
                          {ColourMode::rgb, SampleDepth::f16, true, 22},
                          {ColourMode::gray, SampleDepth::u16, false, 23},
                          {ColourMode::cmyk, SampleDepth::f32, true, 24}};
    for (const Case& c : cases) {
        Rng r(c.seed);
        // Wider than the layers reach, so that some tiles stay empty.
        Document d = make_doc(1100, 300, c.mode);
        d.depth = c.depth;
        std::uint32_t id = 1;
        d.layers = random_layers(d, r, 0, id);
        drop_margin_layers(d.layers);
        if (c.margins) d.layers.push_back(adjustment_layer(id++, adj::ShadowsHighlights{50, 20}));
        d.width = 1100 + 600;
        const TiledImage want = composite_all(d);
        for (std::size_t threads : {1u, 0u}) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", threads " << threads);
            common::set_worker_count(threads);
            std::mutex lock;
            std::map<TileKey, TileRef> seen;
            std::size_t calls = 0;
            composite_each_tile(d, [&](TileKey key, const TileRef& tile) {
                std::lock_guard g(lock);
                ++calls;
                seen[key] = tile;
            });
            common::set_worker_count(0);
            const std::vector<TileKey> keys = TiledImage::tiles_in_rect({0, 0, 1700, 300});
            EXPECT_EQ(calls, keys.size());
            EXPECT_EQ(seen.size(), keys.size());
            TiledImage got(d.pool, d.mode, d.depth, 1, 0.0f);
            std::size_t empty = 0;
            for (const auto& [key, tile] : seen) {
                empty += tile ? 0 : 1;
                got.set_tile(key, tile);
            }
            EXPECT_GT(empty, 0u);
            EXPECT_EQ(got.tile_coords(), want.tile_coords());
            for (const TileKey k : want.tile_coords())
                EXPECT_EQ(got.read_rect(k.rect()), want.read_rect(k.rect()))
                    << k.col << "," << k.row;
        }
    }
}

TEST(Compositing, EmptyAndOutsideRects) {
    Document d = make_doc(300, 10);
    EXPECT_EQ(composite_rect(d, {0, 0, 300, 10}), FloatBuffer::filled(300, 10, 4, 0.0f));
    d.layers.push_back(solid_layer(d, 1, {-100, -100, 600, 300}, {0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(composite_rect(d, {400, 0, 500, 10}), FloatBuffer::filled(100, 10, 4, 0.0f));
    const FloatBuffer straddle = composite_rect(d, {290, 5, 310, 15});
    for (std::size_t y = 0; y < 10; ++y)
        for (std::size_t x = 0; x < 20; ++x)
            EXPECT_EQ(straddle.pixel(x, y)[3], (x < 10 && y < 5) ? 1.0f : 0.0f) << x << "," << y;
    // The whole canvas in at most two tiles, transparent beyond column 299.
    const TiledImage all = composite_all(d);
    EXPECT_LE(all.tile_count(), 2u);
    EXPECT_EQ(all.read_rect({300, 0, 512, 10}), FloatBuffer::filled(212, 10, 4, 0.0f));
    EXPECT_FLOAT_EQ(all.read_rect({299, 9, 300, 10}).data[0], 0.5f);
}

TEST(Compositing, ClippingRuns) {
    Document d = make_doc(8, 8);
    const Rect all{0, 0, 8, 8};
    Layer base = solid_layer(d, 1, {0, 0, 4, 8}, {1, 0, 0, 0.5f});
    Layer clip = solid_layer(d, 2, all, {0, 0, 1, 1});
    clip.clipped = true;
    d.layers = {base, clip};
    FloatBuffer b = composite_rect(d, all);
    // Recoloured where the base has alpha, nothing where it has none: alpha never grows.
    EXPECT_FLOAT_EQ(b.pixel(1, 1)[3], 0.5f);
    EXPECT_FLOAT_EQ(b.pixel(1, 1)[2], 0.5f);
    EXPECT_FLOAT_EQ(b.pixel(1, 1)[0], 0.0f);
    EXPECT_EQ(b.pixel(6, 1)[3], 0.0f);
    // A hidden base, or one at opacity 0, hides its clipped layers.
    d.layers[0].visible = false;
    EXPECT_EQ(composite_rect(d, all), FloatBuffer::filled(8, 8, 4, 0.0f));
    d.layers[0].visible = true;
    d.layers[0].opacity = 0;
    EXPECT_EQ(composite_rect(d, all), FloatBuffer::filled(8, 8, 4, 0.0f));
    // An adjustment base applies itself and ignores its clipped layers.
    Document e = make_doc(8, 8);
    e.layers = {solid_layer(e, 1, all, {0.2f, 0.4f, 0.6f, 1}), adjustment_layer(2, adj::Invert{}),
                solid_layer(e, 3, all, {1, 1, 1, 1})};
    e.layers[2].clipped = true;
    const FloatBuffer inv = composite_rect(e, all);
    EXPECT_NEAR(inv.pixel(3, 3)[0], 0.8f, 1e-6);
    EXPECT_NEAR(inv.pixel(3, 3)[2], 0.4f, 1e-6);
}

TEST(Compositing, GroupsIsolateOrPassThrough) {
    const Rect all{0, 0, 4, 4};
    Document d = make_doc(4, 4);
    Layer below = solid_layer(d, 1, all, {0.5f, 0.5f, 0.5f, 1});
    Layer inner_base = solid_layer(d, 2, {0, 0, 2, 4}, {1, 1, 1, 1});
    Layer mult = solid_layer(d, 3, all, {0.5f, 0.5f, 0.5f, 1});
    mult.blend = BlendMode::multiply;
    // Normal (isolated): the multiply child only sees its sibling; where there is none it is
    // laid on transparency and shows as itself.
    d.layers = {below, group_layer(4, {inner_base, mult}, BlendMode::normal)};
    FloatBuffer iso = composite_rect(d, all);
    EXPECT_FLOAT_EQ(iso.pixel(0, 0)[0], 0.5f);  // white x 0.5
    EXPECT_FLOAT_EQ(iso.pixel(3, 0)[0], 0.5f);  // the child itself
    // Pass-through: the child multiplies with what lies below the group.
    d.layers[1].blend = BlendMode::pass_through;
    FloatBuffer pass = composite_rect(d, all);
    EXPECT_FLOAT_EQ(pass.pixel(3, 0)[0], 0.25f);
    // A pass-through group at opacity 1 equals its children laid directly.
    Document flat = make_doc(4, 4);
    flat.layers = {below, inner_base, mult};
    EXPECT_EQ(pass, composite_rect(flat, all));
    // At opacity 0.5 every sample is the mean with and without the group.
    d.layers[1].opacity = 0.5f;
    FloatBuffer half = composite_rect(d, all);
    Document none = make_doc(4, 4);
    none.layers = {below};
    const FloatBuffer without = composite_rect(none, all);
    for (std::size_t i = 0; i < half.data.size(); ++i)
        EXPECT_FLOAT_EQ(half.data[i], (pass.data[i] + without.data[i]) / 2) << i;
    // A pass-through group with a clipped layer above it blends as an isolated normal group.
    d.layers[1].opacity = 1;
    Layer clip = solid_layer(d, 5, all, {0, 0, 0, 0.0f});
    clip.clipped = true;
    d.layers.push_back(clip);
    EXPECT_EQ(composite_rect(d, all), iso);
}

TEST(Compositing, ShadowsHighlightsAtARectEdgeMatchesWholeComposite) {
    Document d = make_doc(600, 300);
    d.layers = {solid_layer(d, 1, {0, 0, 300, 300}, {0.1f, 0.2f, 0.3f, 1}),
                solid_layer(d, 2, {250, 40, 262, 200}, {0.9f, 0.9f, 0.9f, 1}),
                adjustment_layer(3, adj::ShadowsHighlights{80, 40})};
    const Rect whole{0, 0, 600, 300};
    const FloatBuffer a = composite_rect(d, whole);
    const FloatBuffer t = composite_rect(d, {256, 0, 512, 256});
    for (std::size_t y = 0; y < 256; ++y)
        ASSERT_EQ(0, std::memcmp(t.pixel(0, y), a.pixel(256, y), 256 * 4 * sizeof(float))) << y;
    // And it did change the shadows near the bright bar.
    Document plain = d;
    plain.layers.pop_back();
    EXPECT_NE(composite_rect(plain, whole), a);
}

TEST(Compositing, RenderMargins) {
    Document d = make_doc(4, 4);
    Layer sh = adjustment_layer(1, adj::ShadowsHighlights{10, 10});
    sh.visible = false;
    raster::LayerList layers = {sh};
    EXPECT_EQ(adjustment_render_margin(layers), 91u);
    EXPECT_EQ(layer_render_margin(layers), 0);
    layers[0].visible = true;
    EXPECT_EQ(layer_render_margin(layers), 91);
    layers[0].clipped = true;
    EXPECT_EQ(layer_render_margin(layers), 0);
    layers[0].clipped = false;
    layers = {group_layer(2, {sh, adjustment_layer(3, adj::ShadowsHighlights{})},
                          BlendMode::pass_through),
              adjustment_layer(4, adj::ShadowsHighlights{})};
    layers[0].children()->at(0).visible = true;
    EXPECT_EQ(layer_render_margin(layers), 273);
    layers[0].blend = BlendMode::normal;  // an isolated group reads nothing outside
    EXPECT_EQ(layer_render_margin(layers), 91);
    EXPECT_EQ(adjustment_render_margin(layers), 273u);
}

TEST(Compositing, MergeDown) {
    const Rect all{0, 0, 4, 4};
    Document d = make_doc(4, 4);
    Layer lower = solid_layer(d, 1, all, {0.8f, 0.6f, 0.4f, 1});
    lower.opacity = 0.3f;
    Layer upper = solid_layer(d, 2, all, {0.5f, 0.5f, 0.5f, 1});
    upper.blend = BlendMode::multiply;
    upper.opacity = 0.5f;
    d.layers = {lower, upper};
    Document refused = d;
    EXPECT_FALSE(merge_layer_pair(refused, 1));   // the lowest layer
    EXPECT_FALSE(merge_layer_pair(refused, 99));  // absent
    ASSERT_TRUE(merge_layer_pair(d, 2));
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].id, 1u);
    EXPECT_FLOAT_EQ(d.layers[0].opacity, 0.3f);
    const FloatBuffer px = d.layers[0].content_image()->read_rect(all);
    EXPECT_NEAR(px.data[0], 0.8f + (0.4f - 0.8f) * 0.5f, 1e-6);
    EXPECT_NEAR(px.data[2], 0.4f + (0.2f - 0.4f) * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(px.data[3], 1.0f);
    // Not over a group, a fill or an adjustment layer.
    for (Layer below : {group_layer(5, {}, BlendMode::normal), fill_layer(5, SolidFill{{1, 0, 0}}),
                        adjustment_layer(5, adj::Invert{})}) {
        Document e = make_doc(4, 4);
        e.layers = {below, upper};
        EXPECT_FALSE(merge_layer_pair(e, 2));
        EXPECT_EQ(e.layers.size(), 2u);
    }
}
