// The refill and the first looks of a frame: tiles rendered on the spot when the source has
// their pictures made, first looks shown at once over old tiles.
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"
#include "frame_fakes.h"

namespace refill_test {

using namespace canvas::view;
using namespace canvas::view::fakes;

namespace {

// Renders each tile from where it lies (its transform) and says it is ready only where the test
// says its pictures are made; counts the renders.
class PlaceSource final : public TileSource {
  public:
    std::function<bool(const TileRequest&)> made = [](const TileRequest&) { return true; };
    mutable std::atomic<int> renders{0};
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>& cancelled) const override {
        if (cancelled && cancelled()) return std::nullopt;
        ++renders;
        const std::size_t n = r.tile_side;
        const Affine& m = r.transform;
        const auto base = std::uint32_t(
            std::lround(std::abs(m.e) * 3 + std::abs(m.f) * 5 + std::abs(m.b) * 1000));
        std::vector<std::uint8_t> px(n * n * 4);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(base + i / 4);
        return TileBuffer{std::move(px), r.tile_side, r.tile_side};
    }
    bool ready(const TileRequest& r) const override { return made(r); }
};

// The bytes a fresh render of the tile under `key` gives.
std::vector<std::uint8_t> fresh_bytes(const TileSource& s, const TileKey& key) {
    TileRequest r{tile_matrix(key, 256), key, 1, 256, 0};
    return s.render_tile(r, [] { return false; })->bytes;
}

// Every visible tile of the last frame is drawn, current, with a fresh render's pixels, in the
// frame's own place.
void expect_whole_and_fresh(const TileCanvas& c, const CanvasFrame& f, const TileSource& s) {
    ASSERT_TRUE(c.last_frame_complete());
    const std::optional<TileRange> vis = c.visible_tile_range(c.frame_level());
    ASSERT_TRUE(vis);
    ASSERT_EQ(f.draws.size(), vis->count()) << "no fallback, no gap";
    for (const TileDraw& d : f.draws) {
        const auto* img = dynamic_cast<const BufferImage*>(d.image.get());
        ASSERT_TRUE(img);
        bool found = false;
        for (std::int32_t r = vis->row0; r <= vis->row1; ++r)
            for (std::int32_t col = vis->col0; col <= vis->col1; ++col) {
                if (!(c.tile_rect(c.frame_level(), col, r) == d.rect)) continue;
                const TileKey key{c.view.transform.rotation, c.frame_level(), col, r};
                EXPECT_EQ(c.cache.at(key).generation, c.content_generation);
                EXPECT_EQ(img->bytes, fresh_bytes(s, key)) << col << "," << r;
                found = true;
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace

// A switched-back tab (every tile forgotten), a turned view (no tile at the new rotation) and a
// new picture over stale tiles are shown whole by the first frame when the source has the
// pictures made: rendered on the spot, not left to a pool that has not run yet.
TEST(TileRefill, FirstFrameAfterASwitchATurnOrANewPictureIsWholeWhenTheSourceIsReady) {
    TileCanvas c = view_of(900, 600);
    auto src = std::make_shared<PlaceSource>();
    c.source = src;
    FakePool pool;
    pool.attach(c, 4);
    *c.bounds = CanvasBounds{0, 0, 900, 600};
    c.set_source({0, 0, 1200, 900}, src, 2, std::nullopt);
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    expect_whole_and_fresh(c, f, *src);

    c.drop_all_tiles();  // what a tab switch does
    f = c.prepare_frame(1, at_ms(1));
    expect_whole_and_fresh(c, f, *src);

    c.change_view(c.rotate_about_point(0.3, 450, 300), std::nullopt, std::nullopt);
    f = c.prepare_frame(1, at_ms(2));
    expect_whole_and_fresh(c, f, *src);

    // A dismissed preview: the tiles shown are stale; the first frame replaces them all.
    c.set_source({0, 0, 1200, 900}, src, 3, std::nullopt);
    f = c.prepare_frame(1, at_ms(3));
    expect_whole_and_fresh(c, f, *src);
}

namespace {

// A pool whose helpers each start on a thread of their own at once; requests are only queued.
struct ThreadPool {
    std::vector<std::function<void()>> requests;
    std::vector<std::thread> helpers;
    void attach(TileCanvas& c, std::size_t threads) {
        c.use_pool([this](std::function<void()> j) { requests.push_back(std::move(j)); }, threads,
                   [this](std::function<void()> j) { helpers.emplace_back(std::move(j)); });
    }
    void join() {
        for (std::thread& t : helpers) t.join();
        helpers.clear();
    }
    ~ThreadPool() { join(); }
};

// PlaceSource's pictures; the first render off the test's thread holds there until released,
// and the test's thread makes none until that helper holds a job.
class HeldSource final : public TileSource {
  public:
    PlaceSource full;
    std::thread::id frame_thread = std::this_thread::get_id();
    std::atomic<bool> holding{false};
    std::latch release{1};
    std::atomic<bool> released{false};
    void let_go() {
        if (!released.exchange(true)) release.count_down();
    }
    mutable std::atomic<bool> held_one{false};
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>& cancelled) const override {
        if (std::this_thread::get_id() != frame_thread) {
            if (!held_one.exchange(true)) {
                auto& self = const_cast<HeldSource&>(*this);
                self.holding.store(true);
                self.release.wait();
            }
        } else {
            // Bounded, so a frame that never asks for help fails rather than hangs.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!holding.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        return full.render_tile(r, cancelled);
    }
    bool ready(const TileRequest&) const override { return true; }
};

}  // namespace

// A helper pushed off its core holds its tile: the frame makes that tile itself and returns
// whole; the helper that finishes after the canvas is gone changes nothing and touches nothing
// of it.
TEST(TileRefill, TheFrameDoesNotWaitForAHeldHelperWhoseLateTileIsDropped) {
    auto src = std::make_shared<HeldSource>();
    ThreadPool pool;
    // A frame that waits for the helper would wait for ever: it is let go late, and fails.
    std::atomic<bool> frame_back{false}, let_go_late{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!frame_back.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!frame_back.load()) {
            let_go_late.store(true);
            src->let_go();
        }
    });
    {
        TileCanvas c = view_of(900, 600);
        c.source = src;
        pool.attach(c, 1);
        *c.bounds = CanvasBounds{0, 0, 900, 600};
        c.set_source({0, 0, 1200, 900}, src, 2, std::nullopt);
        const CanvasFrame f = c.prepare_frame(1, at_ms(0));
        frame_back.store(true);
        EXPECT_FALSE(let_go_late.load()) << "the frame waited for the held helper";
        EXPECT_TRUE(src->holding.load()) << "the helper took a job";
        EXPECT_EQ(src->full.renders.load(), int(f.draws.size())) << "all made on this thread";
        expect_whole_and_fresh(c, f, src->full);
        // The canvas is gone before the helper goes on.
    }
    watchdog.join();
    const int before = src->full.renders.load();
    src->let_go();
    pool.join();
    EXPECT_EQ(src->full.renders.load(), before + 1) << "the helper finished its render";
}

// With helpers that run at once, and with none, the frame's tiles are those one thread makes.
TEST(TileRefill, TilesMadeSideBySideAreThoseOneThreadMakes) {
    for (const std::size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        TileCanvas c = view_of(900, 600);
        auto src = std::make_shared<PlaceSource>();
        c.source = src;
        ThreadPool pool;
        if (threads > 0) pool.attach(c, threads);
        *c.bounds = CanvasBounds{0, 0, 900, 600};
        c.set_source({0, 0, 1200, 900}, src, 2, std::nullopt);
        CanvasFrame f = c.prepare_frame(1, at_ms(0));
        expect_whole_and_fresh(c, f, *src);
        c.change_view(c.rotate_about_point(0.3, 450, 300), std::nullopt, std::nullopt);
        f = c.prepare_frame(1, at_ms(1));
        expect_whole_and_fresh(c, f, *src);
        pool.join();
        EXPECT_EQ(pool.helpers.size(), 0u);
    }
}

// A source that has not made its pictures yet is left to the pool: the frame renders nothing
// itself, and where only some tiles are ready only those are drawn at once.
TEST(TileRefill, TilesTheSourceCannotMakeCheaplyAreLeftToThePool) {
    TileCanvas c = view_of(512, 256);
    auto src = std::make_shared<PlaceSource>();
    src->made = [](const TileRequest&) { return false; };
    c.source = src;
    FakePool pool;
    pool.attach(c, 4);
    *c.bounds = CanvasBounds{0, 0, 512, 256};
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    EXPECT_EQ(src->renders.load(), 0);
    EXPECT_TRUE(f.draws.empty());
    EXPECT_FALSE(c.last_frame_complete());
    EXPECT_FALSE(pool.jobs.empty());

    c.drop_all_tiles();
    pool.jobs.clear();
    src->made = [](const TileRequest& r) { return r.key.col == 1; };
    f = c.prepare_frame(1, at_ms(1));
    EXPECT_EQ(src->renders.load(), 1);
    ASSERT_EQ(f.draws.size(), 1u);
    EXPECT_EQ(f.draws[0].rect, (Box{256, 0, 512, 256}));
    EXPECT_FALSE(c.last_frame_complete());
    EXPECT_FALSE(c.pending.count(TileKey{0, 0, 1, 0})) << "no second render of the same tile";
    EXPECT_TRUE(c.pending.count(TileKey{0, 0, 0, 0}));
}

namespace {

// PlaceSource's pictures, with first looks of one grey a tile, and a count of them.
class LookingSource final : public TileSource {
  public:
    PlaceSource full;
    bool looks = true, all_provisional = false;
    mutable std::atomic<int> prepared{0}, first_looks{0};
    std::optional<TileBuffer> render_tile(const TileRequest& r,
                                          const std::function<bool()>& cancelled) const override {
        if (all_provisional) return grey(r);
        return full.render_tile(r, cancelled);
    }
    bool ready(const TileRequest&) const override { return all_provisional; }
    bool prepare_first_look() const override {
        ++prepared;
        return looks;
    }
    std::optional<TileBuffer> first_look(const TileRequest& r) const override {
        ++first_looks;
        return grey(r);
    }
    bool provisional() const override { return all_provisional; }
    static TileBuffer grey(const TileRequest& r) {
        return {std::vector<std::uint8_t>(std::size_t(r.tile_side) * r.tile_side * 4, 77),
                r.tile_side, r.tile_side};
    }
};

bool all_grey(const CanvasFrame& f) {
    for (const TileDraw& d : f.draws) {
        const auto* img = dynamic_cast<const BufferImage*>(d.image.get());
        if (!img || img->bytes.empty() || img->bytes.front() != 77) return false;
    }
    return !f.draws.empty();
}

}  // namespace

// A new picture over the old tiles shows its first looks in the very next frame: every visible
// tile drawn, of the new generation, yet the frame is not complete and each tile's own picture
// is asked for; once those come the frame is complete with them, as a fresh render gives them.
TEST(FirstLooks, ANewPictureShowsItsFirstLooksAtOnceAndItsOwnTilesReplaceThem) {
    TileCanvas c = view_of(900, 600);
    auto old = std::make_shared<PlaceSource>();
    FakePool pool;
    pool.attach(c, 4);
    *c.bounds = CanvasBounds{0, 0, 900, 600};
    c.set_source({0, 0, 1200, 900}, old, 2, std::nullopt);
    c.prepare_frame(1, at_ms(0));
    ASSERT_TRUE(c.last_frame_complete());

    auto src = std::make_shared<LookingSource>();
    c.set_source({0, 0, 1200, 900}, src, 3, std::nullopt);
    pool.jobs.clear();
    CanvasFrame f = c.prepare_frame(1, at_ms(1));
    const std::optional<TileRange> vis = c.visible_tile_range(c.frame_level());
    ASSERT_TRUE(vis);
    EXPECT_EQ(src->first_looks.load(), int(vis->count()));
    EXPECT_EQ(f.newest_generation, 3u) << "the change shows";
    EXPECT_EQ(f.draws.size(), vis->count()) << "no old tile under them";
    EXPECT_TRUE(all_grey(f));
    EXPECT_FALSE(c.last_frame_complete());
    EXPECT_EQ(c.pending.size(), c.pending_limit) << "their own pictures asked for";
    for (const auto& [key, req] : c.pending) EXPECT_TRUE(vis->contains(key.col, key.row));

    // Later frames draw no first look again while the tiles' own pictures are on their way.
    for (int i = 0; i < 8 && !c.last_frame_complete(); ++i) {
        pool.run_all();
        f = c.prepare_frame(1, at_ms(2 + i));
    }
    EXPECT_EQ(src->first_looks.load(), int(vis->count()));
    expect_whole_and_fresh(c, f, src->full);

    // A source without first looks leaves the old tiles drawn until its pictures come.
    auto plain = std::make_shared<LookingSource>();
    plain->looks = false;
    c.set_source({0, 0, 1200, 900}, plain, 4, std::nullopt);
    f = c.prepare_frame(1, at_ms(20));
    EXPECT_EQ(plain->first_looks.load(), 0);
    EXPECT_EQ(f.newest_generation, 3u);
}

// A change of a few tiles keeps the others current: only the changed ones get first looks.
// Without a pool every tile renders at once, and a first look would be work thrown away.
TEST(FirstLooks, OnlyTilesWithoutACurrentPictureGetOneAndNoneWithoutAPool) {
    TileCanvas c = view_of(1024, 512);
    FakePool pool;
    pool.attach(c, 4);
    *c.bounds = CanvasBounds{0, 0, 1024, 512};
    auto src = std::make_shared<LookingSource>();
    c.set_source({0, 0, 1024, 512}, src, 2, std::nullopt);
    c.prepare_frame(1, at_ms(0));
    pool.run_all();
    c.prepare_frame(1, at_ms(1));
    ASSERT_TRUE(c.last_frame_complete());
    const int before = src->first_looks.load();
    c.set_source({0, 0, 1024, 512}, src, 3, Box{10, 10, 20, 20});
    c.prepare_frame(1, at_ms(2));
    EXPECT_EQ(src->first_looks.load() - before, 1) << "tile (0, 0) alone";

    TileCanvas bare = view_of(512, 256);
    *bare.bounds = CanvasBounds{0, 0, 512, 256};
    auto other = std::make_shared<LookingSource>();
    bare.set_source({0, 0, 512, 256}, other, 2, std::nullopt);
    bare.prepare_frame(1, at_ms(0));
    bare.prepare_frame(1, at_ms(1));  // takes in what the first one rendered
    EXPECT_EQ(other->first_looks.load(), 0);
    EXPECT_EQ(other->prepared.load(), 0);
    EXPECT_TRUE(bare.last_frame_complete());
}

// A source whose every picture is a first look (a sheet's, before its preview is done) is drawn
// whole, asked for nothing more, and never makes a complete frame: the preview that replaces it
// does.
TEST(FirstLooks, AProvisionalSourceIsDrawnButNeverComplete) {
    TileCanvas c = view_of(512, 256);
    FakePool pool;
    pool.attach(c, 4);
    *c.bounds = CanvasBounds{0, 0, 512, 256};
    auto look = std::make_shared<LookingSource>();
    look->all_provisional = true;
    look->looks = false;
    c.set_source({0, 0, 512, 256}, look, 2, std::nullopt);
    CanvasFrame f = c.prepare_frame(1, at_ms(0));
    EXPECT_TRUE(all_grey(f));
    EXPECT_EQ(f.draws.size(), 2u);
    EXPECT_EQ(f.newest_generation, 2u);
    EXPECT_FALSE(c.last_frame_complete());
    for (int i = 0; i < 2; ++i) {
        pool.run_all();
        c.prepare_frame(1, at_ms(1 + i));
        EXPECT_FALSE(c.last_frame_complete());
    }
    EXPECT_FALSE(c.pending.count(TileKey{0, 0, 0, 0})) << "nothing asked again";

    auto preview = std::make_shared<PlaceSource>();
    c.set_source({0, 0, 512, 256}, preview, 3, std::nullopt);
    c.prepare_frame(1, at_ms(5));
    pool.run_all();
    f = c.prepare_frame(1, at_ms(6));
    expect_whole_and_fresh(c, f, *preview);
}

}  // namespace refill_test
