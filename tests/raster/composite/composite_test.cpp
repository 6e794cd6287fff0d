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
#include "raster/blend.h"
#include "raster/composite.h"
#include "raster/flat_picture.h"
#include "raster/kernels.h"

using namespace raster;
using namespace composite_test;
namespace adj = records::adjust;

namespace {

struct Rng {
    std::mt19937 g;
    explicit Rng(unsigned seed) : g(seed) {}
    float f(float a = 0, float b = 1) { return std::uniform_real_distribution<float>(a, b)(g); }
    int i(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); }
    bool chance(double p) { return std::bernoulli_distribution(p)(g); }
};

// Smooth content with holes, over a random part of the canvas (reaching beyond it at times).
TiledImage random_image(const Document& d, Rng& r) {
    const unsigned cc = colour_channels(d.mode), ch = cc + 1;
    const int W = int(d.width), H = int(d.height);
    const Rect rect{r.i(-40, W / 2), r.i(-40, H / 2), r.i(W / 2, W + 40), r.i(H / 2, H + 40)};
    FloatBuffer b = FloatBuffer::filled(rect.width(), rect.height(), ch, 0.0f);
    const float fx = r.f(0.01f, 0.08f), fy = r.f(0.01f, 0.08f), ph = r.f(0, 6);
    for (std::size_t y = 0; y < b.height; ++y)
        for (std::size_t x = 0; x < b.width; ++x) {
            float* p = b.pixel(x, y);
            for (unsigned c = 0; c < cc; ++c)
                p[c] = 0.5f + 0.5f * std::sin(float(x) * fx * float(c + 1) + float(y) * fy + ph);
            const float a = 0.6f + 0.6f * std::cos(float(x) * fy + float(y) * fx * 0.7f);
            p[cc] = std::clamp(a, 0.0f, 1.0f);
        }
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(rect.x0, rect.y0, b);
    return img;
}

std::vector<PathElement> random_path(const Document& d, Rng& r) {
    const double W = d.width, H = d.height;
    std::vector<PathElement> p;
    auto pt = [&] { return PointF{r.f(-20, float(W) + 20), r.f(-20, float(H) + 20)}; };
    p.push_back({PathElement::Kind::move, {pt(), {}, {}}});
    p.push_back({PathElement::Kind::line, {pt(), {}, {}}});
    p.push_back({PathElement::Kind::cubic, {pt(), pt(), pt()}});
    p.push_back({PathElement::Kind::quad, {pt(), pt(), {}}});
    p.push_back({PathElement::Kind::close, {}});
    return p;
}

records::Adjustment random_adjustment(Rng& r) {
    switch (r.i(0, 4)) {
        case 0:
            return adj::Invert{};
        case 1: {
            adj::HueSaturation h;
            h.hue = r.f(-90, 90);
            h.saturation = r.f(-50, 50);
            return h;
        }
        case 2: {
            adj::Levels l;
            l.channels = {records::LevelsChannel{0.1f, 0.9f, 1.3f, 0.0f, 1.0f}};
            return l;
        }
        case 3:
            return adj::BrightnessContrast{r.f(-50, 50), r.f(-30, 30), false};
        default:
            return adj::ShadowsHighlights{r.f(0, 80), r.f(0, 60)};
    }
}

Fill random_fill(const Document& d, Rng& r) {
    const unsigned cc = colour_channels(d.mode);
    auto colour = [&] {
        std::vector<float> c(cc);
        for (auto& v : c) v = r.f();
        return c;
    };
    if (r.chance(0.3)) return SolidFill{colour()};
    if (r.chance(0.3)) {
        PatternFill p;
        p.image = random_image(d, r);
        p.width = std::uint32_t(r.i(5, 40));
        p.height = std::uint32_t(r.i(5, 40));
        p.scale = r.f(0.5f, 2.5f);
        return p;
    }
    Gradient g;
    g.stops = {{colour(), 0.0f}, {colour(), r.f(0.2f, 0.8f)}, {colour(), 1.0f}};
    g.opacity = {{0.0f, r.f()}, {1.0f, 1.0f}};
    g.angle = r.f(-180, 180);
    g.scale = r.f(20, 150);
    g.kind = GradientKind(r.i(0, 4));
    g.offset_x = r.f(-50, 50);
    g.reverse = r.chance(0.5);
    return g;
}

raster::LayerList random_layers(const Document& d, Rng& r, int depth, std::uint32_t& id) {
    raster::LayerList out;
    const int count = r.i(2, depth == 0 ? 6 : 4);
    for (int k = 0; k < count; ++k) {
        Layer l;
        const int kind = r.i(0, 9);
        if (kind <= 3) {
            l = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        } else if (kind == 4) {
            l = fill_layer(id++, random_fill(d, r));
        } else if (kind <= 6) {
            l = adjustment_layer(id++, random_adjustment(r));
        } else if (depth < 2) {
            const BlendMode b =
                r.chance(0.5) ? BlendMode::pass_through : BlendMode(r.i(1, blend_mode_count - 1));
            l = group_layer(id++, random_layers(d, r, depth + 1, id), b);
        } else {
            l = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        }
        if (!l.is_group()) l.blend = BlendMode(r.i(1, blend_mode_count - 1));
        l.opacity = r.chance(0.6) ? 1.0f : r.f(0, 1);
        l.fill_opacity = r.chance(0.7) ? 1.0f : r.f(0.3f, 1);
        l.visible = r.chance(0.9);
        l.clipped = k > 0 && r.chance(0.3);
        if (r.chance(0.25)) {
            Mask m = Mask::create(d.pool, true);
            FloatBuffer mb = FloatBuffer::filled(d.width, d.height, 1, 0.0f);
            for (std::size_t y = 0; y < mb.height; ++y)
                for (std::size_t x = 0; x < mb.width; ++x)
                    mb.data[y * mb.width + x] = float((x / 7 + y / 11) % 5) / 4.0f;
            m.image = TiledImage::mask_from_buffer(d.pool, 0, 0, mb);
            m.density = r.chance(0.5) ? 1.0f : r.f(0, 1);
            l.mask = m;
        }
        if (r.chance(0.2)) {
            VectorMask vm;
            vm.path = random_path(d, r);
            vm.fill_rule = r.chance(0.5) ? FillRule::even_odd : FillRule::nonzero;
            vm.inverted = r.chance(0.3);
            l.vector_mask = vm;
        }
        out.push_back(std::move(l));
    }
    return out;
}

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

namespace {

// FNV-1a over the bytes of every sample.
std::uint64_t bytes_hash(const FloatBuffer& b) {
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data.data());
    for (std::size_t i = 0; i < b.data.size() * sizeof(float); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Every blend mode as a layer, as a clipped layer, over an adjustment and in both kinds of group,
// with partial alpha, masks and opacities: each pixel loop of the compositor sees each mode.
Document every_mode_document(ColourMode mode, unsigned seed) {
    Rng r(seed);
    Document d = make_doc(300, 270, mode);
    std::uint32_t id = 1;
    d.layers.push_back(Layer::make(id++, "base", PixelContent{random_image(d, r)}));
    for (int m = 1; m < blend_mode_count; ++m) {
        Layer l = Layer::make(id++, "mode", PixelContent{random_image(d, r)});
        l.blend = BlendMode(m);
        l.opacity = m % 3 ? 1.0f : r.f(0.2f, 1);
        l.fill_opacity = m % 4 ? 1.0f : r.f(0.3f, 1);
        Layer c = Layer::make(id++, "clipped", PixelContent{random_image(d, r)});
        c.blend = BlendMode(blend_mode_count - m);
        c.clipped = true;
        c.opacity = m % 2 ? 1.0f : 0.7f;
        if (m % 5 == 0) {
            Mask k = Mask::create(d.pool, true);
            FloatBuffer mb = FloatBuffer::filled(d.width, d.height, 1, 0.0f);
            for (std::size_t i = 0; i < mb.data.size(); ++i) mb.data[i] = float(i % 9) / 8.0f;
            k.image = TiledImage::mask_from_buffer(d.pool, 0, 0, mb);
            l.mask = k;
        }
        if (m % 7 == 3) {
            raster::LayerList inner;
            inner.push_back(std::move(l));
            inner.push_back(std::move(c));
            d.layers.push_back(group_layer(id++, std::move(inner),
                                           m % 2 ? BlendMode::pass_through : BlendMode(m)));
        } else {
            d.layers.push_back(std::move(l));
            d.layers.push_back(std::move(c));
        }
        if (m % 6 == 0) {
            Layer a = adjustment_layer(id++, random_adjustment(r));
            a.blend = BlendMode(m);
            a.opacity = 0.8f;
            d.layers.push_back(std::move(a));
        }
    }
    return d;
}

}  // namespace

// Byte hashes of composites made before the pixel loops got their per-mode and SIMD forms:
// any change in a single sample of any mode, colour mode or layer kind shows here.
TEST(Compositing, ResultsKeepTheirBytes) {
    const ColourMode modes[] = {ColourMode::rgb, ColourMode::gray, ColourMode::cmyk,
                                ColourMode::lab};
    const std::uint64_t expected[] = {8404339368041767974ull,  16436017571135400407ull,
                                      9927090042478697350ull,  18241629994083870099ull,
                                      2906661971274829497ull,  8437207441863800753ull,
                                      14210370549324246164ull, 431972636500194834ull};
    std::size_t k = 0;
    for (const ColourMode mode : modes) {
        const Document a = every_mode_document(mode, 31 + unsigned(mode));
        const std::uint64_t ha = bytes_hash(composite_rect(a, {-20, -10, 300, 270}));
        Rng r(977 + unsigned(mode));
        Document b = make_doc(280, 260, mode);
        std::uint32_t id = 1;
        b.layers = random_layers(b, r, 0, id);
        const std::uint64_t hb = bytes_hash(composite_rect(b, {0, 0, 280, 260}));
        EXPECT_EQ(ha, expected[k++]) << "every mode, colour mode " << int(mode);
        EXPECT_EQ(hb, expected[k++]) << "random, colour mode " << int(mode);
    }
}

// Normal layers standing alone are premultiplied as they are laid; with a hidden clipped layer
// above each they take the general path (content, then clip run, then laying), which must give
// the same bytes: pixels, fills and groups, with masks, opacities and partial alpha.
TEST(Compositing, NormalLayersLaidInOnePassMatchTheGeneralPath) {
    for (const ColourMode mode : {ColourMode::rgb, ColourMode::lab, ColourMode::gray}) {
        Rng r(55 + unsigned(mode));
        Document fast = make_doc(290, 270, mode);
        std::uint32_t id = 1;
        for (int k = 0; k < 8; ++k) {
            Layer l = k == 3   ? fill_layer(id++, random_fill(fast, r))
                      : k == 5 ? group_layer(id++, random_layers(fast, r, 1, id), BlendMode::normal)
                               : Layer::make(id++, "pixels", PixelContent{random_image(fast, r)});
            l.blend = k == 6 ? BlendMode::pass_through : BlendMode::normal;
            if (k == 5) l.blend = BlendMode::normal;
            l.opacity = k % 3 == 1 ? 0.55f : 1.0f;
            l.fill_opacity = k % 4 == 2 ? 0.7f : 1.0f;
            if (k % 2 == 0) {
                Mask m = Mask::create(fast.pool, true);
                FloatBuffer mb = FloatBuffer::filled(fast.width, fast.height, 1, 0.0f);
                for (std::size_t i = 0; i < mb.data.size(); ++i) mb.data[i] = float(i % 7) / 6.0f;
                m.image = TiledImage::mask_from_buffer(fast.pool, 0, 0, mb);
                l.mask = m;
            }
            fast.layers.push_back(std::move(l));
        }
        Document general = fast;
        general.layers.clear();
        for (const Layer& l : fast.layers) {
            general.layers.push_back(l);
            Layer hidden = Layer::make(id++, "hidden", PixelContent{random_image(fast, r)});
            hidden.clipped = true;
            hidden.visible = false;
            general.layers.push_back(std::move(hidden));
        }
        const Rect rect{-10, 0, 300, 270};
        const FloatBuffer a = composite_rect(fast, rect), b = composite_rect(general, rect);
        ASSERT_EQ(a.data.size(), b.data.size());
        EXPECT_EQ(0, std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(float)))
            << "colour mode " << int(mode);
    }
}

// An opaque photo (its tiles keep colour alone) composited in bands, its tiles replaced between
// composites: every band of every composite reads the tiles the layer holds then, never a copy
// of one it held before, even when a new tile takes the freed one's place in memory.
TEST(Compositing, ABandReadsTheTileTheLayerHoldsNow) {
    struct Case {
        const char* what;
        SampleDepth depth;
        Rect photo;  // whole tiles, and parts where it does not reach a tile's edge
    };
    const Case cases[] = {{"u8 whole tiles", SampleDepth::u8, {0, 0, 512, 512}},
                          {"u8 edge parts", SampleDepth::u8, {-30, 20, 500, 490}},
                          {"u16 whole tiles", SampleDepth::u16, {0, 0, 512, 256}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document d = make_doc(512, 512, ColourMode::rgb, c.depth);
        TiledImage photo = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        FloatBuffer b = FloatBuffer::filled(c.photo.width(), c.photo.height(), 4, 1.0f);
        auto paint = [&](unsigned seed) {
            Rng r(seed);
            for (std::size_t i = 0; i < b.data.size(); ++i)
                if (i % 4 != 3) b.data[i] = r.f();
            for (auto& [key, tile] : photo.make_tiles(c.photo.x0, c.photo.y0, b, true))
                photo.set_tile(key, std::move(tile));
        };
        paint(1);
        d.layers = {Layer::make(1, "photo", PixelContent{photo})};
        for (unsigned round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            common::set_worker_count(round % 2);
            // Opaque and alone, the photo is its own composite.
            const Rect canvas{0, 0, 512, 512};
            const FloatBuffer want = photo.read_rect(canvas);
            EXPECT_EQ(composite_all(d).read_rect(canvas).data, want.data);
            std::mutex lock;
            TiledImage each(d.pool, d.mode, d.depth, 1, 0.0f);
            composite_each_tile(d, [&](TileKey key, const TileRef& tile) {
                std::lock_guard g(lock);
                each.set_tile(key, tile);
            });
            EXPECT_EQ(each.read_rect(canvas).data, want.data);
            // New tiles in the layer, the old ones let go first: a new tile may well stand where
            // an old one stood.
            d.layers.clear();
            photo = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
            paint(round + 2);
            d.layers = {Layer::make(1, "photo", PixelContent{photo})};
        }
        common::set_worker_count(0);
    }
}

namespace {

// A photo as opening a file makes it: opaque, its tiles keeping colour alone.
Layer opened_photo(const Document& d, std::uint32_t id, unsigned seed) {
    Rng r(seed);
    FlatPicture pic;
    pic.width = d.width;
    pic.height = d.height;
    pic.mode = d.mode;
    pic.extra_channels = 0;
    pic.samples = SampleBuffer(d.depth, std::size_t(d.width) * d.height * colour_channels(d.mode));
    for (std::size_t i = 0; i < pic.samples.size(); ++i) pic.samples.set_f32(i, r.f());
    const PlaneLayout layout{1, d.mode, d.depth};
    return Layer::make(id, "photo",
                       PixelContent{TiledImage::from_samples(d.pool, std::move(pic), layout)});
}

// A 32-bit layer whose samples include NaN, both infinities, negative zeros and values beyond
// 0 and 1, over part of the canvas.
Layer odd_float_layer(const Document& d, std::uint32_t id, const Rect& r) {
    const unsigned ch = colour_channels(d.mode) + 1;
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         0.0f,
                         -0.25f,
                         1.5f,
                         0.5f,
                         1.0f};
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), ch, 0.0f);
    for (std::size_t i = 0; i < b.data.size(); ++i) b.data[i] = odd[(i * 7 + i / 5) % 9];
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, SampleDepth::f32);
    img.write_buffer(r.x0, r.y0, b);
    return Layer::make(id, "odd", PixelContent{img});
}

Mask stripes_mask(const Document& d) {
    Mask m = Mask::create(d.pool, true);
    FloatBuffer mb = FloatBuffer::filled(d.width, d.height, 1, 0.0f);
    for (std::size_t i = 0; i < mb.data.size(); ++i) mb.data[i] = float(i % 13) / 12.0f;
    m.image = TiledImage::mask_from_buffer(d.pool, 0, 0, mb);
    return m;
}

// Every stored sample's bits, tile by tile, with the keys each image stores.
void expect_same_tiles(const TiledImage& got, const TiledImage& want) {
    ASSERT_EQ(got.tile_coords(), want.tile_coords());
    for (const TileKey k : want.tile_coords()) {
        const auto a = got.tile(k)->load(), b = want.tile(k)->load();
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(*a == *b) << "tile " << k.col << "," << k.row;
    }
}

}  // namespace

// Tiles are quantised band by band straight into their samples, and the bottom layer is laid
// over a backdrop nobody zeroed: composite_all, composite_each_tile and composite_rect keep the
// bits of the road that composited each tile whole over zeros (composite_reference.h) on four
// lanes, over blends, opacities, masks, groups, adjustments, depths and edge tiles.
TEST(Compositing, TilesAndRectsKeepTheBitsOfTheZeroedWholeTileRoad) {
    struct Case {
        const char* what;
        ColourMode mode;
        SampleDepth depth;
        std::function<void(Document&, std::uint32_t&)> build;
    };
    auto random = [](unsigned seed) {
        return [seed](Document& d, std::uint32_t& id) {
            Rng r(seed);
            d.layers = random_layers(d, r, 0, id);
        };
    };
    auto photo = [](Document& d, std::uint32_t& id) {
        d.layers.push_back(opened_photo(d, id, id));
        ++id;
    };
    auto faded = [photo](Document& d, std::uint32_t& id) {
        photo(d, id);
        photo(d, id);
        d.layers.back().opacity = 0.6f;
    };
    auto masked_over_photo = [photo](Document& d, std::uint32_t& id) {
        photo(d, id);
        Rng r(id);
        Layer l = Layer::make(id++, "masked", PixelContent{random_image(d, r)});
        l.mask = stripes_mask(d);
        d.layers.push_back(std::move(l));
    };
    // The bottom layer is each kind that does not simply lay itself over the zeros.
    auto bottoms = [](Document& d, std::uint32_t& id) {
        Rng r(id);
        const Layer content = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        raster::LayerList list;
        Layer multiply = content;
        multiply.blend = BlendMode::multiply;
        Layer none = content;
        none.opacity = 0;
        Layer hidden = content;
        hidden.visible = false;
        Layer pass = group_layer(id++, {content}, BlendMode::pass_through);
        pass.opacity = 0.7f;
        d.layers = {hidden, none, multiply};
        // Then a second document's worth on top, started by an adjustment and a pass-through
        // group laid over what lies below.
        d.layers.push_back(adjustment_layer(id++, adj::Invert{}));
        d.layers.push_back(std::move(pass));
    };
    auto adjustment_first = [](Document& d, std::uint32_t& id) {
        Rng r(id);
        d.layers.push_back(adjustment_layer(id++, adj::Invert{}));
        d.layers.push_back(Layer::make(id++, "pixels", PixelContent{random_image(d, r)}));
    };
    auto pass_first = [](Document& d, std::uint32_t& id) {
        Rng r(id);
        Layer inner = Layer::make(id++, "pixels", PixelContent{random_image(d, r)});
        d.layers.push_back(group_layer(id++, {inner}, BlendMode::pass_through));
    };
    auto odd_floats = [](Document& d, std::uint32_t& id) {
        d.layers.push_back(odd_float_layer(d, id++, {-20, 10, 280, 250}));
        Layer top = odd_float_layer(d, id++, {40, -5, 300, 200});
        top.opacity = 0.5f;
        d.layers.push_back(std::move(top));
    };
    // An opaque layer over others: what it covers is skipped, and a tile it alone makes is a
    // copy of its own; `top` says what goes above it, `pic` how it is stored.
    enum class Top { nothing, faded, clipped, hidden };
    enum class Pic { opened, rgba, with_hole, part, eight_bits };
    auto cover = [random](unsigned seed, Pic pic, Top top, bool odd_below = false) {
        return [=](Document& d, std::uint32_t& id) {
            random(seed)(d, id);
            for (Layer& l : d.layers)
                if (is_shadows_highlights(l)) l.visible = false;
            if (odd_below) d.layers.push_back(odd_float_layer(d, id++, {0, 0, 530, 300}));
            Rng r(seed);
            // With an odd seed everything below is laid by the normal over, so that it may be
            // skipped.
            if (seed % 2) {
                std::vector<Layer> plain;
                for (const Layer& l : d.layers)
                    if (l.content_image()) plain.push_back(l);
                d.layers = {};
                for (Layer& l : plain) {
                    l.blend = BlendMode::normal;
                    d.layers.push_back(std::move(l));
                }
            }
            d.layers.insert(d.layers.begin(),
                            Layer::make(id++, "below", PixelContent{random_image(d, r)}));
            if (pic == Pic::opened) {
                d.layers.push_back(opened_photo(d, id++, seed));
            } else {
                const Rect at = pic == Pic::part ? Rect{-30, 20, 500, 290} : Rect{-5, -5, 540, 310};
                const unsigned ch = colour_channels(d.mode) + 1;
                FloatBuffer b = FloatBuffer::filled(at.width(), at.height(), ch, 1.0f);
                for (std::size_t i = 0; i < b.data.size(); ++i)
                    if (i % ch != ch - 1) b.data[i] = r.f();
                if (pic == Pic::with_hole) b.data[(40 * b.width + 300) * ch + ch - 1] = 0.5f;
                const SampleDepth depth = pic == Pic::eight_bits ? SampleDepth::u8 : d.depth;
                TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, depth);
                for (auto& [key, tile] : img.make_tiles(at.x0, at.y0, b, pic == Pic::part))
                    img.set_tile(key, std::move(tile));
                d.layers.push_back(Layer::make(id++, "opaque", PixelContent{img}));
            }
            if (top == Top::nothing) return;
            Layer l = Layer::make(id++, "above", PixelContent{random_image(d, r)});
            l.opacity = 0.6f;
            l.clipped = top == Top::clipped;
            l.visible = top != Top::hidden;
            d.layers.push_back(std::move(l));
        };
    };
    const Case cases[] = {
        {"an opened photo over plain layers", ColourMode::rgb, SampleDepth::u8,
         cover(201, Pic::opened, Top::nothing)},
        {"the same over layers of every kind", ColourMode::rgb, SampleDepth::u8,
         cover(202, Pic::opened, Top::nothing)},
        {"the same under a faded layer", ColourMode::rgb, SampleDepth::u8,
         cover(203, Pic::opened, Top::faded)},
        {"the same with a layer clipped to it", ColourMode::rgb, SampleDepth::u8,
         cover(205, Pic::opened, Top::clipped)},
        {"an opened 16-bit gray photo over layers", ColourMode::gray, SampleDepth::u16,
         cover(207, Pic::opened, Top::hidden)},
        {"an opened photo over NaN and infinities", ColourMode::rgb, SampleDepth::u8,
         cover(209, Pic::opened, Top::nothing, true)},
        {"an opaque 16-bit layer storing its alpha", ColourMode::rgb, SampleDepth::u16,
         cover(211, Pic::rgba, Top::nothing)},
        {"the same with one pixel not opaque", ColourMode::rgb, SampleDepth::u16,
         cover(213, Pic::with_hole, Top::nothing)},
        {"an opaque 8-bit layer storing its alpha", ColourMode::rgb, SampleDepth::u8,
         cover(219, Pic::rgba, Top::nothing)},
        {"the same with one pixel not opaque, under a faded layer", ColourMode::rgb,
         SampleDepth::u8, cover(221, Pic::with_hole, Top::faded)},
        {"an opaque part short of the canvas's edges", ColourMode::cmyk, SampleDepth::u8,
         cover(215, Pic::part, Top::faded)},
        {"an 8-bit opaque layer in a 16-bit document", ColourMode::lab, SampleDepth::u16,
         cover(217, Pic::eight_bits, Top::nothing)},
        {"random, rgb u8", ColourMode::rgb, SampleDepth::u8, random(101)},
        {"random, rgb u16", ColourMode::rgb, SampleDepth::u16, random(102)},
        {"random, gray f16", ColourMode::gray, SampleDepth::f16, random(103)},
        {"random, cmyk u8", ColourMode::cmyk, SampleDepth::u8, random(104)},
        {"random, lab f32", ColourMode::lab, SampleDepth::f32, random(105)},
        {"random, rgb f32", ColourMode::rgb, SampleDepth::f32, random(106)},
        {"an opened photo, u8", ColourMode::rgb, SampleDepth::u8, photo},
        {"an opened photo, u16", ColourMode::rgb, SampleDepth::u16, photo},
        {"an opened gray photo", ColourMode::gray, SampleDepth::u8, photo},
        {"a faded photo over another", ColourMode::rgb, SampleDepth::u8, faded},
        {"a masked layer over a photo", ColourMode::rgb, SampleDepth::u16, masked_over_photo},
        {"hidden, clear and multiplied at the bottom", ColourMode::rgb, SampleDepth::u8, bottoms},
        {"the same in lab", ColourMode::lab, SampleDepth::f32, bottoms},
        {"an adjustment at the bottom", ColourMode::rgb, SampleDepth::u8, adjustment_first},
        {"a pass-through group at the bottom", ColourMode::cmyk, SampleDepth::u8, pass_first},
        {"NaN, infinities and negative zeros", ColourMode::rgb, SampleDepth::f32, odd_floats},
        {"the same in gray", ColourMode::gray, SampleDepth::f32, odd_floats},
        {"no layers", ColourMode::rgb, SampleDepth::u8, [](Document&, std::uint32_t&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Edge tiles on the right and at the bottom.
        Document d = make_doc(530, 300, c.mode, c.depth);
        std::uint32_t id = 1;
        c.build(d, id);
        // The old road on four lanes, today's on the widest the processor has; on one thread
        // each band buffer goes from tile to tile holding the last one's samples.
        use_kernel_lanes(KernelLanes::sse2);
        const TiledImage want = composite_reference::whole_tiles(d);
        use_kernel_lanes(widest_kernel_lanes());
        for (std::size_t threads : {1u, 0u}) {
            common::set_worker_count(threads);
            expect_same_tiles(composite_all(d), want);
            std::mutex lock;
            TiledImage each(d.pool, d.mode, d.depth, 1, 0.0f);
            composite_each_tile(d, [&](TileKey key, const TileRef& tile) {
                std::lock_guard g(lock);
                each.set_tile(key, tile);
            });
            expect_same_tiles(each, want);
        }
        common::set_worker_count(0);
        // A rect reaching beyond the canvas, and a band of a tile as the view asks for one.
        for (const Rect r : {Rect{-40, -20, 560, 330}, Rect{256, 32, 512, 64}}) {
            use_kernel_lanes(KernelLanes::sse2);
            const FloatBuffer want = composite_reference::zeroed_rect(d, r);
            use_kernel_lanes(widest_kernel_lanes());
            // Into a kept buffer of the right size full of NaN, as the view's threads keep one.
            FloatBuffer got =
                FloatBuffer::filled(r.width(), r.height(), colour_channels(c.mode) + 1,
                                    std::numeric_limits<float>::quiet_NaN());
            composite_rect_into(d, r, got);
            ASSERT_EQ(got.data.size(), want.data.size());
            EXPECT_EQ(
                0, std::memcmp(got.data.data(), want.data.data(), got.data.size() * sizeof(float)))
                << r.x0 << "," << r.y0;
        }
    }
}
