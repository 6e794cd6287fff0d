// Content-aware fill: the context rect, refusals, flat and soft cases, determinism across runs
// and thread counts, and the cancellable job.
#include <gtest/gtest.h>

#include <cmath>

#include "common/pool.h"
#include "corvel_app/ops_live/fill_surroundings.h"
#include "corvel_app_ops/photo.h"
#include "fixtures.h"
#include "raster/morphology.h"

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

// The mean of channel c over r, and the grain there: the spread of each pixel from the mean of
// its left and right neighbours, in 8-bit steps.
struct Look {
    std::array<double, 3> mean{};
    double grain = 0;
};
Look look_at(const raster::TiledImage& img, Rect r) {
    const raster::FloatBuffer b = img.read_rect({r.x0 - 1, r.y0, r.x1 + 1, r.y1});
    const std::size_t w = std::size_t(r.width()) + 2, P = 4;
    Look l;
    double sq = 0;
    std::size_t n = 0;
    for (std::size_t y = 0; y < std::size_t(r.height()); ++y)
        for (std::size_t x = 1; x + 1 < w; ++x) {
            const float* p = &b.data[(y * w + x) * P];
            for (unsigned c = 0; c < 3; ++c) {
                l.mean[c] += p[c] * 255.0;
                const double d = p[c] - 0.5 * (p[c - P] + p[c + P]);
                sq += d * d * 255.0 * 255.0;
            }
            ++n;
        }
    for (double& m : l.mean) m /= double(n);
    l.grain = std::sqrt(sq / double(3 * n));
    return l;
}

// A photo-like picture of our own: an evening sky from deep to pale blue with fine grain, a
// pale column standing in it, and a dark lattice tower beside it, whose hard edges are no grain.
raster::Document tower_doc() {
    auto d = make_doc(320, 240);
    std::uint32_t state = 12345;
    auto grain = [&state] {
        state = state * 1664525u + 1013904223u;
        return (float(state >> 8) / float(1u << 24) - 0.5f) * 0.03f;
    };
    live_test::add_painted_layer(d, [&](std::uint32_t x, std::uint32_t y) {
        const float t = float(y) / 240.0f, g = grain();
        std::array<float, 4> c{0.15f + 0.25f * t + g, 0.22f + 0.25f * t + g, 0.45f + 0.2f * t + g,
                               1};
        if (x >= 150 && x < 170 && y >= 40) c = {0.92f, 0.92f, 0.9f, 1};
        const bool leg = (x >= 186 && x < 189) || (x >= 206 && x < 209);
        const bool rung = x >= 186 && x < 209 && (y % 16) < 2;
        if (y >= 30 && (leg || rung)) c = {0.05f, 0.05f, 0.06f, 1};
        return c;
    });
    return d;
}

// The column of a photo (grown by 5 pixels) filled from the sky around it: it takes the sky's
// colour and no more grain than the sky has, though towers and lights stand in its surroundings.
TEST(FillFromSurroundings, AColumnGoesIntoTheSkyAroundIt) {
    struct Picture {
        const char* name;
        std::function<std::optional<raster::Document>()> open;
        Rect grown, column, left, right;
    } pictures[] = {
        // Debian's python3-skimage ships this night launch; the rocket from nose to pad.
        {"rocket.jpg",
         [] { return ops_test::open_photo(ops_test::rocket_photo); },
         {300, 120, 342, 410},
         {306, 140, 336, 320},
         {270, 140, 298, 320},
         {344, 140, 372, 320}},
        {"a tower beside a column",
         [] { return std::optional(tower_doc()); },
         {145, 35, 175, 240},
         {150, 60, 170, 200},
         {120, 60, 143, 200},
         {177, 60, 185, 200}},
    };
    for (const Picture& pic : pictures) {
        SCOPED_TRACE(pic.name);
        auto d = pic.open();
        if (!d) {
            std::printf("no %s to fill (Debian's python3-skimage)\n", pic.name);
            continue;
        }
        const std::uint32_t id = d->layers[0].id;
        const TiledImage cov = box_coverage(*d, pic.grown);
        ASSERT_TRUE(fill_from_surroundings(*d, id, &cov).ok());
        const TiledImage& img = *d->layers[0].content_image();
        const Look column = look_at(img, pic.column), left = look_at(img, pic.left),
                   right = look_at(img, pic.right);
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_NEAR(column.mean[c], 0.5 * (left.mean[c] + right.mean[c]), 3.0)
                << "channel " << c;
        const double sky_grain = 0.5 * (left.grain + right.grain);
        EXPECT_LE(column.grain, sky_grain * 1.25) << "no speckles";
        EXPECT_GE(column.grain, sky_grain * 0.4) << "not flat either";
    }
}

// A pale mast standing on the bottom edge of a grainy evening sky, with a lit rim one or two
// pixels wide down its sides and over its top, and three dark marks on it.
raster::Document mast_doc() {
    auto d = make_doc(200, 160);
    std::uint32_t state = 777;
    live_test::add_painted_layer(d, [&state](std::uint32_t x, std::uint32_t y) {
        state = state * 1664525u + 1013904223u;
        const float t = float(y) / 160.0f, g = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.03f;
        std::array<float, 4> c{0.15f + 0.25f * t + g, 0.22f + 0.25f * t + g, 0.45f + 0.2f * t + g,
                               1};
        if (x >= 88 && x < 112 && y >= 28) c = {0.6f, 0.55f, 0.45f, 1};
        if (x >= 90 && x < 110 && y >= 30) c = {0.92f, 0.92f, 0.9f, 1};
        if (x >= 98 && x < 102 && (y % 40) >= 20 && (y % 40) < 23) c = {0.2f, 0.1f, 0.1f, 1};
        return c;
    });
    return d;
}

// A selection of the mast's body as painting makes it: hard inside, a pixel of soft edge.
TiledImage painted_body(const raster::Document& d) {
    raster::FloatBuffer hard = raster::FloatBuffer::filled(200, 160, 1, 0.0f);
    for (std::size_t y = 34; y < 160; ++y)
        for (std::size_t x = 94; x < 106; ++x) hard.data[y * 200 + x] = 1;
    raster::FloatBuffer soft = hard;
    for (std::size_t y = 1; y + 1 < 160; ++y)
        for (std::size_t x = 1; x + 1 < 200; ++x) {
            const std::size_t i = y * 200 + x;
            soft.data[i] = (hard.data[i] + hard.data[i - 1] + hard.data[i + 1] +
                            hard.data[i - 200] + hard.data[i + 200]) /
                           5;
        }
    TiledImage c = TiledImage::new_selection(d.pool);
    c.write_buffer(0, 0, soft);
    return c;
}

// Wherever the selection is full, the fill takes the sky of the same rows around it, however
// the selection's edge runs: drawn as a box round the mast, or painted over it and grown so
// that its edge ends on the mast's lit rim (the rim's last pixels left outside), feathered, or
// with the dark marks left out as the painting skipped them.
TEST(FillFromSurroundings, FullySelectedPixelsTakeTheSkyThoughTheEdgeIsOnTheMast) {
    const Rect canvas{0, 0, 200, 160};
    auto grown = [&](const TiledImage& c, std::uint32_t by) {
        return *raster::expand_selection(c, by, canvas);
    };
    const raster::Document base = mast_doc();
    struct Case {
        const char* name;
        std::function<TiledImage()> coverage;
    } cases[] = {
        {"a box round it",
         [&] {
             return box_coverage(base, {84, 24, 116, 160});
         }},
        {"painted and grown by 5", [&] { return grown(painted_body(base), 5); }},
        {"feathered by 4 and grown by 5",
         [&] { return grown(*raster::feather_selection(painted_body(base), 4, canvas), 5); }},
        {"painted and grown by 5, the marks left out",
         [&] {
             TiledImage c = grown(painted_body(base), 5);
             for (std::int32_t y : {60, 100, 140})
                 c.write_buffer(98, y, raster::FloatBuffer::filled(4, 3, 1, 0.0f));
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raster::Document d = base.shallow_clone();
        const TiledImage cov = c.coverage();
        ASSERT_TRUE(fill_from_surroundings(d, d.layers[0].id, &cov).ok());
        const TiledImage& img = *d.layers[0].content_image();
        const Rect rows{84, 40, 116, 150};
        const raster::FloatBuffer px = img.read_rect(rows), sel = cov.read_rect(rows);
        std::array<double, 3> full{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < sel.data.size(); ++i)
            if (sel.data[i] >= 1.0f) {
                for (unsigned k = 0; k < 3; ++k) full[k] += px.data[i * 4 + k] * 255.0;
                ++n;
            }
        ASSERT_GT(n, 1000u);
        const Look left = look_at(img, {50, 40, 80, 150}),
                   right = look_at(img, {120, 40, 150, 150});
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_NEAR(full[k] / double(n), 0.5 * (left.mean[k] + right.mean[k]), 3.0)
                << "channel " << k;
        // What is not selected, the rim's last pixels and the marks among them, stays as it was.
        const raster::FloatBuffer was = base.layers[0].content_image()->read_rect(canvas),
                                  now = img.read_rect(canvas), all = cov.read_rect(canvas);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < all.data.size(); ++i)
            if (all.data[i] <= 0.01f)
                for (unsigned k = 0; k < 4; ++k)
                    changed += was.data[i * 4 + k] != now.data[i * 4 + k];
        EXPECT_EQ(changed, 0u);
    }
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
