// The compositor's fast roads keep the bits: byte hashes of composites made before the per-mode
// and vector forms, normal layers laid in one pass against the general path, and every tile and
// rect against the road that composited each tile whole over zeros.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <mutex>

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
