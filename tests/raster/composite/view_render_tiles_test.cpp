// The view renderer's level tiles and shown bytes: rounded means of their children, made once by
// threads drawing one frame, the bytes the composite gives on every lane width, a changed or
// cancelled level tile, and an embedded sRGB profile shown as the plain picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "colour/profile.h"
#include "common/pool.h"
#include "doc_builder.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "raster/kernels.h"
#include "raster/shown_bytes.h"
#include "raster/view_render.h"
#include "shown_bytes_reference.h"
#include "support/rgb_profiles.h"
#include "view_fixtures.h"

using namespace raster;
using namespace composite_test;
using Bg = ViewRenderOptions::Background;

TEST(ViewRendering, LevelTilesAreRoundedMeansOfTheirChildren) {
    Document d = noise_document(512, 512, 7);
    ViewCache cache(ViewCache::tab_budget);
    const ViewRenderOptions o;
    const ViewTile parent = render_view_tile(cache, d, 1, 1, 0, 0, o);
    ViewTile child[4];
    for (int i = 0; i < 4; ++i) child[i] = render_view_tile(cache, d, 1, 0, i & 1, i >> 1, o);
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                unsigned sum = 2;
                for (std::size_t k = 0; k < 4; ++k) {
                    const std::size_t cx = 2 * x + (k & 1), cy = 2 * y + (k >> 1);
                    const auto& t = *child[(cy / 256) * 2 + cx / 256];
                    sum += t[((cy % 256) * 256 + cx % 256) * 4 + c];
                }
                ASSERT_EQ((*parent)[(y * 256 + x) * 4 + c], sum / 4) << x << "," << y << " " << c;
            }
}

TEST(ViewRendering, ThreadsDrawingOneFrameMakeEachLevelTileOnce) {
    // Twenty render threads start one frame at fit together, each its own 64-pixel part, as the
    // canvas's render pool does. Every part needs the few level-3 tiles, which stand on all the
    // rest: each tile of the pyramid is made once, and every part equals the same part drawn
    // alone on an empty cache. Two more renders from inside the worker arena, which make what
    // they miss themselves, then run beside outside ones on a fresh cache without a deadlock.
    Document d = make_doc(4096, 3072);
    d.layers = {solid_layer(d, 1, {0, 0, 4096, 2000}, {0.3f, 0.6f, 0.9f, 1}),
                solid_layer(d, 2, {1000, 1500, 3000, 3072}, {0.9f, 0.2f, 0.1f, 0.5f})};
    const double s = 300.0 / 4096;  // level 3
    ViewRenderOptions o;
    struct Part {
        std::uint32_t x, y;
    };
    std::vector<Part> parts;
    for (std::uint32_t y = 0; y < 225; y += 64)
        for (std::uint32_t x = 0; x < 300; x += 64) parts.push_back({x, y});
    const auto view_of = [&](const Part& p) {
        return ViewTransform{s, 0, 0, s, -double(p.x), -double(p.y)};
    };
    std::vector<std::vector<std::uint8_t>> alone;
    for (const Part& p : parts) {
        ViewCache own(ViewCache::tab_budget);
        alone.push_back(render_view_mipmapped(own, d, 1, view_of(p), 64, 64, o));
    }
    ViewCache cache(ViewCache::tab_budget);
    std::vector<std::vector<std::uint8_t>> drawn(parts.size());
    std::atomic<std::size_t> waiting{parts.size()};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < parts.size(); ++i)
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            drawn[i] = render_view_mipmapped(cache, d, 1, view_of(parts[i]), 64, 64, o);
        });
    for (auto& t : threads) t.join();
    // 16 x 12 tiles at level 0, 8 x 6, 4 x 3 and 2 x 2 above.
    EXPECT_EQ(cache.tiles_rendered(), 192u + 48 + 12 + 4);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(drawn[i], alone[i]) << "part " << parts[i].x << "," << parts[i].y;

    ViewCache mixed(ViewCache::tab_budget);
    threads.clear();
    for (std::size_t i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            if (i < 2) {
                common::parallel_for(2, [&](std::size_t k) {
                    const std::size_t p = (i * 2 + k) % parts.size();
                    EXPECT_EQ(render_view_mipmapped(mixed, d, 1, view_of(parts[p]), 64, 64, o),
                              alone[p]);
                });
            } else {
                EXPECT_EQ(render_view_mipmapped(mixed, d, 1, view_of(parts[i]), 64, 64, o),
                          alone[i]);
            }
        });
    for (auto& t : threads) t.join();
}

TEST(ViewRendering, AnOpaqueLayerShowsTheBytesTheCompositeGives) {
    // A picture of one opaque 8-bit layer goes to the screen from its samples; beside the same
    // picture with an empty layer over it (which takes the composite) every view tile, level
    // tile and frame is the same, with every sample value met, a pixel not quite opaque in one
    // tile and part tiles along the edges.
    Document d = make_doc(600, 520, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(600, 520, 4, 1.0f);
    std::uint32_t v = 7;
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        if (i % 4 == 3) continue;
        v = v * 1664525u + 1013904223u;
        b.data[i] = float(i < 256 * 3 ? i / 3 % 256 : (v >> 24)) / 255.0f;
    }
    b.data[(std::size_t(300) * 600 + 10) * 4 + 3] = 254.0f / 255;  // in tile (0, 1)
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(0, 0, b);
    d.layers = {Layer::make(1, "photo", PixelContent{img})};
    Document composited = d;
    composited.layers.push_back(Layer::make(
        2, "empty", PixelContent{TiledImage::new_layer_image(d.pool, d.mode, d.depth)}));
    ViewRenderOptions o;
    for (std::uint32_t level = 0; level < 2; ++level)
        for (std::int32_t row = 0; row < 3; ++row)
            for (std::int32_t col = 0; col < 3; ++col) {
                ViewCache a(ViewCache::tab_budget), c(ViewCache::tab_budget);
                EXPECT_EQ(*render_view_tile(a, d, 1, level, col, row, o),
                          *render_view_tile(c, composited, 1, level, col, row, o))
                    << "level " << level << " tile " << col << "," << row;
            }
    for (const double s : {1.0, 0.37, 2.5}) {
        ViewCache a(ViewCache::tab_budget), c(ViewCache::tab_budget);
        EXPECT_EQ(
            render_view_mipmapped(a, d, 1, ViewTransform::scaled(s), 300, 200, checker_options()),
            render_view_mipmapped(c, composited, 1, ViewTransform::scaled(s), 300, 200,
                                  checker_options()))
            << "scale " << s;
    }
}

TEST(ViewRendering, ShownBytesAreTheSameOnEveryLaneWidth) {
    // Every alpha and colour over each other, edge tiles and part rows: the view tiles of the
    // composite are byte for byte the same on four lanes and on the widest.
    const Document d = noise_document(600, 300, 9);
    const KernelLanes widest = widest_kernel_lanes();
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t col = 0; col < 3; ++col) {
            ViewCache four(ViewCache::tab_budget), wide(ViewCache::tab_budget);
            use_kernel_lanes(KernelLanes::sse2);
            const ViewTile a = render_view_tile(four, d, 1, 0, col, row, ViewRenderOptions{});
            use_kernel_lanes(widest);
            const ViewTile b = render_view_tile(wide, d, 1, 0, col, row, ViewRenderOptions{});
            ASSERT_TRUE(a && b);
            EXPECT_EQ(*a, *b) << "tile " << col << "," << row;
        }
}

TEST(ViewRendering, AnOpaqueLayerOverThePictureEdgeShowsWhatTheCompositeGives) {
    // The tiles on the right and bottom edges of a one-layer picture come from the layer's own
    // bytes too: inside the picture as they are, outside it nothing, even where the layer holds
    // pixels beyond the picture (a dab over the edge paints them). Against the same picture with
    // an empty layer over it, which takes the composite, on every level and in frames.
    struct Case {
        const char* name;
        std::uint32_t w, h;
        bool beyond;         // the layer holds pixels outside the picture, some not opaque
        bool faint_inside;   // one pixel inside an edge tile not quite opaque
        bool without_alpha;  // opened from RGB samples: edge tiles store part of their square
    };
    const Case cases[] = {
        {"layer within the picture", 600, 520, false, false, false},
        {"layer beyond the picture", 600, 520, true, false, false},
        {"a faint pixel on the edge", 600, 520, true, true, false},
        {"opened without alpha", 700, 300, false, false, true},
        {"one column and one row in the last tiles", 513, 257, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = make_doc(c.w, c.h, ColourMode::rgb, SampleDepth::u8);
        const std::uint32_t lw = c.beyond ? c.w + 200 : c.w, lh = c.beyond ? c.h + 150 : c.h;
        std::uint32_t v = 11;
        const auto noise = [&] {
            v = v * 1664525u + 1013904223u;
            return v >> 24;
        };
        TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        if (c.without_alpha) {
            FlatPicture p;
            p.width = lw, p.height = lh, p.mode = ColourMode::rgb, p.extra_channels = 0;
            p.samples = SampleBuffer(SampleDepth::u8, std::size_t(lw) * lh * 3);
            for (auto& b : p.samples.u8()) b = std::uint8_t(noise());
            img = TiledImage::from_samples(d.pool, std::move(p),
                                           PlaneLayout{1, ColourMode::rgb, SampleDepth::u8});
        } else {
            FloatBuffer b = FloatBuffer::filled(lw, lh, 4, 1.0f);
            for (std::size_t i = 0; i < b.data.size(); ++i) {
                const std::size_t px = i / 4 % lw, py = i / 4 / lw;
                if (i % 4 != 3)
                    b.data[i] = float(noise()) / 255.0f;
                else if (px >= c.w || py >= c.h)
                    b.data[i] = float(noise() % 4 == 0 ? noise() : 255) / 255.0f;
            }
            if (c.faint_inside) b.data[(std::size_t(c.h - 3) * lw + 20) * 4 + 3] = 254.0f / 255;
            img.write_buffer(0, 0, b);
        }
        d.layers = {Layer::make(1, "photo", PixelContent{img})};
        Document composited = d;
        composited.layers.push_back(Layer::make(
            2, "empty", PixelContent{TiledImage::new_layer_image(d.pool, d.mode, d.depth)}));
        ViewRenderOptions o;
        for (std::uint32_t level = 0; level < 3; ++level)
            for (std::int32_t row = 0; row <= std::int32_t((c.h - 1) >> (8 + level)); ++row)
                for (std::int32_t col = 0; col <= std::int32_t((c.w - 1) >> (8 + level)); ++col) {
                    ViewCache a(ViewCache::tab_budget), k(ViewCache::tab_budget);
                    EXPECT_EQ(*render_view_tile(a, d, 1, level, col, row, o),
                              *render_view_tile(k, composited, 1, level, col, row, o))
                        << "level " << level << " tile " << col << "," << row;
                }
        for (const double s : {1.0, 0.37, 0.2}) {
            ViewCache a(ViewCache::tab_budget), k(ViewCache::tab_budget);
            const ViewTransform t{s, 0, 0, s, 3, 2};
            EXPECT_EQ(render_view_mipmapped(a, d, 1, t, 400, 300, checker_options()),
                      render_view_mipmapped(k, composited, 1, t, 400, 300, checker_options()))
                << "scale " << s;
        }
    }
}

// After a change a level tile is made from the quarters the change touched, drawn again, and the
// others as the tile showed them: the result must be the tile a fresh cache draws, for changes
// inside one quarter, across quarter and tile seams, and one after another.
// The same through a wide-gamut profile under Levels, whose level tiles are drawn from the
// picture reduced first: the quarters a change left alone are kept there too.
TEST(ViewRendering, AChangedLevelTileEqualsAFreshRender) {
    for (const bool bent : {false, true}) {
        SCOPED_TRACE(bent ? "Display P3 under Levels" : "plain");
        Document d = noise_document(2048, 1536, 11);
        if (bent) {
            d.profile = test_support::rgb_profile(test_support::p3_primaries);
            d.layers.push_back(adjustment_layer(
                2, records::Adjustment{records::adjust::Levels{{{0.2f, 0.9f, 1.2f, 0, 1}}}}));
        }
        const ViewRenderOptions o;
        const std::uint32_t top = top_view_level(d);
        ViewCache cache(ViewCache::tab_budget);
        std::uint64_t stamp = 1;
        render_view_tile(cache, d, stamp, top, 0, 0, o);
        const Rect changes[] = {{300, 300, 310, 305}, {1020, 1020, 1030, 1030},
                                {0, 0, 1, 1},         {2040, 1530, 2048, 1536},
                                {255, 511, 258, 514}, {100, 900, 1900, 910},
                                {300, 300, 302, 302}};
        for (const Rect& c : changes) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
            Layer& l = d.layers[0];
            TiledImage changed = std::get<PixelContent>(l.kind).image;
            changed.write_buffer(
                c.x0, c.y0,
                FloatBuffer::filled(std::size_t(c.x1 - c.x0), std::size_t(c.y1 - c.y0), 4,
                                    float(stamp % 3) / 2));
            l.kind = PixelContent{changed};
            cache.invalidate_rect(c, ++stamp);
            const ViewTile ours = render_view_tile(cache, d, stamp, top, 0, 0, o);
            ViewCache fresh(ViewCache::tab_budget);
            const ViewTile want = render_view_tile(fresh, d, stamp, top, 0, 0, o);
            ASSERT_EQ(*ours, *want);
            for (std::uint32_t level = 1; level < top; ++level) {
                const std::int32_t col = c.x0 >> (8 + level), row = c.y0 >> (8 + level);
                ASSERT_EQ(*render_view_tile(cache, d, stamp, level, col, row, o),
                          *render_view_tile(fresh, d, stamp, level, col, row, o))
                    << "level " << level;
            }
        }
    }
}

// A render nobody wants any more stops between the level tiles it makes: asked to stop at its
// k-th check, it gives nothing, has made few tiles, and a render after it in the same cache gives
// the bytes of a render never stopped. After a change, one stopped inside a tile whose quarters
// it was redrawing gives that tile's old quarters back, so the render that comes instead redraws
// only what the change touched, as one never stopped does.
TEST(ViewRendering, ACancelledRenderStopsBetweenItsLevelTilesAndLeavesNothingHalfMade) {
    Document d = noise_document(2048, 1536, 5);
    const ViewRenderOptions o;
    const ViewTransform fit = ViewTransform::scaled(0.125);  // level 3: the whole picture
    ViewCache whole(ViewCache::tab_budget);
    const std::vector<std::uint8_t> want = render_view_mipmapped(whole, d, 1, fit, 256, 192, o);
    const std::uint64_t all_tiles = whole.tiles_rendered();
    ASSERT_GT(all_tiles, 48u);
    Document changed = d;
    const Rect change{300, 300, 310, 305};
    {
        TiledImage img = std::get<PixelContent>(changed.layers[0].kind).image;
        img.write_buffer(change.x0, change.y0, FloatBuffer::filled(10, 5, 4, 0.5f));
        changed.layers[0].kind = PixelContent{img};
    }
    ViewCache twin(ViewCache::tab_budget);
    render_view_mipmapped(twin, d, 1, fit, 256, 192, o);
    twin.invalidate_rect(change, 2);
    const std::uint64_t twin_before = twin.tiles_rendered();
    const std::vector<std::uint8_t> want_changed =
        render_view_mipmapped(twin, changed, 2, fit, 256, 192, o);
    const std::uint64_t redraw_tiles = twin.tiles_rendered() - twin_before;
    ASSERT_LT(redraw_tiles, 8u);

    for (const int k : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(testing::Message() << "stopped at check " << k);
        std::atomic<int> checks{0};
        const RenderCancelled stop_at_k = [&] { return checks.fetch_add(1) + 1 >= k; };
        ViewCache cold(ViewCache::tab_budget);
        EXPECT_TRUE(render_view_mipmapped(cold, d, 1, fit, 256, 192, o, stop_at_k).empty());
        EXPECT_LT(cold.tiles_rendered(), all_tiles);
        EXPECT_EQ(render_view_mipmapped(cold, d, 1, fit, 256, 192, o), want);

        ViewCache warm(ViewCache::tab_budget);
        render_view_mipmapped(warm, d, 1, fit, 256, 192, o);
        warm.invalidate_rect(change, 2);
        checks = 0;
        EXPECT_TRUE(render_view_mipmapped(warm, changed, 2, fit, 256, 192, o, stop_at_k).empty());
        const std::uint64_t before = warm.tiles_rendered();
        EXPECT_EQ(render_view_mipmapped(warm, changed, 2, fit, 256, 192, o), want_changed);
        EXPECT_LE(warm.tiles_rendered() - before, redraw_tiles);
    }
    std::atomic<int> asked{0};
    const RenderCancelled never = [&] { return ++asked, false; };
    ViewCache kept(ViewCache::tab_budget);
    EXPECT_EQ(render_view_mipmapped(kept, d, 1, fit, 256, 192, o, never), want);
    EXPECT_GT(asked.load(), 0);
}

using test_support::p3_primaries;
using test_support::rgb_profile;
using test_support::srgb_primaries;

// A picture that carries an sRGB profile of its own shows on the sRGB screen byte for byte as the
// same picture without one, at full size and at a mip level, and within a level of what the
// colour transform gives; a profile of other primaries is still converted.
TEST(ViewRendering, AnEmbeddedSrgbProfileShowsAsThePlainPicture) {
    const Document plain = noise_document(600, 520, 11);  // edge tiles on both sides
    std::vector<std::uint8_t> opaque_bytes;
    Document opaque = make_doc(600, 520, ColourMode::rgb, SampleDepth::u8);
    {
        TiledImage img = TiledImage::new_layer_image(opaque.pool, opaque.mode, opaque.depth);
        FloatBuffer b = FloatBuffer::filled(600, 520, 4, 1.0f);
        std::uint32_t r = 5;
        for (std::size_t i = 0; i < b.data.size(); ++i)
            if (i % 4 != 3) {
                r = r * 1664525u + 1013904223u;
                b.data[i] = float(r >> 24) / 255.0f;
            }
        img.write_buffer(0, 0, b);
        opaque.layers = {Layer::make(1, "photo", PixelContent{img})};
    }
    ViewRenderOptions o;
    o.background = Bg::solid;
    auto render = [&](const Document& d, double scale) {
        ViewCache cache(ViewCache::tab_budget);
        return render_view_mipmapped(cache, d, 1, ViewTransform::scaled(scale),
                                     std::uint32_t(600 * scale), std::uint32_t(520 * scale), o);
    };
    for (const bool table : {false, true}) {
        const SharedProfile srgb = rgb_profile(srgb_primaries, table);
        ASSERT_TRUE(srgb);
        ViewCache cache(ViewCache::tab_budget);
        EXPECT_FALSE(display_transform(cache, srgb, ColourMode::rgb, o)) << table;
        for (const Document* base : {&plain, static_cast<const Document*>(&opaque)})
            for (const double scale : {1.0, 0.25}) {
                Document tagged = base->shallow_clone();
                tagged.profile = srgb;
                EXPECT_EQ(render(tagged, scale), render(*base, scale))
                    << "table " << table << ", scale " << scale;
            }
        // What the transform itself makes of the opaque picture's colours: at most a level off.
        auto made =
            make_colour_transform(ColourMode::rgb, srgb, ColourMode::rgb, colour::srgb_profile(),
                                  true, RenderingIntent::relative_colorimetric);
        ASSERT_TRUE(made.ok());
        const std::vector<std::uint8_t> shown = render(opaque, 1.0);
        FloatBuffer px = composite_rect(opaque, {0, 0, 600, 520});
        std::vector<float> in, out(std::size_t(600) * 520 * 3);
        for (std::size_t i = 0; i < std::size_t(600) * 520; ++i)
            for (int c = 0; c < 3; ++c) in.push_back(px.data[i * 4 + c]);
        ASSERT_TRUE(convert_colour_mode(out, in, made.value()).ok());
        int worst = 0;
        for (std::size_t i = 0; i < std::size_t(600) * 520; ++i)
            for (int c = 0; c < 3; ++c) {
                const int want = int(std::clamp(out[i * 3 + c], 0.0f, 1.0f) * 255.0f + 0.5f);
                // The view's bytes are B, G, R, A.
                worst = std::max(worst, std::abs(int(shown[i * 4 + (2 - c)]) - want));
            }
        EXPECT_LE(worst, 1) << table;
    }
    // Another gamut, or sRGB's primaries with another tone curve: converted.
    for (const SharedProfile& other :
         {rgb_profile(p3_primaries, false), rgb_profile(srgb_primaries, false, true)}) {
        ViewCache cache(ViewCache::tab_budget);
        EXPECT_TRUE(display_transform(cache, other, ColourMode::rgb, o));
        Document tagged = opaque.shallow_clone();
        tagged.profile = other;
        EXPECT_NE(render(tagged, 1.0), render(opaque, 1.0));
    }
}

namespace {

// Composited pixels of every kind a transform's road meets: premultiplied noise, colours beyond
// 0 and 1, NaN and infinities, alphas of 0, below 0, above 1 and infinite.
std::vector<float> odd_composite(std::size_t count, unsigned ch, std::uint32_t seed) {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         -0.25f,
                         1.5f,
                         1.0f};
    const float alphas[] = {0.0f, -0.0f, -0.5f,
                            1.0f, 1.25f, std::numeric_limits<float>::infinity()};
    std::vector<float> p(count * ch);
    std::uint32_t r = seed;
    for (std::size_t i = 0; i < count; ++i) {
        r = r * 1664525u + 1013904223u;
        const bool plain = (r >> 28) != 0;
        float* px = &p[i * ch];
        r = r * 1664525u + 1013904223u;
        px[ch - 1] = plain ? float(r >> 8) / 16777216.0f : alphas[(r >> 8) % 6];
        for (unsigned c = 0; c + 1 < ch; ++c) {
            r = r * 1664525u + 1013904223u;
            px[c] = (r >> 29) ? float(r >> 8) / 16777216.0f * px[ch - 1] : odd[(r >> 8) % 7];
        }
    }
    return p;
}

}  // namespace

// The steps around a colour transform run on vector lanes: every mode, a channel shown alone,
// lengths that leave each width its tail, on every lane width, give the bytes of the
// pixel-at-a-time steps; and a level 0 tile of a picture with a wide-gamut profile is those
// bytes of its composite.
TEST(ViewRendering, ColoursThroughATransformShowTheBytesOfThePixelAtATimeSteps) {
    struct Case {
        const char* what;
        ColourMode mode;
        SharedProfile profile;
        std::optional<unsigned> channel;
        SharedProfile display;
    };
    const Case cases[] = {
        {"rgb, wide gamut", ColourMode::rgb, rgb_profile(p3_primaries, false), {}, {}},
        {"rgb, a tone curve of samples",
         ColourMode::rgb,
         rgb_profile(srgb_primaries, true, true),
         {},
         {}},
        {"rgb, green alone", ColourMode::rgb, {}, 1u, {}},
        {"lab", ColourMode::lab, {}, {}, {}},
        {"lab, a alone", ColourMode::lab, {}, 1u, {}},
        {"gray on a wide-gamut screen", ColourMode::gray, {}, {}, rgb_profile(p3_primaries, false)},
        {"cmyk", ColourMode::cmyk, {}, {}, {}},
        {"cmyk, black alone", ColourMode::cmyk, {}, 3u, {}},
    };
    const KernelLanes widest = widest_kernel_lanes();
    for (const Case& c : cases) {
        ViewCache cache(ViewCache::tab_budget);
        ViewRenderOptions o;
        o.channel = c.channel;
        o.display_profile = c.display;
        const std::optional<ColourTransform> t = display_transform(cache, c.profile, c.mode, o);
        ASSERT_TRUE(t || c.channel) << c.what;
        const unsigned ch = colour_channels(c.mode) + 1;
        for (const std::size_t count : {1u, 2u, 3u, 4u, 5u, 255u, 65536u}) {
            const std::vector<float> p = odd_composite(count, ch, std::uint32_t(count) * 7 + ch);
            std::vector<std::uint8_t> want(count * 4, 1);
            view_reference::shown_bytes_through(p, c.mode, t ? &*t : nullptr, c.channel,
                                                want.data());
            for (const KernelLanes lanes : {KernelLanes::scalar, KernelLanes::sse2, widest}) {
                ASSERT_TRUE(use_kernel_lanes(lanes));
                std::vector<std::uint8_t> got(count * 4, 2);
                shown_bytes_through(p, c.mode, t ? &*t : nullptr, c.channel, got.data());
                EXPECT_EQ(got, want) << c.what << ", " << count << " pixels, lanes " << int(lanes);
            }
            use_kernel_lanes(widest);
        }
    }
    Document tagged = noise_document(600, 300, 13);  // edge tiles on both sides
    tagged.profile = rgb_profile(p3_primaries, false);
    ViewCache cache(ViewCache::tab_budget);
    const std::optional<ColourTransform> t =
        display_transform(cache, tagged.profile, tagged.mode, ViewRenderOptions{});
    ASSERT_TRUE(t);
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t col = 0; col < 3; ++col) {
            const ViewTile shown = render_view_tile(cache, tagged, 1, 0, col, row, {});
            const FloatBuffer b = composite_rect(tagged, TileKey{col, row}.rect());
            std::vector<std::uint8_t> want(view_tile_bytes);
            view_reference::shown_bytes_through(b.data, tagged.mode, &*t, {}, want.data());
            ASSERT_TRUE(shown);
            EXPECT_EQ(*shown, want) << "tile " << col << "," << row;
        }
}

// Lab and CMYK pictures take the colour library's road for the screen, a level at most from
// the exact one.
TEST(ViewRendering, LabAndCmykTilesShowTheScreensRoad) {
    for (const ColourMode mode : {ColourMode::lab, ColourMode::cmyk}) {
        SCOPED_TRACE(int(mode));
        Document d = make_doc(256, 256, mode, SampleDepth::u8);
        TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        const unsigned ch = colour_channels(mode) + 1;
        FloatBuffer b = FloatBuffer::filled(256, 256, ch, 1.0f);
        std::uint32_t r = 5;
        for (std::size_t i = 0; i < b.data.size(); ++i)
            if (i % ch != ch - 1) {
                r = r * 1664525u + 1013904223u;
                b.data[i] = float(r >> 24) / 255.0f;
            }
        img.write_buffer(0, 0, b);
        d.layers = {Layer::make(1, "noise", PixelContent{img})};
        ViewCache cache(ViewCache::tab_budget);
        const std::optional<ColourTransform> t = display_transform(cache, {}, mode, {});
        ASSERT_TRUE(t && t->prepared && t->prepared->has_quick_screen_road());
        const ViewTile shown = render_view_tile(cache, d, 1, 0, 0, 0, {});
        ASSERT_TRUE(shown);
        // Opaque: the shown bytes are the library's screen colours rounded.
        const FloatBuffer c = composite_rect(d, TileKey{0, 0}.rect());
        const std::size_t n = 256 * 256, cc = ch - 1;
        std::vector<float> colours(n * cc), rgb(n * 3);
        for (std::size_t p = 0; p < n; ++p) std::copy_n(&c.data[p * ch], cc, &colours[p * cc]);
        expand_stored_colours(colours, mode);
        ASSERT_TRUE(t->prepared->run_for_screen(colours.data(), rgb.data(), n).ok());
        std::vector<std::uint8_t> exact(view_tile_bytes);
        view_reference::shown_bytes_through(c.data, mode, &*t, {}, exact.data());
        int worst = 0;
        std::size_t off_road = 0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t k = 0; k < 3; ++k) {
                const int got = (*shown)[p * 4 + k];
                off_road += got != int(rgb[p * 3 + k] * 255.0f + 0.5f);
                worst = std::max(worst, std::abs(got - int(exact[p * 4 + k])));
            }
        EXPECT_EQ(off_road, 0u);
        EXPECT_LE(worst, 1);
    }
}

// A photo with a wide-gamut profile under a Levels layer, faded, or both shows the bytes the
// composite gives on every level-0 and level-1 tile, edge tiles included: beside the same
// picture with an empty layer on top, which takes the composite.
TEST(ViewRendering, AdjustedWideGamutPhotoShowsTheBytesTheCompositeGives) {
    Document d = make_doc(600, 300, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(600, 300, 4, 1.0f);
    std::uint32_t r = 3;
    for (std::size_t i = 0; i < b.data.size(); ++i)
        if (i % 4 != 3) {
            r = r * 1664525u + 1013904223u;
            b.data[i] = float(i < 256 * 4 ? i / 4 % 256 : (r >> 24)) / 255.0f;  // every byte
        }
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(0, 0, b);
    d.profile = rgb_profile(p3_primaries, false);
    const Layer photo = Layer::make(1, "photo", PixelContent{img});
    const records::Adjustment levels = records::adjust::Levels{{{0.1f, 0.9f, 1.3f, 0.05f, 0.95f}}};
    struct Case {
        const char* what;
        float opacity;
        bool levels;
    };
    for (const Case c : {Case{"Levels", 1.0f, true}, Case{"faded", 0.6f, false},
                         Case{"faded under Levels", 0.35f, true}}) {
        SCOPED_TRACE(c.what);
        d.layers = {photo};
        d.layers[0].opacity = c.opacity;
        if (c.levels) d.layers.push_back(adjustment_layer(2, levels));
        Document composited = d;
        composited.layers.push_back(Layer::make(
            3, "empty", PixelContent{TiledImage::new_layer_image(d.pool, d.mode, d.depth)}));
        ViewCache a(ViewCache::tab_budget), e(ViewCache::tab_budget);
        for (std::uint32_t level = 0; level < 2; ++level)
            for (std::int32_t row = 0; row < 2; ++row)
                for (std::int32_t col = 0; col < 3; ++col) {
                    const ViewTile got = render_view_tile(a, d, 1, level, col, row, {});
                    const ViewTile want = render_view_tile(e, composited, 1, level, col, row, {});
                    ASSERT_TRUE(got && want);
                    EXPECT_EQ(*got, *want) << "level " << level << " tile " << col << "," << row;
                }
    }
}
