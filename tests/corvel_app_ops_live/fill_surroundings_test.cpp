// Content-aware fill: the context rect, refusals, flat and soft cases, determinism across runs
// and thread counts, and the cancellable job.
#include <gtest/gtest.h>

#include <cmath>

#include "common/pool.h"
#include "corvel_app/ops_live/fill_surroundings.h"
#include "fixtures.h"

namespace {

using namespace corvel_app::ops;
using live_test::make_doc;
using raster::Rect;
using raster::TiledImage;

raster::Document textured_doc(std::uint32_t w, std::uint32_t h) {
    auto d = make_doc(w, h);
    live_test::add_painted_layer(d, [](std::uint32_t x, std::uint32_t y) {
        const float v = 0.5f + 0.3f * std::sin(x * 0.11f) * std::cos(y * 0.07f);
        return std::array<float, 4>{v, 1 - v, 0.4f, 1};
    });
    return d;
}

TiledImage box_coverage(const raster::Document& d, Rect r, float value = 1.0f) {
    TiledImage c = TiledImage::new_selection(d.pool);
    c.write_buffer(r.x0, r.y0, raster::FloatBuffer::filled(r.width(), r.height(), 1, value));
    return c;
}

TEST(FillFromSurroundings, ContextRects) {
    struct Case {
        std::uint32_t w, h;
        Rect area, context;
    };
    for (const Case& c : {Case{1000, 1000, {500, 500, 510, 510}, {492, 492, 518, 518}},
                          Case{2000, 800, {400, 300, 1600, 400}, {144, 44, 1856, 656}},
                          Case{300, 300, {0, 100, 20, 120}, {0, 92, 28, 128}}}) {
        auto d = make_doc(c.w, c.h);
        d.layers.push_back(raster::Layer::make(
            1, "l", raster::PixelContent{TiledImage::new_layer_image(d.pool, d.mode, d.depth)}));
        const TiledImage cov = box_coverage(d, c.area);
        const auto r = fill_from_surroundings(d, 1, &cov);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, c.context);
    }
}

TEST(FillFromSurroundings, Refusals) {
    auto d = textured_doc(64, 64);
    const std::uint32_t id = d.layers[0].id;
    const auto before = d.layers[0].content_image()->read_rect({0, 0, 64, 64});
    EXPECT_EQ(fill_from_surroundings(d, id, nullptr).error(), EditRefusal::select_area_first);
    const TiledImage outside = box_coverage(d, {100, 100, 120, 120});
    EXPECT_EQ(fill_from_surroundings(d, id, &outside).error(), EditRefusal::select_area_first);
    const TiledImage cov = box_coverage(d, {20, 20, 30, 30});
    d.layers[0].locks.pixels = true;
    EXPECT_EQ(fill_from_surroundings(d, id, &cov).error(), EditRefusal::layer_locked);
    d.layers[0].locks.pixels = false;
    EXPECT_EQ(fill_from_surroundings(d, 77, &cov).error(), EditRefusal::choose_layer_first);
    EXPECT_EQ(d.layers[0].content_image()->read_rect({0, 0, 64, 64}), before);

    // 40,000,001 pixels are too many; nothing is read for it.
    auto wide = make_doc(40'000'001, 1);
    wide.layers.push_back(raster::Layer::make(
        1, "l",
        raster::PixelContent{TiledImage::new_layer_image(wide.pool, wide.mode, wide.depth)}));
    TiledImage line = TiledImage::new_selection(wide.pool);
    line.write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
    line.write_buffer(40'000'000, 0, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
    EXPECT_EQ(fill_from_surroundings(wide, 1, &line).error(), EditRefusal::too_large);
}

TEST(FillFromSurroundings, FlatPictureGetsItsColourBack) {
    auto d = make_doc(120, 90);
    live_test::add_painted_layer(d, [](auto, auto) {
        return std::array<float, 4>{0.2f, 0.6f, 0.8f, 1};
    });
    const TiledImage cov = box_coverage(d, {40, 30, 70, 60});
    ASSERT_TRUE(fill_from_surroundings(d, d.layers[0].id, &cov).ok());
    const auto px = d.layers[0].content_image()->read_rect({55, 45, 56, 46});
    EXPECT_NEAR(px.data[0], 0.2f, 0.003f);
    EXPECT_NEAR(px.data[1], 0.6f, 0.003f);
    EXPECT_NEAR(px.data[2], 0.8f, 0.003f);
    EXPECT_FLOAT_EQ(px.data[3], 1.0f);
}

TEST(FillFromSurroundings, SoftCoverageAndDeterminism) {
    const auto base = textured_doc(200, 160);
    const std::uint32_t id = base.layers[0].id;
    TiledImage cov = TiledImage::new_selection(base.pool);
    raster::FloatBuffer soft = raster::FloatBuffer::filled(80, 60, 1, 0.0f);
    for (std::size_t y = 0; y < 60; ++y)
        for (std::size_t x = 0; x < 80; ++x)
            soft.data[y * 80 + x] = x < 10 ? 0.005f : x < 20 ? 0.5f : 1.0f;
    cov.write_buffer(60, 50, soft);
    const Rect all{0, 0, 200, 160};

    auto run = [&](std::size_t threads) {
        common::set_worker_count(threads);
        raster::Document d = base.shallow_clone();
        EXPECT_TRUE(fill_from_surroundings(d, id, &cov).ok());
        common::set_worker_count(0);
        return d.layers[0].content_image()->read_rect(all);
    };
    const auto once = run(0), again = run(0), single = run(1);
    EXPECT_EQ(once, again);
    EXPECT_EQ(once, single);

    const auto before = base.layers[0].content_image()->read_rect(all);
    auto at = [&](const raster::FloatBuffer& b, int x, int y, int c) {
        return b.data[(std::size_t(y) * 200 + x) * 4 + c];
    };
    // Coverage 0.005 counts as known and is left bit for bit; the fill changed the middle.
    for (int x = 60; x < 70; ++x) EXPECT_EQ(at(once, x, 80, 0), at(before, x, 80, 0));
    EXPECT_NE(at(once, 120, 80, 0), at(before, 120, 80, 0));
}

TEST(FillFromSurroundings, AllHolesLeavesThePixels) {
    auto d = textured_doc(40, 30);
    const auto before = d.layers[0].content_image()->read_rect({0, 0, 40, 30});
    const TiledImage cov = box_coverage(d, {0, 0, 40, 30});
    const auto r = fill_from_surroundings(d, d.layers[0].id, &cov);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (Rect{0, 0, 40, 30}));
    EXPECT_EQ(d.layers[0].content_image()->read_rect({0, 0, 40, 30}), before);
}

TEST(FillFromSurroundings, SmallestLevelIsTheMeanSmoothed) {
    // 6 x 4 with two known pixels: every hole settles between them, within their range.
    std::vector<float> s(24, 0.0f);
    std::vector<std::uint8_t> holes(24, 1);
    s[0] = 0.2f, holes[0] = 0;
    s[23] = 0.8f, holes[23] = 0;
    const auto r = inpaint_pyramid(s, holes, 6, 4, 1, 0);
    EXPECT_EQ(r[0], 0.2f);
    EXPECT_EQ(r[23], 0.8f);
    for (float v : r) {
        EXPECT_GE(v, 0.2f);
        EXPECT_LE(v, 0.8f);
    }
    EXPECT_LT(r[1], r[22]);
}

TEST(FillFromSurroundings, JobRunsOffTheCallersThreadAndCancels) {
    const auto base = textured_doc(300, 200);
    const std::uint32_t id = base.layers[0].id;
    const TiledImage cov = box_coverage(base, {100, 60, 200, 140});
    raster::Document direct = base.shallow_clone();
    const auto want = fill_from_surroundings(direct, id, &cov);
    ASSERT_TRUE(want.ok());

    FillJob job = FillJob::start(base.shallow_clone(), id, cov);
    auto got = job.wait();
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(got->ok());
    EXPECT_EQ((*got)->rect, *want);
    EXPECT_EQ((*got)->doc.layers[0].content_image()->read_rect({0, 0, 300, 200}),
              direct.layers[0].content_image()->read_rect({0, 0, 300, 200}));

    // Cancelled at once: no result, and the caller's document was never touched.
    auto big = textured_doc(1200, 1000);
    const TiledImage big_cov = box_coverage(big, {100, 100, 1100, 900});
    FillJob stopped = FillJob::start(big.shallow_clone(), big.layers[0].id, big_cov);
    stopped.cancel();
    EXPECT_FALSE(stopped.wait().has_value());
    // Refusals come back as results.
    FillJob refused = FillJob::start(base.shallow_clone(), id, std::nullopt);
    auto r = refused.wait();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->error(), EditRefusal::select_area_first);
}

}  // namespace
