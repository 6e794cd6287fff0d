// Resampling checked against a brute-force reference: every output pixel as the direct double
// sum over its taps across and down of the premultiplied source, clamped, divided and rounded to
// the depth, over tile borders, odd sizes, up and down, with and without a clip, alpha and depths.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "common/pool.h"
#include "helpers.h"
#include "raster/resample.h"
#include "raster/sample_buffer.h"
#include "raster/tile_pool.h"
#include "support/temp_folder.h"

namespace resample_test {

using namespace rops_test;

namespace {

// Repeatable noise from 0 up to but not including 1. Each call advances the state, so adding or
// reordering calls changes the pictures that follow from a seed.
struct Rng {
    std::uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};

// Noise with hard edges, and with alpha: some pixels clear, some faint, some opaque.
TiledImage random_image(const std::shared_ptr<TilePool>& p, ColourMode mode, SampleDepth depth,
                        std::uint8_t extra, int x, int y, int w, int h, std::uint32_t seed) {
    TiledImage img(p, mode, depth, extra, 0.0f);
    FloatBuffer b =
        FloatBuffer::filled(std::size_t(w), std::size_t(h), img.samples_per_pixel(), 0.0f);
    Rng r{seed};
    const unsigned cc = colour_channels(mode);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float* v = b.pixel(std::size_t(i), std::size_t(j));
            // Cells of 7 x 5 pixels alternate between noise and flat colour whose channels are 0,
            // 1, 0 and so on. The jumps between cells make filters with negative lobes overshoot,
            // which exercises the clamping.
            const bool edge = (i / 7 + j / 5) % 2 == 0;
            for (unsigned c = 0; c < img.samples_per_pixel(); ++c)
                v[c] = edge ? r.next() : float(c % 2);
            // A single extra channel is treated as alpha and overwritten: about 15 percent clear,
            // 10 percent at 1/255, 35 percent opaque and the rest random. The faint pixels matter
            // because dividing by a small alpha magnifies errors.
            if (extra == 1) {
                const float k = r.next();
                v[cc] = k < 0.15f ? 0.0f : k < 0.25f ? 1.0f / 255 : k < 0.6f ? 1.0f : r.next();
            }
        }
    img.write_buffer(x, y, b);
    return img;
}

// The output rectangle to compare: low edges round down and high edges round up, so partly covered
// pixels are included. An edge at -37 scaled by 0.5 becomes -19, not -18.
Rect scaled_bounds(const TiledImage& src, double sx, double sy, const std::optional<Rect>& clip) {
    const Rect sb = stored_tiles_rect(src);
    Rect db{std::int32_t(std::floor(sb.x0 * sx)), std::int32_t(std::floor(sb.y0 * sy)),
            std::int32_t(std::ceil(sb.x1 * sx)), std::int32_t(std::ceil(sb.y1 * sy))};
    // The clip is rounded to the nearest pixel instead, with halves going away from zero. At scale
    // 0.5 the rows 205 to 299 become 102.5 and 149.5, so 103 to 150.
    if (clip)
        db = db.intersect(
            {std::int32_t(std::round(clip->x0 * sx)), std::int32_t(std::round(clip->y0 * sy)),
             std::int32_t(std::round(clip->x1 * sx)), std::int32_t(std::round(clip->y1 * sy))});
    return db;
}

// The output over `db` the slow way, rounded to the image's depth.
FloatBuffer reference(const TiledImage& src, double sx, double sy, ResampleFilter f,
                      const std::optional<Rect>& clip, const Rect& db) {
    const unsigned n = src.samples_per_pixel();
    const bool alpha = src.extra_channels() > 0, one_alpha = src.extra_channels() == 1;
    const bool flt = src.depth() == SampleDepth::f32 || src.depth() == SampleDepth::f16;
    // The margin of 64 is in output pixels and is then divided by the scale, so shrinking by half
    // reads 128 more source pixels on each side. This leaves room for the widest filter; the check
    // inside the loop confirms it.
    const Rect read{db.x0 - 64, db.y0 - 64, db.x1 + 64, db.y1 + 64};
    const Rect area{std::int32_t(std::floor(read.x0 / sx)), std::int32_t(std::floor(read.y0 / sy)),
                    std::int32_t(std::ceil(read.x1 / sx)), std::int32_t(std::ceil(read.y1 / sy))};
    FloatBuffer s = src.read_rect(area);
    // Premultiplying keeps the colour of clear pixels from bleeding into their neighbours. It is
    // done for exactly one extra channel; with two, the samples are summed as stored.
    if (one_alpha && n > 1) premultiply(s, n - 1);
    FloatBuffer out = FloatBuffer::filled(db.width(), db.height(), n, 0.0f);
    // Asks for the taps of a single output pixel, i to i + 1, which is why the loops below read
    // entries[0]. With a clip the taps are also held inside it, using its x range across and its y
    // range down.
    auto taps = [&](std::int32_t i, double scale, bool across) {
        return clip ? filter_weights(i, i + 1, scale, f, across ? clip->x0 : clip->y0,
                                     across ? clip->x1 : clip->y1)
                    : filter_weights(i, i + 1, scale, f);
    };
    std::vector<double> acc(n);
    for (std::int32_t y = db.y0; y < db.y1; ++y) {
        const TapList ty = taps(y, sy, false);
        for (std::int32_t x = db.x0; x < db.x1; ++x) {
            const TapList tx = taps(x, sx, true);
            std::fill(acc.begin(), acc.end(), 0.0);
            const auto& ey = ty.entries[0];
            const auto& ex = tx.entries[0];
            for (std::size_t j = 0; j < ey.weights.size(); ++j)
                for (std::size_t i = 0; i < ex.weights.size(); ++i) {
                    const std::int32_t px = tx.start + ex.offset + std::int32_t(i);
                    const std::int32_t py = ty.start + ey.offset + std::int32_t(j);
                    // Guards the pixel lookup that follows: a tap outside the area read would
                    // index past the buffer.
                    EXPECT_TRUE(px >= area.x0 && px < area.x1 && py >= area.y0 && py < area.y1);
                    const float* v = s.pixel(std::size_t(px - area.x0), std::size_t(py - area.y0));
                    const double w = double(ey.weights[j]) * double(ex.weights[i]);
                    for (unsigned c = 0; c < n; ++c) acc[c] += w * v[c];
                }
            float* o = out.pixel(std::size_t(x - db.x0), std::size_t(y - db.y0));
            for (unsigned c = 0; c < n; ++c) o[c] = float(acc[c]);
            // Integer depths cannot hold the overshoot of the filter, so it is cut before the
            // division; float depths keep it.
            if (!flt) {
                if (alpha) {
                    // Alpha has to be clamped first because it is the upper limit for the
                    // premultiplied colours. An alpha of 1.04 becomes 1, and a colour of 1.02 is
                    // then cut to 1.
                    o[n - 1] = std::clamp(o[n - 1], 0.0f, 1.0f);
                    for (unsigned c = 0; c + 1 < n; ++c) o[c] = std::clamp(o[c], 0.0f, o[n - 1]);
                } else {
                    for (unsigned c = 0; c < n; ++c) o[c] = std::clamp(o[c], 0.0f, 1.0f);
                }
            }
            if (alpha && n > 1) {
                // Whether a pixel is clear is decided on the rounded alpha, but the division uses
                // the unrounded one. An alpha that rounds to 0 at this depth gives colour 0 and
                // not a meaningless quotient.
                const float a = quantise(src.depth(), o[n - 1]) > 0 ? o[n - 1] : 0.0f;
                for (unsigned c = 0; c + 1 < n; ++c) o[c] = a > 0 ? o[c] / a : 0.0f;
            }
            // Rounding comes last, since the division needs the unrounded sums.
            for (unsigned c = 0; c < n; ++c) o[c] = quantise(src.depth(), o[c]);
        }
    }
    return out;
}

// One setup for the comparison. extra counts the channels beyond the colour ones, clip switches
// the fixed clip rectangle on, and name identifies the setup in failure messages.
struct Case {
    const char* name;
    ColourMode mode;
    SampleDepth depth;
    std::uint8_t extra;
    double sx, sy;
    ResampleFilter filter;
    bool clip;
};

TEST(Resample, MatchesTheDirectSumOverEveryTap) {
    using F = ResampleFilter;
    using D = SampleDepth;
    // Most setups scale the two axes differently, so that exchanging them would be noticed.
    const Case cases[] = {
        {"rgba u8 half", ColourMode::rgb, D::u8, 1, 0.5, 0.5, F::lanczos3, true},
        {"rgba u8 odd down", ColourMode::rgb, D::u8, 1, 0.37, 0.61, F::lanczos3, false},
        {"rgba u8 up", ColourMode::rgb, D::u8, 1, 2.3, 1.7, F::lanczos3, true},
        {"rgba u16 down, up", ColourMode::rgb, D::u16, 1, 0.45, 1.3, F::lanczos3, true},
        {"rgba f32 down", ColourMode::rgb, D::f32, 1, 0.7, 0.55, F::lanczos3, false},
        {"rgba f16 up", ColourMode::rgb, D::f16, 1, 1.25, 1.25, F::lanczos3, true},
        {"gray u8", ColourMode::gray, D::u8, 0, 0.33, 0.5, F::lanczos3, true},
        {"gray f32 up", ColourMode::gray, D::f32, 0, 1.9, 2.6, F::lanczos3, false},
        {"gray alpha u16", ColourMode::gray, D::u16, 1, 0.8, 0.4, F::lanczos3, true},
        {"rgb no alpha u8", ColourMode::rgb, D::u8, 0, 0.6, 0.6, F::lanczos3, false},
        {"cmyk alpha u8", ColourMode::cmyk, D::u8, 1, 0.52, 0.71, F::lanczos3, true},
        {"rgb two extras u8", ColourMode::rgb, D::u8, 2, 0.5, 0.75, F::lanczos3, true},
        {"rgba bicubic", ColourMode::rgb, D::u8, 1, 0.41, 1.6, F::bicubic, true},
        {"rgba bilinear", ColourMode::rgb, D::u16, 1, 0.5, 0.3, F::bilinear, false},
        {"rgba nearest", ColourMode::rgb, D::u8, 1, 1.5, 0.5, F::nearest, true},
        {"rgba scale 1", ColourMode::rgb, D::u8, 1, 1.0, 1.0, F::lanczos3, true},
    };
    auto p = pool();
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        // Across a tile corner, starting left of and above the origin, odd sizes.
        const TiledImage src =
            random_image(p, c.mode, c.depth, c.extra, -37, 201, 331, 103, seed++);
        // The clip lies inside the picture, which spans -37 to 294 across and 201 to 304 down.
        // Real pixels therefore exist just beyond it, and taps that strayed over the clip would
        // change the result.
        const std::optional<Rect> clip =
            c.clip ? std::optional<Rect>(Rect{-30, 205, 280, 299}) : std::nullopt;
        const Rect db = scaled_bounds(src, c.sx, c.sy, clip);
        auto r = resample_image(src, c.sx, c.sy, c.filter, clip);
        ASSERT_TRUE(r.ok()) << c.name;
        const FloatBuffer got = r->read_rect(db);
        const FloatBuffer want = reference(src, c.sx, c.sy, c.filter, clip, db);
        float worst = 0;
        std::size_t at_worst = 0;
        // Float depths keep colour divided by faint alpha unclamped: there the error is
        // relative, one step of the depth.
        const bool flt = c.depth == D::f32 || c.depth == D::f16;
        for (std::size_t i = 0; i < got.data.size(); ++i) {
            // For float depths the error is divided by the expected value once that exceeds 1: an
            // expected 40 may be off by 40/255. Smaller values and integer depths use the plain
            // difference.
            const float d = std::abs(got.data[i] - want.data[i]) /
                            (flt ? std::max(1.0f, std::abs(want.data[i])) : 1.0f);
            if (!(d <= worst)) worst = d, at_worst = i;
        }
        // Recovers the pixel from the flat sample index, so that the message can give image
        // coordinates and the channel.
        const std::size_t px = at_worst / got.channels;
        // One 8-bit step is allowed, as the two ways of summing can land on opposite sides of a
        // rounding boundary. The extra 1e-6 absorbs float error in the comparison itself.
        EXPECT_LE(worst, 1.0f / 255 + 1e-6f)
            << c.name << " at " << db.x0 + std::int32_t(px % got.width) << ","
            << db.y0 + std::int32_t(px / got.width) << " channel " << at_worst % got.channels
            << ": " << got.data[at_worst] << " vs " << want.data[at_worst];
        if (clip) {
            // Nothing outside the scaled clip.
            const FloatBuffer below = r->read_rect({db.x0, db.y1, db.x1, db.y1 + 3});
            for (float v : below.data) ASSERT_EQ(v, 0.0f) << c.name;
        }
    }
}

TEST(Resample, SameWithOneThreadOrMany) {
    auto p = pool();
    const TiledImage src = random_image(p, ColourMode::rgb, SampleDepth::u8, 1, 3, 5, 900, 700, 99);
    for (double s : {0.5, 0.3, 1.6}) {
        common::set_worker_count(1);
        // The clip ends at 903 and 705, exactly where the picture placed at 3, 5 with size 900 x
        // 700 ends.
        const TiledImage one =
            resample_image(src, s, s, ResampleFilter::lanczos3, Rect{0, 0, 903, 705}).value();
        common::set_worker_count(0);
        const TiledImage many =
            resample_image(src, s, s, ResampleFilter::lanczos3, Rect{0, 0, 903, 705}).value();
        // Equal samples are not enough: the same set of tiles must be stored too, so a tile kept
        // in one run and left out in the other fails here.
        EXPECT_EQ(one.tile_coords(), many.tile_coords()) << s;
        // Covers the largest result, 1445 x 1128 at scale 1.6.
        EXPECT_TRUE(same_over(one, many, {0, 0, 1500, 1200})) << s;
    }
}

// A picture resized in a pool whose budget holds a few tiles, its source and its result moving
// through the scratch file as they are made and read, comes out sample for sample as in a pool
// that keeps everything: up and down, at 8 and 16 bits, with a varying alpha.
TEST(Resample, SameUnderATightBudget) {
    const test_support::TempFolder dir("lumara-resample");
    struct Case {
        SampleDepth depth;
        double scale;
    };
    for (const Case c :
         {Case{SampleDepth::u8, 1.7}, Case{SampleDepth::u8, 0.45}, Case{SampleDepth::u16, 1.3}}) {
        // About 2.1 million bytes, while the source alone needs 3.96 million at 8 bits (1100 x 900
        // x 4) and twice that at 16, so the tiles cannot all stay in memory.
        constexpr std::uint64_t budget = 4 * 256 * 256 * 8;  // four 16-bit tiles
        auto tight = TilePool::create(budget, dir.path);
        const TiledImage small =
            random_image(tight, ColourMode::rgb, c.depth, 1, 0, 0, 1100, 900, 7);
        // Same seed and size as the other picture, so any difference in the results comes from the
        // pool.
        const TiledImage roomy =
            random_image(pool(), ColourMode::rgb, c.depth, 1, 0, 0, 1100, 900, 7);
        const Rect clip{0, 0, 1100, 900};
        const TiledImage a =
            resample_image(small, c.scale, c.scale, ResampleFilter::bicubic, clip).value();
        const TiledImage b =
            resample_image(roomy, c.scale, c.scale, ResampleFilter::bicubic, clip).value();
        // Proves that tiles really went to the scratch file. Without this the test could pass
        // while comparing two runs held in memory.
        EXPECT_GT(tight->tiles_written(), 0u) << c.scale;
        EXPECT_LE(tight->resident_bytes(), budget) << c.scale;
        EXPECT_EQ(a.tile_coords(), b.tile_coords()) << c.scale;
        // Reading the result brings spilled tiles back, so this checks the round trip as well as
        // the resampling. The area covers the largest output, 1870 x 1530 at scale 1.7.
        EXPECT_TRUE(same_over(a, b, {0, 0, 1900, 1550})) << c.scale;
        // Asked after the comparison, so that tiles lost while reading back are counted too.
        EXPECT_EQ(tight->lost_tiles(), 0u) << c.scale;
    }
}

}  // namespace
}  // namespace resample_test
