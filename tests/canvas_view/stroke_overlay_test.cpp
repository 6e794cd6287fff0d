// The stroke shown at the canvas's level: the live tiles hold the paint under the coverage the
// dabs raised, one value per shown pixel, so that drawn over the picture they lay the paint on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "canvas/view/stroke_overlay.h"

namespace stroke_overlay_test {

using namespace canvas::view;

namespace {

TileCanvas canvas_at(double zoom, double rotation = 0) {
    TileCanvas c;
    c.view.view_width = 1200;
    c.view.view_height = 900;
    c.view.transform = {0, 0, zoom, rotation};
    return c;
}

// The live tile's pixel (x, y) at the canvas's level, B G R A; none when there is no such tile.
std::optional<std::array<std::uint8_t, 4>> live_pixel(const TileCanvas& c, std::int32_t col,
                                                      std::int32_t row, std::uint32_t x,
                                                      std::uint32_t y) {
    const auto it = c.live.find({c.view.transform.rotation, c.frame_level(), col, row});
    if (it == c.live.end()) return std::nullopt;
    const std::uint8_t* q = it->second.pixels.data() + (std::size_t(y) * 256 + x) * 4;
    return std::array<std::uint8_t, 4>{q[0], q[1], q[2], q[3]};
}

// A covered tile that tells which key and which maker made it; the makers count by key.
struct CountingCovers {
    std::mutex lock;
    std::unordered_map<TileKey, int, TileKeyHash> made;
    std::vector<TileKey> order;
    CoveredRenderer maker(std::uint8_t mark) {
        return [this, mark](const TileRequest& r) -> std::optional<CoveredTile> {
            {
                std::lock_guard g(lock);
                ++made[r.key];
                order.push_back(r.key);
            }
            return CoveredTile{{std::uint8_t(r.key.col), mark}, {}};
        };
    }
    int count(const TileKey& k) {
        std::lock_guard g(lock);
        return made.count(k) ? made[k] : 0;
    }
};

std::vector<TileKey> keys_in_a_row(int n) {
    std::vector<TileKey> keys;
    for (int i = 0; i < n; ++i) keys.push_back({0, -2, i, 0});
    return keys;
}

TileRequest request_of(const TileKey& k) {
    return {tile_matrix(k, 256), k, 7, 256, 0};
}

TEST(CoveredAhead, TilesMadeAheadAreTakenOnceAndInTheOrderGiven) {
    // Cases: how many lanes make the tiles ahead, and which keys the live tiles take before the
    // work starts. Each tile is made once in all, by a lane or by its taker; one lane makes them
    // in the order given, skipping those taken; a tile made ahead is handed over and dropped.
    struct Case {
        int lanes;
        std::vector<int> taken_first;
    };
    const Case cases[] = {{1, {}}, {1, {2, 5}}, {4, {}}, {4, {0, 9}}};
    for (const Case& c : cases) {
        CountingCovers m;
        const std::vector<TileKey> keys = keys_in_a_row(12);
        CoveredAhead ahead(m.maker(1), keys, 256);
        for (int i : c.taken_first) {
            const std::optional<CoveredTile> t = ahead.take(request_of(keys[std::size_t(i)]));
            ASSERT_TRUE(t);
            EXPECT_EQ(t->bytes, (std::vector<std::uint8_t>{std::uint8_t(i), 1}));
        }
        std::vector<std::thread> lanes;
        for (int l = 0; l < c.lanes; ++l) lanes.emplace_back([&] { ahead.work(); });
        for (std::thread& t : lanes) t.join();
        for (const TileKey& k : keys) EXPECT_EQ(m.count(k), 1) << c.lanes << " lanes, " << k.col;
        if (c.lanes == 1) {
            std::vector<TileKey> want;
            for (const TileKey& k : keys)
                if (std::find(c.taken_first.begin(), c.taken_first.end(), k.col) ==
                    c.taken_first.end())
                    want.push_back(k);
            const std::vector<TileKey> made(m.order.begin() + std::ptrdiff_t(c.taken_first.size()),
                                            m.order.end());
            EXPECT_EQ(made, want);
        }
        for (const TileKey& k : keys) {
            const std::optional<CoveredTile> t = ahead.take(request_of(k));
            ASSERT_TRUE(t);
            EXPECT_EQ(t->bytes[0], std::uint8_t(k.col));
        }
        EXPECT_EQ(m.count(keys[3]), 1) << "a tile made ahead is not made again when taken";
        // Taken once, the tile made ahead is gone: a second take makes it anew.
        (void)ahead.take(request_of(keys[3]));
        EXPECT_EQ(m.count(keys[3]), 2);
        const TileKey outside{0, -2, 40, 3};
        EXPECT_TRUE(ahead.take(request_of(outside)));
        EXPECT_EQ(m.count(outside), 1);
    }
}

TEST(CoveredAhead, ATileTakenWhileALaneMakesItIsWaitedForNotMadeTwice) {
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> made{0};
    const std::vector<TileKey> keys = keys_in_a_row(1);
    CoveredAhead ahead(
        [&](const TileRequest& r) -> std::optional<CoveredTile> {
            if (made.fetch_add(1) == 0) {
                started.set_value();
                go.wait();
            }
            return CoveredTile{{std::uint8_t(r.key.col), 9}, {}};
        },
        keys, 256);
    std::thread lane([&] { ahead.work(); });
    started.get_future().wait();
    std::future<std::optional<CoveredTile>> taken =
        std::async(std::launch::async, [&] { return ahead.take(request_of(keys[0])); });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    const std::optional<CoveredTile> t = taken.get();
    lane.join();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bytes, (std::vector<std::uint8_t>{0, 9}));
    EXPECT_EQ(made.load(), 1);
}

TEST(CoveredAhead, TheWorkStopsOnceTheLastCopyOfItsRendererGoes) {
    CountingCovers m;
    const std::vector<TileKey> keys = keys_in_a_row(6);
    auto ahead = std::make_shared<CoveredAhead>(m.maker(2), keys, 256);
    std::optional<CoveredRenderer> renderer = CoveredAhead::renderer(ahead);
    {
        // The live tiles hold a copy of the renderer; copies going leave the work running.
        CoveredRenderer copy = *renderer;
        const CoveredRenderer moved = std::move(copy);
        EXPECT_TRUE(moved(request_of(keys[0])));
    }
    ahead->work();
    for (const TileKey& k : keys) EXPECT_EQ(m.count(k), 1) << k.col;
    auto later = std::make_shared<CoveredAhead>(m.maker(3), keys_in_a_row(8), 256);
    renderer = CoveredAhead::renderer(later);
    renderer.reset();
    later->work();
    EXPECT_EQ(m.count(keys_in_a_row(8)[7]), 0) << "the stroke went: nothing is made ahead";
}

}  // namespace

TEST(StrokeOverlay, PaintUnderTheCoverageAtTheShownLevel) {
    // At 25 % (level -2, a shown pixel over 4 x 4 picture pixels), one hard dab of 800 picture
    // pixels at (1000, 1000): inside it the paint whole, outside it nothing, and the soft edge
    // in between; a second, weaker dab over the same place leaves the full inside as it was.
    TileCanvas c = canvas_at(0.25);
    ASSERT_EQ(c.frame_level(), -2);
    StrokeOverlay o({10, 100, 200});
    const OverlayDab dab{1000, 1000, 400, 20, 1, 1};
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    // Shown pixel (250, 250) is picture (1000..1004); tile (0, 0) holds shown 0..255.
    const auto centre = live_pixel(c, 0, 0, 250, 250);
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, (std::array<std::uint8_t, 4>{10, 100, 200, 255}));
    const auto far = live_pixel(c, 0, 0, 5, 5);
    ASSERT_TRUE(far);
    EXPECT_EQ((*far)[3], 0) << "far from the dab the picture shows through";
    // Shown x 350 is picture 1400.5 + ..., about the radius: part coverage, premultiplied.
    const auto edge = live_pixel(c, 1, 0, 350 - 256, 250);
    ASSERT_TRUE(edge);
    EXPECT_GT((*edge)[3], 40);
    EXPECT_LT((*edge)[3], 215);
    EXPECT_LE((*edge)[2], (*edge)[3]);
    const OverlayDab weak{1000, 1000, 400, 20, 0.5f, 0.5f};
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&weak, 1)));
    EXPECT_EQ(*live_pixel(c, 0, 0, 250, 250), *centre) << "the mask never falls";
    EXPECT_EQ((*live_pixel(c, 0, 0, 5, 5))[3], 0);
}

TEST(StrokeOverlay, FlowBuildsUpTowardsTheOpacityDabByDab) {
    // Flow 0.5, opacity 0.8: coverage 1 raises 0 to 0.4, then 0.6, then 0.7, as the full-size
    // mask does, and the turned view lays them where the picture point shows.
    TileCanvas c = canvas_at(0.5, 0.3);
    StrokeOverlay o({255, 255, 255});
    const OverlayDab dab{300, 300, 200, 1, 0.5f, 0.8f};
    const double want[] = {0.4, 0.6, 0.7};
    for (double w : want) {
        ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
        // The live tile under the dab's centre: find it through the canvas's own mapping.
        bool found = false;
        for (const auto& [key, lt] : c.live) {
            const Affine m = tile_matrix(key, 256);
            const Point p = m.apply({300, 300});
            if (p.x < 0 || p.y < 0 || p.x >= 256 || p.y >= 256) continue;
            const std::uint8_t a = lt.pixels[(std::size_t(p.y) * 256 + std::size_t(p.x)) * 4 + 3];
            EXPECT_NEAR(a, 255 * w, 1.0);
            found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST(StrokeOverlay, TellsWhenTheLiveTilesCannotHoldTheStroke) {
    // At 100 % a dab of 3000 pixels needs 13 x 13 live tiles, more than the canvas keeps.
    TileCanvas c = canvas_at(1);
    StrokeOverlay o({0, 0, 0});
    const OverlayDab big{2000, 2000, 1500, 100, 1, 1};
    EXPECT_FALSE(o.add(c, std::span<const OverlayDab>(&big, 1)));
    const OverlayDab bad{std::nan(""), 0, 10, 1, 1, 1};
    EXPECT_FALSE(o.add(c, std::span<const OverlayDab>(&bad, 1)));
    const OverlayDab small{200, 200, 50, 5, 1, 1};
    EXPECT_TRUE(o.add(c, std::span<const OverlayDab>(&small, 1)));
}

TEST(StrokeOverlay, AStrokeOverACoveredPictureMixesItInByTheCoverageWithinTheLimit) {
    // Each live tile's covered picture is asked for once, at its first dab: full coverage shows
    // it whole, none leaves the picture below, the soft edge mixes them; a limit of half a pixel
    // halves the coverage there and one of none keeps the picture. A tile whose covered picture
    // cannot be made leaves the stroke not shown whole.
    TileCanvas c = canvas_at(0.25);
    std::atomic<int> asked{0};
    StrokeOverlay o([&](const TileRequest& r) -> std::optional<CoveredTile> {
        ++asked;
        CoveredTile t;
        const std::size_t n = std::size_t(r.tile_side) * r.tile_side;
        t.bytes.resize(n * 4);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t px[4] = {40, 80, std::uint8_t(120 + r.key.col), 255};
            std::copy(px, px + 4, t.bytes.begin() + std::ptrdiff_t(i * 4));
        }
        // Rows 0 to 139 of each tile half reachable, rows from 170 on not at all.
        t.limit.assign(n, 255);
        for (std::size_t i = 0; i < n; ++i)
            if (i / r.tile_side < 140)
                t.limit[i] = 128;
            else if (i / r.tile_side >= 170)
                t.limit[i] = 0;
        return t;
    });
    const OverlayDab dab{1000, 600, 400, 20, 1, 1};
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    const int first = asked.load();
    EXPECT_EQ(first, int(c.live.size())) << "once a live tile";
    struct Case {
        std::int32_t col, row;
        std::uint32_t x, y;
        std::array<std::uint8_t, 4> want;
    };
    // Shown (250, 150) is picture (1000, 600): the centre, in the limit's full row band.
    const Case cases[] = {
        {0, 0, 250, 150, {40, 80, 120, 255}}, {0, 0, 250, 120, {20, 40, 60, 128}},
        {0, 0, 250, 180, {0, 0, 0, 0}},       {1, 0, 260 - 256, 150, {40, 80, 121, 255}},
        {0, 0, 5, 150, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        const auto got = live_pixel(c, k.col, k.row, k.x, k.y);
        ASSERT_TRUE(got) << k.x << ", " << k.y;
        EXPECT_EQ(*got, k.want) << k.x << ", " << k.y;
    }
    const auto edge = live_pixel(c, 1, 0, 350 - 256, 150);
    ASSERT_TRUE(edge);
    EXPECT_GT((*edge)[3], 40);
    EXPECT_LT((*edge)[3], 215);
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    EXPECT_EQ(asked.load(), first) << "a live tile keeps its covered picture";

    TileCanvas d = canvas_at(0.25);
    StrokeOverlay none([](const TileRequest&) { return std::optional<CoveredTile>(); });
    EXPECT_FALSE(none.add(d, std::span<const OverlayDab>(&dab, 1)));
    StrokeOverlay short_tile([](const TileRequest&) {
        return std::optional<CoveredTile>(CoveredTile{std::vector<std::uint8_t>(16), {}});
    });
    EXPECT_FALSE(short_tile.add(d, std::span<const OverlayDab>(&dab, 1)));
}

TEST(StrokeOverlay, TheLiveKeysNearAPressAreTheVisibleOnesNearestFirst) {
    // At 25 % a 1200 x 900 view shows 5 x 4 tiles of the frame level (256 shown pixels each);
    // a picture of 2000 x 1600 (500 x 400 shown) takes only 2 x 2 of them.
    struct Case {
        const char* name;
        double zoom;
        std::optional<Box> picture;
        Point press;
        std::size_t count;
        TileKey first;
    };
    const Case cases[] = {
        {"no picture area", 0.25, std::nullopt, {1100, 500}, 20, {0, -2, 1, 0}},
        {"a small picture", 0.25, Box{0, 0, 2000, 1600}, {1900, 1500}, 4, {0, -2, 1, 1}},
        {"close up, the limit",
         2,
         std::nullopt,
         {10, 10},
         TileCanvas::live_tile_limit,
         {0, 1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TileCanvas c = canvas_at(k.zoom);
        if (k.zoom == 2) c.view.view_width = 5000, c.view.view_height = 4000;
        c.picture_area = k.picture;
        const std::vector<TileKey> keys = c.live_keys_near(k.press);
        ASSERT_EQ(keys.size(), k.count);
        EXPECT_EQ(keys.front(), k.first);
        for (const TileKey& key : keys) EXPECT_EQ(key.level, c.frame_level());
        // Nearer ones first: the distance from the press to each tile's middle never falls.
        double last = 0;
        for (const TileKey& key : keys) {
            const Point mid = tile_matrix(key, 256).inverse().apply({128, 128});
            const double d = std::hypot(mid.x - k.press.x, mid.y - k.press.y);
            EXPECT_GE(d + 1e-6, last);
            last = d;
        }
    }
    TileCanvas c = canvas_at(0.25);
    EXPECT_TRUE(c.live_keys_near({std::nan(""), 0}).empty());
}

namespace {

// An image maker that counts its images and keeps the shown sizes it was asked for.
struct CountingMaker final : TileImageMaker {
    mutable std::mutex lock;
    mutable int plain = 0;
    mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> shown;
    SharedTileImage make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                               std::uint32_t height) const override {
        std::lock_guard g(lock);
        ++plain;
        return rgba8_to_image_buffer(std::move(bytes), width, height);
    }
    SharedTileImage make_shown_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t shown_width,
                                     std::uint32_t shown_height) const override {
        std::lock_guard g(lock);
        shown.push_back({shown_width, shown_height});
        return rgba8_to_image_buffer(std::move(bytes), width, height);
    }
};

}  // namespace

TEST(StrokeOverlay, ALiveTileComesWithItsImageAtTheShownSizeAndTheFrameMakesNone) {
    // At 20 % a tile of the frame level (-2) is shown at 205 device pixels: each live tile a dab
    // reaches has its image, with the copy at that size, made beside its render, and the frame
    // that shows them makes no image of its own.
    TileCanvas c = canvas_at(0.2);
    auto maker = std::make_shared<CountingMaker>();
    c.maker = maker;
    StrokeOverlay o({10, 100, 200});
    const OverlayDab dab{1000, 1000, 400, 20, 1, 1};
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    ASSERT_FALSE(c.live.empty());
    EXPECT_EQ(maker->shown.size(), c.live.size());
    for (const auto& size : maker->shown) {
        EXPECT_EQ(size.first, 205u);
        EXPECT_EQ(size.second, 205u);
    }
    for (const auto& [key, lt] : c.live) {
        EXPECT_TRUE(lt.image);
        EXPECT_FALSE(lt.dirty);
    }
    *c.bounds = CanvasBounds{0, 0, 1200, 900};
    const CanvasFrame f = c.prepare_frame(1, {0, 0});
    EXPECT_EQ(maker->plain, 0);
    EXPECT_GE(f.draws.size(), c.live.size());
    EXPECT_EQ(f.live_epoch, c.live_epoch);
}

TEST(StrokeOverlay, ALiveTileTheStrokeCoversWholeHidesTheCachedTileAndOneItMissesIsNotDrawn) {
    // At 25 % two dabs of 2400 picture pixels, far apart, laid in one go: the live tile at
    // column 1, row 1 lies wholly inside the first one's hard core, columns 3 and 4 of row 1
    // between them, untouched. The frame draws the covered tile's live image in place of its
    // cached one and leaves the untouched ones' out; every other cached tile is drawn.
    TileCanvas c = canvas_at(0.25);
    c.maker = std::make_shared<BufferImageMaker>();
    *c.bounds = CanvasBounds{0, 0, 1200, 900};
    const std::int32_t level = c.frame_level();
    std::unordered_map<TileKey, SharedTileImage, TileKeyHash> cached;
    for (std::int32_t row = 0; row < 4; ++row)
        for (std::int32_t col = 0; col < 5; ++col) {
            const TileKey key{0, level, col, row};
            SharedTileImage img = rgba8_to_image_buffer(std::vector<std::uint8_t>(4, 9), 1, 1);
            cached[key] = img;
            c.cache[key] = CachedTile{img, c.content_generation, 4, 0, false};
        }
    StrokeOverlay o({10, 100, 200});
    const OverlayDab dabs[] = {{1536, 1536, 1200, 20, 1, 1}, {6736, 1536, 1200, 20, 1, 1}};
    ASSERT_TRUE(o.add(c, dabs));
    const TileKey covered{0, level, 1, 1}, missed{0, level, 3, 1};
    ASSERT_TRUE(c.live.count(covered));
    ASSERT_TRUE(c.live.count(missed));
    EXPECT_TRUE(c.live.at(covered).opaque);
    EXPECT_TRUE(c.live.at(missed).clear);
    const CanvasFrame f = c.prepare_frame(1, {0, 0});
    const auto drawn = [&](const SharedTileImage& img) {
        return std::any_of(f.draws.begin(), f.draws.end(),
                           [&](const TileDraw& d) { return d.image == img; });
    };
    EXPECT_FALSE(drawn(cached.at(covered)));
    EXPECT_TRUE(drawn(c.live.at(covered).image));
    EXPECT_FALSE(drawn(c.live.at(missed).image));
    EXPECT_TRUE(drawn(cached.at(missed)));
    EXPECT_TRUE(drawn(cached.at(TileKey{0, level, 0, 0})));
    EXPECT_EQ(f.live_epoch, c.live_epoch);
}

TEST(StrokeOverlay, ALiveTileADabLeavesAsItWasKeepsItsImage) {
    // At 25 % a hard dab of radius 1200 at (1536, 1536) covers the live tile at column 1, row 1
    // wholly with its core and reaches into the eight around it. The same dab again changes
    // nothing in the middle one, which keeps its image and pixels, and raises the soft edges in
    // the others, which get new ones. Once the canvas has dropped its live tiles, a tile left as
    // it was has nothing to show and the stroke is not shown whole.
    TileCanvas c = canvas_at(0.25);
    auto maker = std::make_shared<CountingMaker>();
    c.maker = maker;
    StrokeOverlay o({10, 100, 200});
    const OverlayDab dab{1536, 1536, 1200, 20, 1, 1};
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    ASSERT_EQ(c.live.size(), 9u);
    std::unordered_map<TileKey, SharedTileImage, TileKeyHash> before;
    for (const auto& [key, lt] : c.live) before[key] = lt.image;
    const std::size_t made = maker->shown.size();
    const std::uint64_t epoch = c.live_epoch;
    ASSERT_TRUE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
    EXPECT_GT(c.live_epoch, epoch) << "the move still counts as shown";
    EXPECT_EQ(maker->shown.size(), made + 8);
    for (const auto& [key, lt] : c.live) {
        const bool middle = key.col == 1 && key.row == 1;
        EXPECT_EQ(lt.image == before[key], middle) << key.col << ", " << key.row;
        EXPECT_FALSE(lt.dirty);
    }
    for (const auto& [x, y] : {std::pair{0u, 0u}, {128u, 200u}, {255u, 255u}})
        EXPECT_EQ(live_pixel(c, 1, 1, x, y), (std::array<std::uint8_t, 4>{10, 100, 200, 255}));
    c.drop_live_tiles();
    EXPECT_FALSE(o.add(c, std::span<const OverlayDab>(&dab, 1)));
}

}  // namespace stroke_overlay_test
