// Frames and the tile cache on a fake source, a fake pool and a fake clock.
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"
#include "frame_fakes.h"

namespace frame_test {

using namespace canvas::view;
using namespace canvas::view::fakes;

TEST(CanvasFrame, LevelFollowsZoomTimesScaleFactor) {
    struct Case {
        double zoom, scale;
        std::int32_t level;
    };
    for (const Case& k : {Case{1, 1, 0}, Case{2, 1, 1}, Case{1.5, 1, 1}, Case{0.6, 1, 0},
                          Case{0.5, 1, -1}, Case{0.01, 1, -6}, Case{1, 2, 1}, Case{128, 2, 8},
                          Case{1e-300, 1, -20}, Case{NAN, 1, 0}}) {
        TileCanvas c = view_of(100, 100, {0, 0, k.zoom, 0});
        c.view.scale_factor = k.scale;
        EXPECT_EQ(c.frame_level(), k.level) << "zoom " << k.zoom << " scale " << k.scale;
    }
}

TEST(CanvasFrame, RequestsVisibleTilesThenRingThenCoarserLevel) {
    TileCanvas c = view_of(512, 256);
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 100);  // a limit high enough to request everything
    *c.bounds = CanvasBounds{0, 0, 512, 256};
    c.prepare_frame(1, at_ms(0));
    const std::vector<TileKey>& order = c.last_request_order();
    ASSERT_EQ(order.size(), 2u + 10u + 1u);
    // Equal distances from the middle keep row order; the view's right edge on a tile edge
    // does not take in column 2.
    EXPECT_EQ(order[0], (TileKey{0, 0, 0, 0}));
    EXPECT_EQ(order[1], (TileKey{0, 0, 1, 0}));
    std::vector<TileKey> ring(order.begin() + 2, order.begin() + 12);
    std::vector<TileKey> want;
    for (int r = -1; r <= 1; ++r)
        for (int col = -1; col <= 2; ++col)
            if (!(r == 0 && (col == 0 || col == 1))) want.push_back({0, 0, col, r});
    EXPECT_EQ(ring, want);
    EXPECT_EQ(order[12], (TileKey{0, -1, 0, 0}));
    EXPECT_EQ(pool.jobs.size(), 13u);
}

TEST(CanvasFrame, FallbacksShowOnlyWhileTheFrameIsIncomplete) {
    TileCanvas c = view_of(256, 256);
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 100);
    *c.bounds = CanvasBounds{0, 0, 256, 256};
    // A coarser tile (level -1) and one 7 levels away are cached; the frame's own is not.
    c.handle_tile_result(result_for({0, -1, 0, 0}, 0, 1));
    c.handle_tile_result(result_for({0, -7, 0, 0}, 0, 1));
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    EXPECT_FALSE(c.last_frame_complete());
    ASSERT_EQ(f.draws.size(), 1u) << "only the tile within 6 levels falls back";
    EXPECT_EQ(f.draws[0].rect, (Box{0, 0, 512, 512}));
    pool.run_all();
    f = c.prepare_frame(1, at_ms(1));
    EXPECT_TRUE(c.last_frame_complete());
    ASSERT_EQ(f.draws.size(), 1u) << "a complete frame draws its own tile alone";
    EXPECT_EQ(f.draws[0].rect, (Box{0, 0, 256, 256}));
}

TEST(CanvasFrame, AFallbackWhollyUnderTheFramesOwnTilesIsNotDrawn) {
    // 768 x 256 at 100 %: level-0 tiles 0 and 1 have pictures, tile 2 has none yet.
    struct Case {
        TileKey key;
        Box rect;
        bool drawn;
    };
    for (const Case& k : {
             Case{{0, -1, 0, 0}, {0, 0, 512, 512}, false},     // on tiles 0 and 1 only
             Case{{0, -1, 1, 0}, {512, 0, 1024, 512}, true},   // on tile 2
             Case{{0, 1, 1, 1}, {128, 128, 256, 256}, false},  // finer, inside tile 0
             Case{{0, 1, 4, 0}, {512, 0, 640, 128}, true},     // finer, inside tile 2
             Case{{0, 1, 3, 0}, {384, 0, 512, 128}, false},    // ends on tile 2's edge
             Case{{0, -2, 0, 0}, {0, 0, 1024, 1024}, true},    // on all three
         }) {
        TileCanvas c = view_of(768, 256);
        c.source = std::make_shared<FakeSource>();
        FakePool pool;
        pool.attach(c, 100);
        *c.bounds = CanvasBounds{0, 0, 768, 256};
        c.handle_tile_result(result_for({0, 0, 0, 0}, 0, 1));
        c.handle_tile_result(result_for({0, 0, 1, 0}, 0, 1));
        c.handle_tile_result(result_for(k.key, 0, 1));
        const CanvasFrame f = c.prepare_frame(1, at_ms(0));
        ASSERT_FALSE(c.last_frame_complete());
        const bool drawn = std::any_of(f.draws.begin(), f.draws.end(),
                                       [&](const TileDraw& d) { return d.rect == k.rect; });
        EXPECT_EQ(drawn, k.drawn) << "level " << k.key.level << " col " << k.key.col;
        EXPECT_EQ(f.draws.size(), 2u + (k.drawn ? 1u : 0u)) << "level " << k.key.level;
    }
}

// A stand-in that finer stand-ins drawn after it cover whole is not drawn either: a current one
// goes over stale ones, so only current finer ones hide a current one.
TEST(CanvasFrame, AStandInUnderFinerStandInsIsNotDrawn) {
    // At 100 % in a 512 x 256 view: level -1 tile 0 spans 0 .. 512 across, level -2 tile 0
    // spans 0 .. 1024, level -3 tile 0 spans 0 .. 2048.
    const TileKey half0{0, -1, 0, 0}, quarter{0, -2, 0, 0}, eighth{0, -3, 0, 0};
    struct Case {
        const char* what;
        std::vector<std::pair<TileKey, std::uint64_t>> cached;  // key, generation (1: current)
        std::vector<TileKey> drawn;                             // in paint order
    };
    const Case cases[] = {
        {"the next level covers the view", {{half0, 1}, {quarter, 1}}, {half0}},
        {"each covers the one below", {{half0, 1}, {quarter, 1}, {eighth, 1}}, {half0}},
        {"the next level is missing", {{quarter, 1}, {eighth, 1}}, {quarter}},
        {"a stale finer one under a current coarser one",
         {{half0, 0}, {quarter, 1}},
         {half0, quarter}},
        {"a stale coarser one under a current finer one", {{half0, 1}, {quarter, 0}}, {half0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TileCanvas c = view_of(512, 256);
        c.source = std::make_shared<FakeSource>();
        FakePool pool;
        pool.attach(c, 100);
        *c.bounds = CanvasBounds{0, 0, 512, 256};
        for (const auto& [key, generation] : k.cached)
            c.handle_tile_result(result_for(key, 0, generation));
        const CanvasFrame f = c.prepare_frame(1, at_ms(0));
        ASSERT_FALSE(c.last_frame_complete());
        std::vector<Box> want;
        for (const TileKey& key : k.drawn) want.push_back(c.tile_rect(key.level, key.col, key.row));
        std::vector<Box> got;
        for (const TileDraw& d : f.draws) got.push_back(d.rect);
        EXPECT_EQ(got, want);
    }
}

TEST(CanvasFrame, AnimationEndsExactlyOnItsTargetAndAsksNoMoreFrames) {
    TileCanvas c = view_of(800, 600);
    c.zoom_step(1, 400, 300, at_ms(1000));
    const ViewTransform target = c.view.animation.to;
    const Point anchored = c.view_to_picture_point(400, 300);
    for (std::uint64_t ms : {1000, 1040, 1100, 1159}) {
        const CanvasFrame f = c.prepare_frame(1, at_ms(ms));
        EXPECT_TRUE(f.wants_another_frame) << ms;
        const Point p = c.view_to_picture_point(400, 300);
        EXPECT_NEAR(p.x, anchored.x, 1e-9) << "the anchor holds its picture point at " << ms;
        EXPECT_NEAR(p.y, anchored.y, 1e-9) << ms;
    }
    const CanvasFrame f = c.prepare_frame(1, at_ms(1160));
    EXPECT_FALSE(f.wants_another_frame);
    EXPECT_EQ(c.view.transform, target);
    EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle);
}

TEST(CanvasFrame, RotationAnimatesAlongTheShortArc) {
    TileCanvas c = view_of(800, 600, {0, 0, 1, 3.0});
    c.change_view({0, 0, 1, -3.0}, at_ms(0), std::nullopt);
    double furthest = 0;
    for (std::uint64_t ms = 5; ms < 160; ms += 5) {
        c.prepare_frame(1, at_ms(ms));
        furthest = std::max(furthest, std::abs(c.view.transform.rotation));
        EXPECT_GE(std::abs(c.view.transform.rotation), 3.0 - 1e-12)
            << "never turns through 0, at " << ms;
    }
    EXPECT_NEAR(furthest, pi, 0.01);
    c.prepare_frame(1, at_ms(160));
    EXPECT_EQ(c.view.transform.rotation, -3.0);
}

TEST(CanvasFrame, ResizeKeepsTheMiddlePictureAndShiftsARunningAnimation) {
    TileCanvas c = view_of(800, 600);
    c.fit_to_view({0, 0, 4000, 3000}, 48, std::nullopt);
    const Point mid = c.view_to_picture_point(400, 300);
    c.zoom_step(1, 400, 300, at_ms(0));
    const ViewTransform to = c.view.animation.to;
    *c.bounds = CanvasBounds{0, 0, 1000, 700};
    c.prepare_frame(1, at_ms(0));
    EXPECT_EQ(c.view.animation.to.pan_x, to.pan_x + 100);
    EXPECT_EQ(c.view.animation.to.pan_y, to.pan_y + 50);
    c.prepare_frame(1, at_ms(500));
    const Point now = c.view_to_picture_point(500, 350);
    EXPECT_NEAR(now.x, mid.x, 1e-9);
    EXPECT_NEAR(now.y, mid.y, 1e-9);
}

TEST(CanvasFirstFit, FitsLargePicturesAndNeverEnlargesSmallOnes) {
    struct Case {
        double w, h, zoom;
    };
    for (const Case& k :
         {Case{20000, 10000, (1000 - 112) / 20000.0}, Case{200, 100, 1}, Case{888, 100, 1}}) {
        TileCanvas c;
        c.fit_first(1000, 800, 1, k.w, k.h);
        EXPECT_DOUBLE_EQ(c.view.transform.zoom, k.zoom) << k.w;
        const Point m = c.picture_to_view_point(k.w / 2, k.h / 2);
        EXPECT_NEAR(m.x, 500, 1e-9) << k.w;
        EXPECT_NEAR(m.y, 400, 1e-9) << k.w;
        EXPECT_EQ(c.view.animation.kind, ViewAnimationKind::idle);
    }
}

TEST(TileCache, SetSourceKeepsTilesThatMissTheChangeEdgeTouchingOnesToo) {
    TileCanvas c;
    const TileKey inside{0, 0, 0, 0}, touching{0, 0, 1, 0}, far{0, 0, 5, 5}, stale{0, 0, 2, 0};
    c.handle_tile_result(result_for(inside, 0, 1));
    c.handle_tile_result(result_for(touching, 0, 1));
    c.handle_tile_result(result_for(far, 0, 1));
    c.content_generation = 1;
    c.cache[stale].generation = 0;  // already stale: stays stale
    // Picture x 100..256 meets tile (0, 0) and only touches tile (1, 0) at x = 256.
    c.set_source({0, 0, 4000, 3000}, nullptr, 2, Box{100, 10, 256, 20});
    EXPECT_EQ(c.cache[inside].generation, 1u);
    EXPECT_EQ(c.cache[touching].generation, 2u);
    EXPECT_EQ(c.cache[far].generation, 2u);
    EXPECT_EQ(c.cache[stale].generation, 0u);
    EXPECT_EQ(c.picture_area, (Box{-4096, -4096, 8096, 7096}));
    c.set_source({0, 0, 4000, 3000}, nullptr, 3, std::nullopt);
    for (const auto& [key, tile] : c.cache) EXPECT_LT(tile.generation, 3u) << "all go stale";
}

// A request the new picture makes stale is cancelled at once, so that its render stops before
// the next frame; one whose tile misses the change keeps going under the new generation.
TEST(TileCache, SetSourceCancelsTheRequestsItMakesStaleAtOnce) {
    TileCanvas c;
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 4);
    const TileKey inside{0, 0, 0, 0}, far{0, 0, 5, 5};
    c.issue_requests({inside, far});
    ASSERT_EQ(c.pending.size(), 2u);
    const auto inside_flag = c.pending[inside].cancel, far_flag = c.pending[far].cancel;
    c.set_source({0, 0, 4000, 3000}, c.source, 2, Box{100, 10, 200, 20});
    EXPECT_TRUE(inside_flag->load());
    EXPECT_FALSE(c.pending.count(inside));
    EXPECT_FALSE(far_flag->load());
    ASSERT_TRUE(c.pending.count(far));
    EXPECT_EQ(c.pending[far].generation, 2u);
    c.set_source({0, 0, 4000, 3000}, c.source, 3, std::nullopt);
    EXPECT_TRUE(far_flag->load());
    EXPECT_TRUE(c.pending.empty());
    pool.run_all();
    c.take_results();
    EXPECT_TRUE(c.cache.empty()) << "a cancelled job renders nothing";
}

TEST(TileCache, PendingLimitStopsIssuingAtTheFirstKeyThatNeedsARequest) {
    TileCanvas c;
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 1);  // two in flight
    ASSERT_EQ(c.pending_limit, 2u);
    const TileKey cached{0, 0, 9, 9};
    c.handle_tile_result(result_for(cached, 0, 1));
    const std::uint64_t used = c.cache[cached].last_use;
    c.issue_requests({{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, cached});
    EXPECT_EQ(c.pending.size(), 2u);
    EXPECT_EQ(pool.jobs.size(), 2u);
    EXPECT_EQ(c.cache[cached].last_use, used) << "keys after the stop are not looked at";
    EXPECT_FALSE(c.pending.count({0, 0, 2, 0}));
}

TEST(TileCache, TilesOnScreenTakeTheTurnsAheadOfThoseOffScreen) {
    // keys[0..2) are on screen; the others are the ring or the coarser level. Each case once
    // with a post a request and once with the requests of a call handed to the pool together,
    // in one call: the same requests in the same lanes.
    const std::vector<TileKey> keys{{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, -1, 0, 0}};
    struct Case {
        const char* what;
        std::vector<TileKey> pending_before;  // issued off screen before the frame
        std::size_t shown_posts, behind_posts;
        std::vector<TileKey> pending_after;
    };
    for (const Case& k : {
             Case{"room for both on screen, none for the ring", {}, 2, 0, {keys[0], keys[1]}},
             Case{"an off-screen request gives way", {keys[3]}, 2, 0, {keys[0], keys[1]}},
             Case{"two off-screen requests give way", {keys[2], keys[3]}, 2, 0, {keys[0], keys[1]}},
         }) {
        for (bool together : {false, true}) {
            SCOPED_TRACE(together ? "together" : "one by one");
            TileCanvas c;
            c.source = std::make_shared<FakeSource>();
            std::vector<std::function<void()>> shown, behind;
            int calls = 0;
            c.use_pool([&](std::function<void()> j) { shown.push_back(std::move(j)); }, 1, nullptr,
                       [&](std::function<void()> j) { behind.push_back(std::move(j)); });
            if (together)
                c.post_requests_together([&](std::vector<std::function<void()>> on_screen,
                                             std::vector<std::function<void()>> off_screen) {
                    ++calls;
                    for (auto& j : on_screen) shown.push_back(std::move(j));
                    for (auto& j : off_screen) behind.push_back(std::move(j));
                });
            ASSERT_EQ(c.pending_limit, 2u);
            c.issue_requests(k.pending_before, 0);
            ASSERT_EQ(behind.size(), k.pending_before.size()) << k.what;
            std::vector<std::shared_ptr<std::atomic<bool>>> before;
            for (const TileKey& p : k.pending_before) before.push_back(c.pending[p].cancel);
            c.issue_requests(keys, 2);
            if (together) {
                EXPECT_EQ(calls, k.pending_before.empty() ? 1 : 2) << k.what;
            }
            EXPECT_EQ(shown.size(), k.shown_posts) << k.what;
            EXPECT_EQ(behind.size(), k.pending_before.size() + k.behind_posts) << k.what;
            for (const TileKey& p : k.pending_after) EXPECT_TRUE(c.pending.count(p)) << k.what;
            EXPECT_EQ(c.pending.size(), k.pending_after.size()) << k.what;
            for (const auto& cancel : before) EXPECT_TRUE(cancel->load()) << k.what;
            // The jobs handed over render their tiles.
            for (auto& j : shown) j();
            EXPECT_EQ(c.take_results(), !shown.empty()) << k.what;
            for (const TileKey& p : k.pending_after) EXPECT_TRUE(c.cache.count(p)) << k.what;
        }
    }
    // With room, the ring goes behind; without a lane for it, it goes with the others.
    for (bool lane : {true, false}) {
        TileCanvas c;
        c.source = std::make_shared<FakeSource>();
        std::vector<std::function<void()>> shown, behind;
        auto post_behind = [&](std::function<void()> j) { behind.push_back(std::move(j)); };
        c.use_pool([&](std::function<void()> j) { shown.push_back(std::move(j)); }, 4, nullptr,
                   lane ? std::function<void(std::function<void()>)>(post_behind) : nullptr);
        c.issue_requests(keys, 2);
        EXPECT_EQ(shown.size(), lane ? 2u : 4u);
        EXPECT_EQ(behind.size(), lane ? 2u : 0u);
    }
}

TEST(TileCache, ANewerRequestSurvivesAnOlderResult) {
    TileCanvas c;
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 4);
    const TileKey k{0, 0, 0, 0};
    c.issue_requests({k});
    const std::uint64_t first = c.pending[k].number;
    c.cancel_unwanted_requests({});
    c.issue_requests({k});
    const std::uint64_t second = c.pending[k].number;
    ASSERT_NE(first, second);
    c.handle_tile_result(result_for(k, first, 1));
    ASSERT_TRUE(c.pending.count(k));
    EXPECT_EQ(c.pending[k].number, second);
    // The cancelled job renders nothing.
    FakeSource& src = const_cast<FakeSource&>(static_cast<const FakeSource&>(*c.source));
    pool.run_all();
    EXPECT_EQ(src.renders, 1);
}

TEST(TileCache, OlderResultsAreDroppedAndEqualOnesReplace) {
    TileCanvas c;
    const TileKey k{0, 0, 0, 0};
    c.handle_tile_result(result_for(k, 0, 5));
    const SharedTileImage five = c.cache[k].image;
    c.handle_tile_result(result_for(k, 0, 4));
    EXPECT_EQ(c.cache[k].image, five);
    c.handle_tile_result(result_for(k, 0, 5));
    EXPECT_NE(c.cache[k].image, five);
    EXPECT_EQ(c.cache_bytes, 262'144u);
}

TEST(TileCache, EvictsTheLeastRecentlyUsedTileAtTheBudget) {
    TileCanvas c;
    ASSERT_EQ(c.cache_budget, 512ull << 20);
    const std::uint64_t full = 2048;  // tiles of 256 x 256 x 4 bytes in 512 MiB
    for (std::uint64_t i = 0; i < full; ++i)
        c.handle_tile_result(result_for({0, 0, std::int32_t(i), 0}, 0, 1));
    EXPECT_EQ(c.cache.size(), full);
    c.lookup_tile({0, 0, 0, 0});  // the oldest becomes the newest
    c.handle_tile_result(result_for({0, 0, -1, 0}, 0, 1));
    EXPECT_EQ(c.cache.size(), full);
    EXPECT_TRUE(c.cache.count({0, 0, 0, 0}));
    EXPECT_FALSE(c.cache.count({0, 0, 1, 0})) << "the least recently used went";
    EXPECT_EQ(c.cache_bytes, full * 262'144);
    // One tile above the budget empties the cache and stays.
    c.handle_tile_result(result_for({0, 0, -2, 0}, 0, 1, c.cache_budget + 1));
    EXPECT_EQ(c.cache.size(), 1u);
}

TEST(LiveTiles, AtMost64AndNoneForAStrokeOverMoreThan64) {
    TileCanvas c = view_of(4000, 4000);
    int renders = 0;
    const LiveTileRenderer renderer = [&](const TileRequest& r) -> std::optional<TileBuffer> {
        ++renders;
        return TileBuffer{std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, 9),
                          r.tile_side, r.tile_side};
    };
    EXPECT_FALSE(c.refresh_live_tiles({0, 0, 256 * 9, 256 * 8}, renderer));  // 72 tiles
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(c.live.empty());
    EXPECT_TRUE(c.refresh_live_tiles({0, 0, 256 * 8, 256 * 8}, renderer));  // 64 tiles
    EXPECT_EQ(c.live.size(), 64u);
    c.seal_live_tiles(5);
    // With 64 held a new key is skipped; an existing one is updated and unsealed.
    EXPECT_FALSE(c.refresh_live_tiles({0, 256 * 8, 256 * 2, 256 * 8 + 10}, renderer))
        << "the new keys got no live tile";
    EXPECT_EQ(c.live.size(), 64u);
    EXPECT_TRUE(c.refresh_live_tiles({0, 0, 10, 10}, renderer));
    EXPECT_FALSE(c.live.at({0, 0, 0, 0}).seal);
    EXPECT_TRUE(c.live.at({0, 0, 1, 0}).seal);
    // A sealed tile gives way once the cache holds its key at its seal.
    *c.bounds = CanvasBounds{0, 0, 4000, 4000};
    c.handle_tile_result(result_for({0, 0, 1, 0}, 0, 5));
    c.prepare_frame(1, at_ms(0));
    EXPECT_FALSE(c.live.count({0, 0, 1, 0}));
    EXPECT_TRUE(c.live.count({0, 0, 0, 0})) << "an unsealed tile stays while its stroke goes on";
}

TEST(TileResults, OneNotificationPerBurst) {
    TileResultQueue q;
    int calls = 0;
    q.set_notifier([&] { ++calls; });
    for (int i = 0; i < 5; ++i) q.push({});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q.take_all().size(), 5u);
    q.push({});
    EXPECT_EQ(calls, 2);
}

TEST(TileResults, OnlyTilesTheScreenDrawsAskForAPaintAndTheRingFillsBehind) {
    // 512 x 256 at 100 %: two visible tiles, a ring of ten and one coarser tile, two requests in
    // flight at a time.
    TileCanvas c = view_of(512, 256);
    auto source = std::make_shared<FakeSource>();
    c.source = source;
    FakePool pool;
    pool.attach(c, 1);
    *c.bounds = CanvasBounds{0, 0, 512, 256};
    c.prepare_frame(1, at_ms(0));
    pool.run_all();
    EXPECT_TRUE(c.take_results_shown()) << "the visible tiles the frame waits for";
    c.prepare_frame(1, at_ms(1));
    ASSERT_TRUE(c.last_frame_complete());
    // The ring comes back two tiles at a time with no frame in between; each burst sends the
    // next requests itself.
    int bursts = 0;
    for (; !pool.jobs.empty() && bursts < 20; ++bursts) {
        pool.run_all();
        EXPECT_FALSE(c.take_results_shown()) << "burst " << bursts << " is not on screen";
    }
    EXPECT_EQ(bursts, 6) << "11 tiles, two a burst";
    EXPECT_EQ(c.cache.size(), 13u);
    EXPECT_TRUE(c.pending.empty());
    EXPECT_FALSE(c.take_results_shown()) << "nothing came";
    // A new picture: its visible tiles are on screen again.
    c.set_source({0, 0, 4000, 3000}, source, 2, std::nullopt);
    c.prepare_frame(1, at_ms(2));
    pool.run_all();
    EXPECT_TRUE(c.take_results_shown());
}

TEST(CanvasFrame, TilesOfTheFramesLevelWaitingForTheirNewPictureCoverTheView) {
    // The picture before a change stands until its tiles' new pictures come; the coarser tile
    // cached would lie wholly under them.
    TileCanvas c = view_of(256, 256);
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 100);
    *c.bounds = CanvasBounds{0, 0, 256, 256};
    c.handle_tile_result(result_for({0, 0, 0, 0}, 0, 1));
    c.handle_tile_result(result_for({0, -1, 0, 0}, 0, 1));
    c.set_source({0, 0, 256, 256}, c.source, 2, std::nullopt);
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    EXPECT_FALSE(c.last_frame_complete());
    ASSERT_EQ(f.draws.size(), 1u) << "the frame's own tile, of the picture before, alone";
    EXPECT_EQ(f.draws[0].rect, (Box{0, 0, 256, 256}));
    EXPECT_EQ(f.newest_generation, 1u);
}

TEST(TileImages, ShortOrOversizedBuffersBecomeTransparentStandIns) {
    struct Case {
        std::size_t bytes;
        std::uint32_t w, h, want_w, want_h;
    };
    for (const Case& k : {Case{16, 2, 2, 2, 2}, Case{3, 2, 2, 2, 2}, Case{0, 0, 0, 0, 0},
                          Case{0, 100'000, 100'000, 1, 1}}) {
        const SharedTileImage img =
            rgba8_to_image_buffer(std::vector<std::uint8_t>(k.bytes, 5), k.w, k.h);
        EXPECT_EQ(img->width(), k.want_w);
        EXPECT_EQ(img->height(), k.want_h);
        const auto& b = static_cast<const BufferImage&>(*img).bytes;
        EXPECT_GE(b.size(), std::size_t(k.want_w) * k.want_h * 4);
        if (k.bytes < std::size_t(k.w) * k.h * 4) {
            EXPECT_EQ(b[0], 0) << "a stand-in is transparent";
        }
    }
    EXPECT_NE(rgba8_to_image_buffer({}, 1, 1)->id(), rgba8_to_image_buffer({}, 1, 1)->id());
}

TEST(LiveTiles, SideBySideOnAPoolEachTileGetsItsOwnPixelsOnce) {
    // A pool of real threads, one whose helpers never run, and one whose helpers run only after
    // the call returned: the same tiles, each rendered once, and late helpers touch nothing.
    enum class Kind { threads, never, late };
    for (Kind kind : {Kind::threads, Kind::never, Kind::late}) {
        TileCanvas c = view_of(4000, 4000);
        std::vector<std::thread> threads;
        FakePool held;
        if (kind == Kind::threads)
            c.use_pool([&](std::function<void()> j) { threads.emplace_back(std::move(j)); }, 6);
        else
            held.attach(c, 6);
        std::atomic<int> renders{0};
        const LiveTileRenderer renderer = [&](const TileRequest& r) -> std::optional<TileBuffer> {
            ++renders;
            const auto v = std::uint8_t(r.key.col * 16 + r.key.row);
            return TileBuffer{
                std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, v),
                r.tile_side, r.tile_side};
        };
        c.refresh_live_tiles({0, 0, 256 * 8, 256 * 8}, renderer);
        for (auto& t : threads) t.join();
        if (kind == Kind::late) held.run_all();
        EXPECT_EQ(renders.load(), 64);
        ASSERT_EQ(c.live.size(), 64u);
        for (const auto& [key, lt] : c.live) {
            ASSERT_EQ(lt.pixels.size(), 256u * 256 * 4);
            EXPECT_EQ(lt.pixels[0], std::uint8_t(key.col * 16 + key.row));
            EXPECT_EQ(lt.pixels.back(), std::uint8_t(key.col * 16 + key.row));
        }
    }
}

// What a frame tells of the changes it shows: the input-to-screen record closes an event on the
// first frame that draws a tile newer than the picture the event met, or a live tile refreshed
// after it.
TEST(CanvasFrame, TellsTheNewestGenerationAndLiveEpochItDraws) {
    TileCanvas c = view_of(256, 256);
    c.source = std::make_shared<FakeSource>();
    FakePool pool;
    pool.attach(c, 100);
    *c.bounds = CanvasBounds{0, 0, 256, 256};
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    EXPECT_EQ(f.newest_generation, 0u) << "nothing drawn yet";
    EXPECT_EQ(f.live_epoch, 0u);
    pool.run_all();
    f = c.prepare_frame(1, at_ms(1));
    EXPECT_EQ(f.newest_generation, 1u);
    // A new picture: the stale tile is drawn under generation 1 until its replacement comes.
    c.set_source({0, 0, 256, 256}, c.source, 2, std::nullopt);
    f = c.prepare_frame(1, at_ms(2));
    EXPECT_EQ(f.newest_generation, 1u) << "the stale tile does not show the change";
    pool.run_all();
    f = c.prepare_frame(1, at_ms(3));
    EXPECT_EQ(f.newest_generation, 2u);
    // A stroke's live tiles: each refresh that renders one raises the epoch the frame tells.
    const LiveTileRenderer renderer = [](const TileRequest& r) -> std::optional<TileBuffer> {
        return TileBuffer{std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, 9),
                          r.tile_side, r.tile_side};
    };
    c.refresh_live_tiles({0, 0, 10, 10}, renderer);
    f = c.prepare_frame(1, at_ms(4));
    EXPECT_EQ(f.live_epoch, 1u);
    c.refresh_live_tiles({20, 20, 30, 30}, renderer);
    c.refresh_live_tiles({}, renderer);  // an empty change renders nothing
    f = c.prepare_frame(1, at_ms(5));
    EXPECT_EQ(f.live_epoch, 2u);
    c.drop_live_tiles();
    f = c.prepare_frame(1, at_ms(6));
    EXPECT_EQ(f.live_epoch, 0u) << "no live tile drawn";
}

}  // namespace frame_test
