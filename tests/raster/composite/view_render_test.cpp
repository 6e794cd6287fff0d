// The view renderer: images at several zooms and a rotation against stored expected PNGs, the
// checkerboard, levels, the render stamp and the cache budget.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "colour/profile.h"
#include "common/pool.h"
#include "doc_builder.h"
#include "png_io.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "raster/kernels.h"
#include "raster/view_render.h"
#include "raster/view_render_wait.h"
#include "support/rgb_profiles.h"
#include "view_fixtures.h"

using namespace raster;
using namespace composite_test;
using Bg = ViewRenderOptions::Background;

namespace {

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

// A render that undertook to make a frame's level tiles and is held up (its thread without a
// processor on a loaded machine) holds up every other render that needs them, but for one made
// on the window's thread, which makes them itself and draws the very bytes.
TEST(ViewRendering, TheWindowsThreadMakesTheLevelTilesAHeldRenderUndertookRatherThanWait) {
    const Document d = noise_document(1024, 768, 11);
    ViewCache cache(ViewCache::tab_budget);
    const ViewTransform quarter = ViewTransform::scaled(0.25);
    std::atomic<bool> holding{false}, release{false};
    const RenderCancelled held = [&] {
        holding.store(true);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    };
    std::thread first([&] { render_view_mipmapped(cache, d, 1, quarter, 256, 192, {}, held); });
    while (!holding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto render = [&](bool own) {
        return std::async(std::launch::async, [&, own] {
            const MakeRatherThanWait scope(own);
            return render_view_mipmapped(cache, d, 1, quarter, 256, 192, {});
        });
    };
    auto waiting = render(false);
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "a render off the window's thread waits for the tiles it did not undertake";
    auto window = render(true);
    // A guard against a hang, not a time: the held render never ends before the release.
    EXPECT_EQ(window.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    release.store(true);
    first.join();
    ViewCache fresh(ViewCache::tab_budget);
    const auto expected = render_view_mipmapped(fresh, d, 1, quarter, 256, 192, {});
    EXPECT_EQ(window.get(), expected);
    EXPECT_EQ(waiting.get(), expected);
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
