// The view renderer: images at several zooms and a rotation against stored expected PNGs, the
// checkerboard, levels, the render stamp and the cache budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "colour/profile.h"
#include "common/pool.h"
#include "doc_builder.h"
#include "png_io.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "raster/kernels.h"
#include "raster/view_render.h"
#include "support/rgb_profiles.h"

using namespace raster;
using namespace composite_test;
using Bg = ViewRenderOptions::Background;

namespace {

// An RGB picture whose samples, alpha too, are pseudo-random: every pixel differs from its
// neighbours, so a wrong tile, quarter or level shows.
Document noise_document(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    Document d = make_doc(w, h, ColourMode::rgb, SampleDepth::u8);
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    FloatBuffer b = FloatBuffer::filled(w, h, 4, 0.0f);
    std::uint32_t r = seed;
    for (float& v : b.data) {
        r = r * 1664525u + 1013904223u;
        v = float(r >> 24) / 255.0f;
    }
    img.write_buffer(0, 0, b);
    d.layers = {Layer::make(1, "noise", PixelContent{img})};
    return d;
}

const std::filesystem::path expected_dir =
    std::filesystem::path(LUMARA_SOURCE_DIR) / "tests/raster/composite/expected";

// A 300 x 200 picture: a diagonal gradient, an opaque disc, a half-transparent band and a
// transparent corner for the checkerboard to show through.
Document sample_document() {
    Document d = make_doc(300, 200, ColourMode::rgb, SampleDepth::u8);
    Gradient g;
    g.stops = {{{0.1f, 0.3f, 0.8f}, 0.0f}, {{0.95f, 0.8f, 0.2f}, 1.0f}};
    g.opacity = {{0.0f, 1.0f}, {0.55f, 1.0f}, {0.75f, 0.0f}};
    g.angle = 30;
    Layer bg = fill_layer(1, g);
    TiledImage disc = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    FloatBuffer b = FloatBuffer::filled(300, 200, 4, 0.0f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            float* p = b.pixel(std::size_t(x), std::size_t(y));
            const float dx = float(x) - 110, dy = float(y) - 90;
            if (dx * dx + dy * dy < 60 * 60) p[0] = 0.9f, p[1] = 0.15f, p[2] = 0.2f, p[3] = 1;
            if (x >= 180 && x < 190) p[0] = p[1] = p[2] = 1, p[3] = 0.5f;
            if ((x / 4 + y / 4) % 2 == 0 && y > 150 && x < 60) p[0] = p[1] = p[2] = 0, p[3] = 1;
        }
    disc.write_buffer(0, 0, b);
    Layer l = Layer::make(2, "disc", PixelContent{disc});
    l.blend = BlendMode::multiply;
    d.layers = {bg, l};
    return d;
}

ViewRenderOptions checker_options() {
    ViewRenderOptions o;
    o.background = Bg::checkerboard;
    o.colours = {{{255, 255, 255}, {204, 204, 204}}};
    o.square = 6;
    o.outside = {40, 30, 20, 255};
    return o;
}

void compare_with_expected(const std::string& name, std::uint32_t w, std::uint32_t h,
                           const std::vector<std::uint8_t>& bgra) {
    const RgbaImage got = from_bgra(w, h, bgra);
    const auto path = expected_dir / (name + ".png");
    const char* tmp = std::getenv("TMPDIR");
    const auto out =
        std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("lumara-view-" + name + ".png");
    ASSERT_TRUE(write_png(out.string(), got));  // the actual image, for a look when this fails
    if (std::getenv("LUMARA_UPDATE_EXPECTED")) {
        ASSERT_TRUE(write_png(path.string(), got));
        return;
    }
    const auto want = read_png(path.string());
    ASSERT_TRUE(want) << "missing " << path;
    ASSERT_EQ(want->width, w);
    ASSERT_EQ(want->height, h);
    // One step of rounding is allowed; anything more is a changed picture.
    std::size_t off = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        const int d = std::abs(int(got.pixels[i]) - int(want->pixels[i]));
        ASSERT_LE(d, 1) << name << " byte " << i << " (see " << out << ")";
        off += d != 0;
    }
    EXPECT_LE(off, got.pixels.size() / 100) << name;
}

}  // namespace

TEST(ViewRendering, MatchesExpectedImages) {
    const Document d = sample_document();
    ViewCache cache(ViewCache::tab_budget);
    const ViewRenderOptions o = checker_options();
    struct Case {
        const char* name;
        ViewTransform t;
        std::uint32_t w, h;
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const Case cases[] = {
        {"scale_1", {1, 0, 0, 1, -60, -40}, 160, 120},
        {"scale_0_5", ViewTransform::scaled(0.5), 160, 110},
        {"scale_0_3", ViewTransform::scaled(0.3), 100, 70},
        {"rotate_30", {0.5 * c30, 0.5 * s30, -0.5 * s30, 0.5 * c30, 60, 5}, 150, 150},
    };
    for (const Case& c : cases)
        compare_with_expected(c.name, c.w, c.h,
                              render_view_mipmapped(cache, d, 1, c.t, c.w, c.h, o));
}

TEST(ViewRendering, NearestAtScaleOneShowsDocumentPixels) {
    const Document d = sample_document();
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    o.background = Bg::none;
    const auto img = render_view_mipmapped(cache, d, 1, ViewTransform::scaled(1), 300, 200, o);
    const FloatBuffer ref = composite_rect(d, {0, 0, 300, 200});
    for (std::size_t y = 0; y < 200; y += 7)
        for (std::size_t x = 0; x < 300; x += 5) {
            const float* p = ref.pixel(x, y);
            const std::uint8_t* q = &img[(y * 300 + x) * 4];
            const float a = p[3];
            for (int c = 0; c < 3; ++c) {
                const float straight = a > 0 ? p[c] / a : 0;
                EXPECT_NEAR(q[2 - c], std::clamp(straight, 0.0f, 1.0f) * a * 255, 0.51f);
            }
            EXPECT_NEAR(q[3], a * 255, 0.51f);
        }
}

TEST(ViewRendering, CheckerboardKeepsItsScreenSizeAndOutsideColour) {
    Document d = make_doc(512, 512);  // no layers: transparent everywhere
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o = checker_options();
    for (double s : {2.0, 1.0, 0.5, 0.3}) {
        const auto img = render_view_mipmapped(cache, d, 1, ViewTransform::scaled(s), 64, 64, o);
        for (std::size_t j = 0; j < 64; ++j)
            for (std::size_t i = 0; i < 64; ++i) {
                const auto& want = o.colours[((j / 6) + (i / 6)) % 2];
                const std::uint8_t* q = &img[(j * 64 + i) * 4];
                ASSERT_EQ(q[0], want[2]) << s << " " << i << "," << j;
                ASSERT_EQ(q[2], want[0]);
                ASSERT_EQ(q[3], 255);
            }
    }
    o.background = Bg::none;
    const auto none = render_view_mipmapped(cache, d, 1, ViewTransform::scaled(1), 8, 8, o);
    EXPECT_EQ(none, std::vector<std::uint8_t>(8 * 8 * 4, 0));
    // A pixel centre that maps to x = width exactly lies outside.
    Document small = make_doc(4, 4);
    const auto edge = render_view_mipmapped(cache, small, 1, {1, 0, 0, 1, -0.5, 0}, 5, 1, o);
    // Output pixel i shows document x = i + 1: pixel 2 is the last inside, 3 lands on x = 4.
    EXPECT_EQ(edge[2 * 4 + 3], 0);
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(std::vector<std::uint8_t>(edge.begin() + 4 * i, edge.begin() + 4 * i + 4),
                  std::vector<std::uint8_t>(o.outside.begin(), o.outside.end()));
}

TEST(ViewRendering, Levels) {
    EXPECT_EQ(top_view_level(make_doc(256, 256)), 0u);
    EXPECT_EQ(top_view_level(make_doc(300, 100)), 1u);
    EXPECT_EQ(top_view_level(make_doc(100000, 3)), 9u);
    // A level-1 tile averages its children; children outside the document count as zeros.
    Document d = make_doc(300, 100);
    d.layers = {solid_layer(d, 1, {0, 0, 300, 100}, {1, 1, 1, 1})};
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    const ViewTile t = render_view_tile(cache, d, 1, 1, 0, 0, o);
    EXPECT_EQ((*t)[(10 * 256 + 10) * 4 + 3], 255);
    EXPECT_EQ((*t)[(10 * 256 + 200) * 4 + 3], 0);    // document x 400
    EXPECT_EQ((*t)[(200 * 256 + 10) * 4 + 3], 0);    // a child below the document
    EXPECT_EQ((*t)[(49 * 256 + 149) * 4 + 3], 255);  // the last whole 2 x 2 block
    EXPECT_EQ((*t)[(10 * 256 + 150) * 4 + 3], 0);
    EXPECT_TRUE(cache.is_cached(0, 0, 0));
    EXPECT_TRUE(cache.is_cached(1, 0, 0));
    EXPECT_EQ(render_view_tile(cache, d, 1, 0, 5, 0, o), cache.blank_tile());
}

TEST(ViewRendering, StaleRendersAreNotCached) {
    Document d = make_doc(600, 300);
    d.layers = {solid_layer(d, 1, {0, 0, 600, 300}, {0.2f, 0.4f, 0.6f, 1})};
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    render_view_mipmapped(cache, d, 3, ViewTransform::scaled(1), 600, 300, o);
    EXPECT_EQ(cache.cached_tiles(), 6u);
    cache.invalidate_rect({10, 10, 20, 20}, 5);
    EXPECT_FALSE(cache.is_cached(0, 0, 0));
    EXPECT_TRUE(cache.is_cached(0, 1, 0));
    EXPECT_EQ(cache.dirty_stamp(0, 0, 0), 5u);
    EXPECT_EQ(cache.dirty_stamp(3, 0, 0), 5u);  // every level
    EXPECT_EQ(cache.dirty_stamp(0, 1, 0), 0u);
    // A render started before the change (stamp 4) completes but leaves nothing cached.
    const ViewTile stale = render_view_tile(cache, d, 4, 0, 0, 0, o);
    EXPECT_EQ(stale->size(), view_tile_bytes);
    EXPECT_FALSE(cache.is_cached(0, 0, 0));
    render_view_tile(cache, d, 5, 0, 0, 0, o);
    EXPECT_TRUE(cache.is_cached(0, 0, 0));
    // After invalidating everything every tile is rendered again.
    cache.invalidate_all(9);
    EXPECT_EQ(cache.cached_tiles(), 0u);
    EXPECT_EQ(cache.bytes_in_use(), 0u);
    EXPECT_EQ(cache.dirty_stamp(0, 2, 1), 9u);
    render_view_tile(cache, d, 8, 0, 2, 1, o);
    EXPECT_FALSE(cache.is_cached(0, 2, 1));
    render_view_tile(cache, d, 9, 0, 2, 1, o);
    EXPECT_TRUE(cache.is_cached(0, 2, 1));
}

// Whether a view only resamples what is made: cold, after its own render (at the level its
// scale samples, turned or not), after a change inside or outside what it samples, and for a
// view that shows nothing of the picture (a turned one samples another level here).
TEST(ViewRendering, ViewTilesMadeTellsWhenAViewOnlyResamples) {
    Document d = make_doc(1200, 600);
    d.layers = {solid_layer(d, 1, {0, 0, 1200, 600}, {0.2f, 0.4f, 0.6f, 1})};
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    const ViewTransform half = ViewTransform::scaled(0.5);
    const double c = 0.2 * std::cos(0.4), sn = 0.2 * std::sin(0.4);
    const ViewTransform turned{c, sn, -sn, c, 120, 10};  // a fifth: level 2
    EXPECT_FALSE(view_tiles_made(cache, d, half, 256, 256)) << "cold";
    render_view_mipmapped(cache, d, 1, half, 256, 256, o);
    EXPECT_TRUE(view_tiles_made(cache, d, half, 256, 256));
    EXPECT_FALSE(view_tiles_made(cache, d, {1, 0, 0, 1, -1000, -300}, 256, 256))
        << "level 0 was made only where level 1 needed it";
    EXPECT_FALSE(view_tiles_made(cache, d, turned, 256, 256));
    render_view_mipmapped(cache, d, 1, turned, 256, 256, o);
    EXPECT_TRUE(view_tiles_made(cache, d, turned, 256, 256));
    cache.invalidate_rect({1100, 500, 1110, 510}, 2);  // outside what the half view samples
    EXPECT_TRUE(view_tiles_made(cache, d, half, 256, 256));
    cache.invalidate_rect({10, 10, 20, 20}, 3);
    EXPECT_FALSE(view_tiles_made(cache, d, half, 256, 256)) << "stale";
    render_view_mipmapped(cache, d, 3, half, 256, 256, o);
    EXPECT_TRUE(view_tiles_made(cache, d, half, 256, 256));
    const std::vector<std::uint8_t> resampled =
        render_view_mipmapped(cache, d, 3, half, 256, 256, o);
    ViewCache fresh(ViewCache::tab_budget);
    EXPECT_EQ(resampled, render_view_mipmapped(fresh, d, 3, half, 256, 256, o));
    EXPECT_TRUE(view_tiles_made(cache, d, {0, 0, 0, 0, 0, 0}, 256, 256)) << "nothing to sample";
}

TEST(ViewRendering, BudgetEvictsLeastRecentlyUsed) {
    Document d = make_doc(1280, 256);
    ViewCache cache(ViewCache::startup_budget);  // four tiles
    ViewRenderOptions o;
    for (int c = 0; c < 4; ++c) render_view_tile(cache, d, 1, 0, c, 0, o);
    render_view_tile(cache, d, 1, 0, 0, 0, o);  // tile 0 used again: tile 1 is now the oldest
    EXPECT_EQ(cache.cached_tiles(), 4u);
    render_view_tile(cache, d, 1, 0, 4, 0, o);
    EXPECT_EQ(cache.cached_tiles(), 3u);
    EXPECT_EQ(cache.bytes_in_use(), 3 * view_tile_bytes);
    EXPECT_TRUE(cache.is_cached(0, 0, 0));
    EXPECT_FALSE(cache.is_cached(0, 1, 0));
    EXPECT_FALSE(cache.is_cached(0, 2, 0));
    EXPECT_TRUE(cache.is_cached(0, 4, 0));
}

TEST(ViewRendering, ChannelsAndDisplayTransforms) {
    Document d = make_doc(16, 16, ColourMode::cmyk);
    d.layers = {solid_layer(d, 1, {0, 0, 16, 16}, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f})};
    ViewCache cache(ViewCache::tab_budget);
    ViewRenderOptions o;
    EXPECT_TRUE(display_transform(cache, nullptr, ColourMode::cmyk, o).has_value());
    EXPECT_FALSE(display_transform(cache, nullptr, ColourMode::rgb, o).has_value());
    EXPECT_FALSE(display_transform(cache, nullptr, ColourMode::gray, o).has_value());
    o.channel = 0;  // cyan shown as grey ink: 1 - stored
    const ViewTile t = render_view_tile(cache, d, 1, 0, 0, 0, o);
    EXPECT_EQ((*t)[0], 191);
    EXPECT_EQ((*t)[1], 191);
    EXPECT_EQ((*t)[3], 255);
    // Without a channel the colours go through the CMYK profile: no ink is near white.
    Document w = make_doc(16, 16, ColourMode::cmyk);
    w.layers = {solid_layer(w, 1, {0, 0, 16, 16}, {1, 1, 1, 1, 1})};
    ViewCache c2(ViewCache::tab_budget);
    const ViewTile white = render_view_tile(c2, w, 1, 0, 0, 0, ViewRenderOptions{});
    EXPECT_GE((*white)[0], 240);
    EXPECT_GE((*white)[2], 240);
}

TEST(ViewRendering, AFrameKeepsItsLevelTilesUnderATightBudget) {
    // 32 level-0 tiles feed the 8 level-1 tiles of a half-size view; the cache holds 16 tiles,
    // so building the frame evicts. Afterwards every level-1 tile of the view is still cached
    // and the same view again composites nothing.
    Document d = make_doc(2048, 1024);
    d.layers = {solid_layer(d, 1, {0, 0, 2048, 1024}, {0.3f, 0.6f, 0.9f, 1})};
    ViewCache cache(4ull << 20);
    ViewRenderOptions o;
    const auto first = render_view_mipmapped(cache, d, 1, ViewTransform::scaled(0.5), 1024, 512, o);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_TRUE(cache.is_cached(1, col, row)) << col << "," << row;
    EXPECT_LE(cache.bytes_in_use(), 4ull << 20);
    EXPECT_EQ(render_view_mipmapped(cache, d, 1, ViewTransform::scaled(0.5), 1024, 512, o), first);
}

TEST(ViewRendering, ConcurrentRendersAndInvalidations) {
    Document d = make_doc(1024, 768);
    d.layers = {solid_layer(d, 1, {0, 0, 1024, 768}, {0.8f, 0.4f, 0.2f, 1})};
    ViewCache cache(2ull << 20);
    ViewRenderOptions o;
    std::atomic<std::uint64_t> stamp{1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 4; ++k) {
                const auto img = render_view_mipmapped(
                    cache, d, stamp.load(), ViewTransform::scaled(t == 0 ? 1.0 : 0.5 / t), 200, 150,
                    o);
                ASSERT_EQ(img.size(), 200u * 150 * 4);
                ASSERT_EQ(img[2], 204);  // the colour survives every interleaving
            }
        });
    for (int k = 0; k < 6; ++k) {
        cache.invalidate_rect({k * 100, 0, k * 100 + 50, 300}, stamp.fetch_add(1) + 1);
        std::this_thread::yield();
    }
    for (auto& th : threads) th.join();
    EXPECT_LE(cache.bytes_in_use(), 2ull << 20);
}

TEST(ViewRendering, TurnedRowsCutNoPixelOfThePicture) {
    // A turned frame is drawn a row span at a time; drawn one column at a time (where no span
    // can be cut short), each column must come out the same, at angles and shears that put the
    // picture's edges across the rows at every slope, and past every side of the frame.
    const Document d = sample_document();
    ViewCache cache(ViewCache::tab_budget);
    struct Case {
        double degrees, zoom, e, f;
        bool smooth;
    };
    const Case cases[] = {
        {30, 0.5, 60.25, 5.5, false},       {-12, 0.8, -20.5, 40.25, true},
        {90, 0.3, 120, -10.75, false},      {179, 1.7, 300.5, 260.25, true},
        {0.01, 2.5, -100.25, -50.5, false},
    };
    for (const Case& c : cases) {
        const double a = c.degrees * M_PI / 180;
        const ViewTransform t{c.zoom * std::cos(a),
                              c.zoom * std::sin(a),
                              -c.zoom * std::sin(a),
                              c.zoom * std::cos(a),
                              c.e,
                              c.f};
        ViewRenderOptions o = checker_options();
        o.smooth = c.smooth;
        const std::uint32_t W = 97, H = 83;
        const auto whole = render_view_mipmapped(cache, d, 1, t, W, H, o);
        for (std::uint32_t i = 0; i < W; ++i) {
            ViewTransform col = t;
            col.e -= i;  // exact: whole and quarter pixels
            const auto one = render_view_mipmapped(cache, d, 1, col, 1, H, o);
            for (std::uint32_t j = 0; j < H; ++j)
                ASSERT_EQ(std::memcmp(&one[j * 4], &whole[(j * W + i) * 4], 4), 0)
                    << c.degrees << " degrees, pixel " << i << "," << j;
        }
    }
}

TEST(ViewRendering, AFrameInTheMarginReadsNoLevelTileAndCutsNoPixelNearTheEdge) {
    // The canvas asks for tiles all around the picture. One that lies wholly in the margin is
    // the outside colour and makes no level tile; one across or near the edge is the same
    // pixels as that part of a frame over the whole picture.
    const Document d = noise_document(300, 200, 11);
    ViewRenderOptions o = checker_options();
    o.smooth = true;
    struct Case {
        const char* what;
        double zoom, degrees;
        double x, y;  // the frame's top left corner in the big frame's pixels
        bool misses;
    };
    // The big frame puts the picture at (40, 30) at each zoom; frames are 32 x 24.
    const Case cases[] = {
        {"left", 0.7, 0, 0, 50, true},
        {"right", 0.7, 0, 40 + 210 + 3, 60, true},
        {"above", 0.7, 0, 80, 0, true},
        {"below", 0.7, 0, 60, 30 + 140 + 3, true},
        {"corner", 0.3, 0, 40 + 90 + 2, 0, true},
        {"across left", 0.7, 0, 20, 50, false},
        {"across right", 0.7, 0, 230, 100, false},
        {"just past right", 0.7, 0, 250, 60, false},
        {"across bottom", 0.45, 0, 70, 110, false},
        {"inside", 1.5, 0, 100, 80, false},
        {"turned, away", 0.7, 30, 0, 300, true},
        {"turned, across", 0.7, 30, 150, 90, false},
    };
    const std::uint32_t BW = 560, BH = 420, W = 32, H = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double r = c.degrees * M_PI / 180;
        const ViewTransform big{c.zoom * std::cos(r),
                                c.zoom * std::sin(r),
                                -c.zoom * std::sin(r),
                                c.zoom * std::cos(r),
                                40,
                                30};
        ViewCache whole_cache(ViewCache::tab_budget);
        const auto whole = render_view_mipmapped(whole_cache, d, 1, big, BW, BH, o);
        ViewTransform part = big;
        part.e -= c.x, part.f -= c.y;  // whole pixels: exact
        ViewCache cache(ViewCache::tab_budget);
        EXPECT_EQ(view_tiles_made(cache, d, part, W, H), c.misses);
        const auto one = render_view_mipmapped(cache, d, 1, part, W, H, o);
        EXPECT_EQ(cache.tiles_rendered() == 0, c.misses);
        bool all_outside = true;
        for (std::uint32_t j = 0; j < H; ++j)
            for (std::uint32_t i = 0; i < W; ++i) {
                const std::size_t at = (std::size_t(c.y + j) * BW + std::size_t(c.x + i)) * 4;
                ASSERT_EQ(std::memcmp(&one[(j * W + i) * 4], &whole[at], 4), 0)
                    << "pixel " << i << "," << j;
                all_outside =
                    all_outside && std::memcmp(&one[(j * W + i) * 4], o.outside.data(), 4) == 0;
            }
        if (c.misses) {
            EXPECT_TRUE(all_outside);
        }
    }
}

TEST(ViewRendering, AxisAlignedViewsMatchThePerPixelPath) {
    // Without rotation each output column and row is sampled once per frame. A shear far too
    // small to move a pixel centre takes the per-pixel path instead, which must give the same
    // bytes: at every level, nearest and bilinear, mirrored, with the view past every edge.
    Document d = make_doc(700, 530, ColourMode::rgb, SampleDepth::u8);
    TiledImage img = TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    FloatBuffer b = FloatBuffer::filled(700, 530, 4, 0.0f);
    std::uint32_t r = 99;
    for (int y = 0; y < 530; ++y)
        for (int x = 0; x < 700; ++x) {
            r = r * 1664525u + 1013904223u;
            float* p = b.pixel(std::size_t(x), std::size_t(y));
            for (int c = 0; c < 3; ++c) p[c] = float((r >> (8 + 5 * c)) & 255) / 255.0f;
            p[3] = (x / 31 + y / 17) % 5 == 0 ? 0.0f : 0.5f + 0.5f * std::sin(float(x + y) * 0.05f);
        }
    img.write_buffer(0, 0, b);
    d.layers = {Layer::make(1, "noise", PixelContent{img})};
    ViewCache cache(ViewCache::tab_budget);
    struct Case {
        double sx, sy, e, f;
        bool smooth;
        Bg bg;
        std::uint32_t square;
    };
    const Case cases[] = {
        {0.18, 0.18, 10.25, -3.75, false, Bg::checkerboard, 8},  // level 2
        {0.3, 0.3, -20.25, 30.5, false, Bg::solid, 8},
        {0.5, 0.35, 40.75, 12.25, false, Bg::none, 8},
        {0.77, 0.77, -101.25, -60.75, false, Bg::checkerboard, 5},
        {1, 1, 50.25, 20.75, false, Bg::checkerboard, 0},  // nearest
        {2.5, 2.5, -900.25, -700.75, false, Bg::none, 8},
        {2.5, 1.5, -900.25, -300.75, true, Bg::checkerboard, 3},
        {-0.4, 0.4, 300.25, 10.75, false, Bg::checkerboard, 8},  // mirrored
        {0.45, -0.45, 20.25, 250.75, true, Bg::solid, 8},
    };
    for (const Case& c : cases) {
        ViewRenderOptions o = checker_options();
        o.smooth = c.smooth;
        o.background = c.bg;
        o.square = c.square;
        const ViewTransform plain{c.sx, 0, 0, c.sy, c.e, c.f};
        const ViewTransform sheared{c.sx, 0, 1e-200, c.sy, c.e, c.f};
        EXPECT_EQ(render_view_mipmapped(cache, d, 1, plain, 401, 300, o),
                  render_view_mipmapped(cache, d, 1, sheared, 401, 300, o))
            << c.sx << " x " << c.sy << " at " << c.e << ", " << c.f;
    }
}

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
TEST(ViewRendering, AChangedLevelTileEqualsAFreshRender) {
    Document d = noise_document(2048, 1536, 11);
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
        changed.write_buffer(c.x0, c.y0,
                             FloatBuffer::filled(std::size_t(c.x1 - c.x0), std::size_t(c.y1 - c.y0),
                                                 4, float(stamp % 3) / 2));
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
