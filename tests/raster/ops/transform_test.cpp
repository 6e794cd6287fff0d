// Turns, mirrors, warps, the perspective solve, crops, resampling and document resize.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stop_token>

#include "common/pool.h"
#include "helpers.h"
#include "raster/resample.h"
#include "raster/transform.h"
#include "warp_reference.h"

namespace transform_test {

using namespace rops_test;

namespace {

// An RGBA u8 image of w x h with distinct values per pixel, at (ox, oy).
TiledImage pattern(const std::shared_ptr<TilePool>& p, int w, int h, int ox = 0, int oy = 0,
                   bool opaque = false) {
    // The image is 8-bit, so every sample is built as k/255 to land on a step the depth can store;
    // reading it back then gives the values written, and later exact comparisons do not depend on
    // rounding.
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(std::size_t(w), std::size_t(h), 4, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* v = b.pixel(std::size_t(x), std::size_t(y));
            v[0] = float((x * 7 + y * 3) % 256) / 255;
            v[1] = float((x * 13 + y * 29) % 256) / 255;
            v[2] = float((x + y) % 2);
            // Without `opaque`, alpha runs from 128/255 to 255/255, so no pixel of the picture is
            // fully transparent and a pixel that goes missing shows up in the alpha too.
            v[3] = opaque ? 1.0f : float(128 + (x * y) % 128) / 255;
        }
    img.write_buffer(ox, oy, b);
    return img;
}

TEST(Turn, KnownPixelsAndIdentities) {
    auto p = pool();
    const int W = 300, H = 200;
    TiledImage img = pattern(p, W, H);
    TiledImage cw = turn_image(img, TurnKind::cw, W, H);
    // Rects are left, top, right, bottom with the last two exclusive. A clockwise turn takes the
    // top-left pixel to the top-right corner of the 200 wide result, which is x = 199, y = 0.
    EXPECT_EQ(cw.read_rect({H - 1, 0, H, 1}), img.read_rect({0, 0, 1, 1}));
    TiledImage ccw = turn_image(img, TurnKind::ccw, W, H);
    // Counter-clockwise, the same pixel goes to the bottom-left corner of the 300 high result: x =
    // 0, y = 299.
    EXPECT_EQ(ccw.read_rect({0, W - 1, 1, W}), img.read_rect({0, 0, 1, 1}));
    // Four clockwise turns, each with the previous result's size; mirrors twice.
    TiledImage t = img;
    // The turn places pixels relative to the canvas size it is given, so w and h must describe the
    // image about to be turned. After one turn the 300 x 200 picture is 200 x 300; without the
    // swap, the second turn would put it at the wrong offset.
    int w = W, h = H;
    for (int i = 0; i < 4; ++i) {
        t = turn_image(t, TurnKind::cw, w, h);
        std::swap(w, h);
    }
    EXPECT_TRUE(same_over(t, img, {0, 0, W, H}));
    for (TurnKind k : {TurnKind::mirror_x, TurnKind::mirror_y, TurnKind::half}) {
        TiledImage twice = turn_image(turn_image(img, k, W, H), k, W, H);
        // The compared area reaches 10 pixels past the canvas on each side, so pixels that a
        // mirror leaves outside it are noticed as well. The streamed number tells which kind of
        // turn failed.
        EXPECT_TRUE(same_over(twice, img, {-10, -10, W + 10, H + 10})) << int(k);
    }
    // An image that stores no tiles must come out with none: a turn may not create tiles for empty
    // space.
    EXPECT_EQ(turn_image(TiledImage::new_mask(p), TurnKind::cw, W, H).tile_count(), 0u);
}

TEST(Turn, SameWithOneThreadOrMany) {
    auto p = pool();
    // The picture starts at (13, 7) and ends at (533, 307), inside the 540 x 310 canvas but not
    // aligned with it, so the turn has to move pixels across tile borders rather than whole tiles.
    TiledImage img = pattern(p, 520, 300, 13, 7);
    common::set_worker_count(1);
    TiledImage one = turn_image(img, TurnKind::ccw, 540, 310);
    // The worker count is shared state outside the test, so it is set again before the second
    // turn; left at 1, both turns would run alike and the comparison would prove nothing.
    common::set_worker_count(0);
    TiledImage many = turn_image(img, TurnKind::ccw, 540, 310);
    EXPECT_TRUE(same_over(one, many, {-20, -20, 600, 600}));
}

TEST(Warp, IdentityIsExactForNearestAndBilinear) {
    auto p = pool();
    TiledImage img = pattern(p, 70, 50, 3, 4);
    const Matrix3 id{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (ResampleFilter f : {ResampleFilter::nearest, ResampleFilter::bilinear}) {
        // The picture covers x 3 to 73 and y 4 to 54, so the 80 x 60 area compared below also
        // holds an empty margin that the warp must leave empty.
        TiledImage w = warp_image(img, id, f).value();
        EXPECT_TRUE(same_over(w, img, {0, 0, 80, 60})) << int(f);
    }
    // The determinant is 1 * 4 - 2 * 2 = 0, so no inverse exists to find source positions with.
    // The warp answers with a successful but empty image, not an error; calling value() here
    // relies on that.
    const Matrix3 singular{1, 2, 0, 2, 4, 0, 0, 0, 1};
    EXPECT_EQ(warp_image(img, singular, ResampleFilter::bilinear).value().tile_count(), 0u);
}

TEST(Warp, ReductionAveragesAndOvershootIsClamped) {
    auto p = pool();
    // A 3x reduction of a checkerboard averages 3 x 3 sub-samples per pixel.
    TiledImage board(p, ColourMode::gray, SampleDepth::f32, 0, 0.0f);
    FloatBuffer b = FloatBuffer::filled(30, 30, 1, 0.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) b.data[std::size_t(y * 30 + x)] = float((x + y) % 2);
    board.write_buffer(0, 0, b);
    const Matrix3 third{1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1};
    TiledImage r = warp_image(board, third, ResampleFilter::bilinear).value();
    // Result pixel (4, 4) covers source x 12 to 14 and y 12 to 14. Its corners have an even x + y,
    // so 4 of the 9 samples are 1. Pixel (5, 4) starts at x = 15, which swaps the parity and gives
    // 5 of 9.
    EXPECT_NEAR(at(r, 4, 4), 4.0f / 9, 1e-6f);
    EXPECT_NEAR(at(r, 5, 4), 5.0f / 9, 1e-6f);
    // Bicubic over a hard edge rings; an 8-bit RGBA result stays in range with colour <= alpha.
    TiledImage edge = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer e = FloatBuffer::filled(20, 20, 4, 1.0f);
    // Only the three colour samples of the left ten columns are cleared; alpha stays 1. The edge
    // is therefore opaque black against opaque white, and the ringing comes from colour alone.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) std::fill_n(e.pixel(std::size_t(x), std::size_t(y)), 3, 0.0f);
    edge.write_buffer(0, 0, e);
    const Matrix3 shift{1.3, 0, 0.37, 0, 1.3, 0.21, 0, 0, 1};
    FloatBuffer out =
        warp_image(edge, shift, ResampleFilter::bicubic).value().read_rect({0, 0, 30, 30});
    for (std::size_t i = 0; i < out.data.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(out.data[i + std::size_t(c)] >= 0 && out.data[i + std::size_t(c)] <= 1);
    // A negative w over part of the destination leaves it at 0.
    const Matrix3 persp{1, 0, 0, 0, 1, 0, -0.05, 0, 1};
    TiledImage pw = warp_image(edge, persp, ResampleFilter::nearest).value();
    // Going back from the destination, w is 1 + 0.05 x, which is about -0.5 at x = -30. Dividing
    // by it would still give a position, near source x = 60, but such a pixel lies behind the view
    // and must keep alpha 0.
    EXPECT_FLOAT_EQ(at(pw, -30, 5, 3), 0.0f);
}

TEST(Warp, QuickFlatWarpFollowsTheBilinearWarpAndStops) {
    auto p = pool();
    TiledImage img = pattern(p, 90, 70, 5, 3);
    // The flat copy is made once and handed to each quick warp below, together with the image it
    // came from.
    const FlatSource flat = flat_source(img);
    ASSERT_TRUE(flat.premultiplied);
    // A turn by 0.4 radians combined with a scale of 1.5, so c is about 1.38 and s about 0.58.
    const double c = 1.5 * std::cos(0.4), s = 1.5 * std::sin(0.4);
    struct Case {
        const char* name;
        Matrix3 m;
    };
    // Each one magnifies, so the full warp takes one sample per pixel, as the quick one does.
    const Case cases[] = {
        {"shifted and scaled", {1.3, 0, 0.37, 0, 1.3, 0.21, 0, 0, 1}},
        {"turned", {c, -s, 120.25, s, c, -10.5, 0, 0, 1}},
        {"perspective", {1.4, 0.1, 3, 0.05, 1.6, 2, 0.0005, 0.0002, 1}},
    };
    for (const Case& k : cases) {
        const TiledImage full = warp_image(img, k.m, ResampleFilter::bilinear).value();
        const TiledImage quick = warp_flat(img, flat, k.m).value();
        const Rect b = full.content_bounds();
        // With empty bounds the loop over the samples would have nothing to compare and would
        // pass, so an empty result has to end the test here.
        ASSERT_FALSE(b.empty()) << k.name;
        EXPECT_EQ(quick.content_bounds(), b) << k.name;
        const FloatBuffer f = full.read_rect(b), q = quick.read_rect(b);
        float worst = 0;
        for (std::size_t i = 0; i < f.data.size(); ++i)
            worst = std::max(worst, std::abs(f.data[i] - q.data[i]));
        // The two warps may round differently by one 8-bit step; the extra hundredth only absorbs
        // float error in the difference itself.
        EXPECT_LE(worst, 1.01f / 255) << k.name;
    }
    std::stop_source stop;
    // The stop is requested before the warps begin, so the outcome does not depend on timing. A
    // stopped warp still returns a value, one without tiles, and a caller who needs to tell it
    // from an empty picture has to look at the token.
    stop.request_stop();
    EXPECT_EQ(warp_flat(img, flat, cases[1].m, stop.get_token()).value().tile_count(), 0u);
    EXPECT_EQ(
        warp_image(img, cases[1].m, ResampleFilter::bicubic, stop.get_token()).value().tile_count(),
        0u);
    // A default FlatSource holds no picture, and the quick warp answers with an empty image even
    // though `img` itself has content.
    EXPECT_EQ(warp_flat(img, FlatSource{}, cases[1].m).value().tile_count(), 0u);
}

// A plane of `mode` and `depth` with `extra` channels (the last is alpha), w x h at (x, y),
// whose samples vary from pixel to pixel; float depths get values beyond 0..1.
TiledImage plane(const std::shared_ptr<TilePool>& p, ColourMode mode, SampleDepth depth,
                 std::uint8_t extra, float fill, int x, int y, int w, int h) {
    TiledImage img(p, mode, depth, extra, fill);
    const unsigned n = img.samples_per_pixel();
    const bool flt = depth == SampleDepth::f32 || depth == SampleDepth::f16;
    FloatBuffer b = FloatBuffer::filled(std::size_t(w), std::size_t(h), n, 0.0f);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float* v = b.pixel(std::size_t(i), std::size_t(j));
            // Each channel gets its own slopes, 7 + 5c along x and 3 + 11c along y, so swapped or
            // mixed channels change the result. The (i * j) % 17 term keeps the picture from being
            // a plain ramp, on which many wrong sample positions would go unnoticed.
            for (unsigned c = 0; c < n; ++c)
                v[c] = float((i * (7 + 5 * int(c)) + j * (3 + 11 * int(c)) + (i * j) % 17) % 256) /
                       255;
            // Stretches the first sample from 0..1 to -1..2, which only the float depths can hold.
            if (flt) v[0] = v[0] * 3 - 1;
            // Alpha becomes 1 in every block of 9 x 7 pixels whose block column plus block row
            // divides by 3, and keeps its varying value elsewhere. Both fully opaque areas and
            // partly transparent ones, with borders between them, thus meet the filters. Without
            // extra channels the last sample is colour and stays as it is.
            if (extra) v[n - 1] = (i / 9 + j / 7) % 3 ? v[n - 1] : 1.0f;
        }
    img.write_buffer(x, y, b);
    return img;
}

// The warp gives the bits of the per-tap warp it replaced: every filter over turns (a pure one,
// whose spread lands on 1 give or take rounding), scales up and down, flips, shifts and
// perspectives (one with w below 0 over part of the destination), and the bicubic and bilinear
// roads over every layout the layers use: gray masks, a mask filled where no tile is stored,
// 16-bit gray with alpha, float RGB with alpha, CMYK with alpha, six samples a pixel, and a
// picture in two pieces far apart.
TEST(Warp, GivesTheBitsOfThePerTapWarp) {
    auto p = pool();
    // Builds a turn about (mx, my) with a scale and an optional flip of x applied first. The shift
    // is chosen so that the centre maps to itself: for x, c * fx * mx - s * my plus the shift
    // leaves just mx. This keeps the result near the source whatever the angle.
    const auto turn = [](double degrees, double scale, bool flip, double mx, double my) {
        const double a = degrees * std::numbers::pi / 180;
        const double c = std::cos(a) * scale, s = std::sin(a) * scale, fx = flip ? -1 : 1;
        return Matrix3{
            c * fx, -s, mx - c * fx * mx + s * my, s * fx, c, my - s * fx * mx - c * my, 0, 0, 1};
    };
    struct Case {
        const char* name;
        Matrix3 m;
    };
    // This case and the next have names of their own because they are used again for the layouts
    // further down.
    const Case turned_scaled_flipped{"turned 30, at 60 %, flipped", turn(30, 0.6, true, 250, 300)};
    const Case perspective{"perspective past w = 0",
                           {1.1, 0.2, -10, 0.05, 0.9, 8, -0.0012, 0.0004, 1}};
    const Case matrices[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"shifted by parts of a pixel", {1, 0, 0.37, 0, 1, -0.71, 0, 0, 1}},
        {"turned 30", turn(30, 1, false, 250, 300)},
        {"turned -115", turn(-115, 1, false, 250, 300)},
        turned_scaled_flipped,
        {"turned 30, at 40 %, flipped", turn(30, 0.4, true, 250, 300)},
        {"scaled up 2.5 and flipped upside down", {2.5, 0, 20, 0, -2.5, 900, 0, 0, 1}},
        {"reduced to 15 %", {0.15, 0, 3, 0, 0.15, 5, 0, 0, 1}},
        {"sheared", {1, 0.6, 0, 0.3, 1.7, 0, 0, 0, 1}},
        perspective,
        {"perspective", {1.4, 0.1, 3, 0.05, 1.6, 2, 0.0005, 0.0002, 1}},
    };
    // Lanczos-3 samples as bicubic does: one case of it is enough.
    const ResampleFilter filters[] = {ResampleFilter::nearest, ResampleFilter::bilinear,
                                      ResampleFilter::bicubic};
    // Compares the warp with the reference kept in warp_reference.h. There is no tolerance: one
    // differing sample fails the case.
    auto same = [](const TiledImage& src, const Matrix3& m, ResampleFilter f) {
        const TiledImage want = reference::warp_image(src, m, f);
        const TiledImage got = warp_image(src, m, f).value();
        // The stored tiles must agree as well. A surplus tile full of the background value would
        // read the same as no tile, so comparing the samples alone would miss it.
        if (got.tile_coords() != want.tile_coords()) return false;
        // Once the tile lists agree, the area around the reference's tiles takes in all the stored
        // samples of both results.
        const Rect r = stored_tiles_rect(want);
        return got.read_rect(r) == want.read_rect(r);
    };
    // The picture spans x 200 to 370 and y 230 to 380, so the turning centre (250, 300) lies
    // inside it and the turned results stay around it.
    const TiledImage rgba = plane(p, ColourMode::rgb, SampleDepth::u8, 1, 0, 200, 230, 170, 150);
    for (const Case& k : matrices)
        for (ResampleFilter f : filters)
            EXPECT_TRUE(same(rgba, k.m, f)) << k.name << ", filter " << int(f);
    EXPECT_TRUE(same(rgba, turned_scaled_flipped.m, ResampleFilter::lanczos3));
    // The first piece starts at negative coordinates and ends at (50, 50); the second, a 60 x 50
    // cut of the picture above, starts at (560, 200). The space between them holds no picture.
    TiledImage pieces = plane(p, ColourMode::rgb, SampleDepth::u8, 1, 0, -40, -30, 90, 80);
    pieces.write_buffer(560, 200, rgba.read_rect({200, 230, 260, 280}));
    struct Layout {
        const char* name;
        TiledImage image;
    };
    // The fill of 1 is what positions without a tile read as, so taps that fall beyond the stored
    // tiles must bring in 1 here, where the other layouts bring in 0.
    TiledImage filled = plane(p, ColourMode::gray, SampleDepth::u8, 0, 1.0f, 10, 20, 120, 90);
    const Layout layouts[] = {
        {"gray mask", plane(p, ColourMode::gray, SampleDepth::u8, 0, 0, 10, 240, 200, 60)},
        {"mask filled with 1", filled},
        {"16-bit gray and alpha", plane(p, ColourMode::gray, SampleDepth::u16, 1, 0, 5, 5, 80, 70)},
        {"float RGB and alpha", plane(p, ColourMode::rgb, SampleDepth::f32, 1, 0, 250, 0, 60, 90)},
        {"CMYK and alpha", plane(p, ColourMode::cmyk, SampleDepth::u8, 1, 0, 0, 250, 70, 50)},
        {"six samples", plane(p, ColourMode::cmyk, SampleDepth::u8, 2, 0, 240, 250, 40, 30)},
        {"two pieces far apart", pieces},
    };
    // Two pieces half a billion pixels apart, reduced a millionfold: the picture's tiles are
    // found without a grid over the space between them.
    TiledImage apart = plane(p, ColourMode::rgb, SampleDepth::u8, 1, 0, 0, 0, 40, 30);
    // 1 << 29 is 536870912, which still fits a 32-bit coordinate with the 40 pixels added. Scaled
    // by 1e-6 it lands near (542, 544), while the first piece lands near (5, 7), so the
    // destination stays small although the source span is huge.
    apart.write_buffer(1 << 29, 1 << 29, rgba.read_rect({200, 230, 240, 260}));
    EXPECT_TRUE(same(apart, {1e-6, 0, 5, 0, 1e-6, 7, 0, 0, 1}, ResampleFilter::bicubic));
    const Case some[] = {turned_scaled_flipped, perspective};
    for (const Layout& l : layouts)
        for (const Case& k : some)
            for (ResampleFilter f : {ResampleFilter::bilinear, ResampleFilter::bicubic})
                EXPECT_TRUE(same(l.image, k.m, f))
                    << l.name << ", " << k.name << ", filter " << int(f);
}

// divide_resampled_alpha keeps colour where an alpha reaches least_stored_alpha: exactly where
// the depth stores that alpha above 0, at every depth, next to the boundary and far from it.
TEST(Warp, TheLeastStoredAlphaIsWhereADepthStoresAlphaAboveZero) {
    for (SampleDepth d : {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16, SampleDepth::f32}) {
        const float least = least_stored_alpha(d);
        ASSERT_GT(least, 0.0f) << int(d);
        // The floats directly below and above the limit are tested with it, so a limit that is off
        // by a single float step fails.
        const float near[] = {std::nextafter(least, 0.0f), least, std::nextafter(least, 1.0f)};
        for (float a : near) EXPECT_EQ(a >= least, quantise(d, a) > 0) << int(d) << " " << a;
        // Values that clamping has to deal with. NaN compares false with everything, so `a >=
        // least` is false and quantise must store 0 for it; infinity must store something above 0.
        for (float a :
             {-1.0f, -0.0f, 0.0f, 1e-30f, 1e-7f, 1e-4f, 0.001f, 0.002f, 0.5f, 1.0f, 2.0f,
              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ(a >= least, quantise(d, a) > 0) << int(d) << " " << a;
    }
}

TEST(Warp, HugeDestinationIsRefused) {
    auto p = pool();
    TiledImage img = pattern(p, 10, 10);
    // 10 x 10 pixels scaled by 4000 in both directions is 1.6e9 pixels.
    const Matrix3 big{4000, 0, 0, 0, 4000, 0, 0, 0, 1};
    auto r = warp_image(img, big, ResampleFilter::nearest);
    // error() is read below, so the test must stop here if the warp succeeded after all.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), RasterOpError::too_large);
}

TEST(Perspective, SolvesCornersAndRefusesDegenerateQuads) {
    // Corners are paired by index: from[i] goes to to[i]. Both squares list them in the same order
    // round the quad.
    const PointF sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const PointF dbl[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Matrix3 m = solve_perspective_transform(sq, sq).value();
    const Matrix3 id{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[std::size_t(i)], id[std::size_t(i)], 1e-12);
    m = solve_perspective_transform(sq, dbl).value();
    EXPECT_NEAR(m[0], 2, 1e-12);
    EXPECT_NEAR(m[4], 2, 1e-12);
    // The six entries that must vanish are checked in one go: a sum of squares within 1e-20 keeps
    // each of them within 1e-10.
    EXPECT_NEAR(m[1] * m[1] + m[2] * m[2] + m[3] * m[3] + m[5] * m[5] + m[6] * m[6] + m[7] * m[7],
                0, 1e-20);
    const PointF from[4] = {{10, 20}, {410, 15}, {395, 300}, {5, 280}};
    const PointF to[4] = {{0, 0}, {500, 40}, {480, 420}, {-30, 390}};
    m = solve_perspective_transform(from, to).value();
    for (int i = 0; i < 4; ++i) {
        // A mapped point is only known after division by w. With a true perspective w differs from
        // corner to corner, so comparing the undivided sums would fail for a correct matrix.
        const double x = from[i].x, y = from[i].y, w = m[6] * x + m[7] * y + m[8];
        EXPECT_NEAR((m[0] * x + m[1] * y + m[2]) / w, to[i].x, 1e-9);
        EXPECT_NEAR((m[3] * x + m[4] * y + m[5]) / w, to[i].y, 1e-9);
    }
    // The first three points lie on the line y = x, so they span no area and no perspective maps
    // them onto a square's corners.
    const PointF line[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}};
    EXPECT_FALSE(solve_perspective_transform(line, sq).has_value());
    // Two corners coincide, which leaves only three distinct points for four targets.
    const PointF repeated[4] = {{0, 0}, {0, 0}, {1, 1}, {0, 1}};
    EXPECT_FALSE(solve_perspective_transform(repeated, sq).has_value());
}

Document doc_with(const std::shared_ptr<TilePool>& p, std::uint32_t w, std::uint32_t h) {
    Document d;
    d.pool = p;
    d.width = w, d.height = h;
    // The layer is opaque and fills the canvas exactly, which the border check after the resize
    // needs.
    Layer l = Layer::make(1, "a", PixelContent{pattern(p, int(w), int(h), 0, 0, true)});
    VectorMask vm;
    PathElement e;
    // Only the first point of the element is set and checked: (10, 20), the top-left corner of the
    // pixel that the test below reads.
    e.pts[0] = {10, 20};
    vm.path.push_back(e);
    l.vector_mask = vm;
    d.layers.push_back(std::move(l));
    return d;
}

TEST(DocumentGeometry, TurnCropAndResize) {
    auto p = pool();
    Document d = doc_with(p, 300, 200);
    const FloatBuffer px = d.layers[0].content_image()->read_rect({10, 20, 11, 21});
    // Each operation changes its document in place, so each works on a clone and `d` stays as the
    // common starting point. The comparisons with `d` further down rely on its pixels not changing
    // through a clone.
    Document t = d.shallow_clone();
    turn_document(t, TurnKind::cw);
    EXPECT_EQ(t.width, 200u);
    EXPECT_EQ(t.height, 300u);
    // Path points are positions, not pixels, so the turn maps (x, y) to (200 - y, x) without the
    // extra 1 that a pixel index needs: (10, 20) becomes (180, 10).
    EXPECT_EQ(t.layers[0].vector_mask->path[0].pts[0], (PointF{180, 10}));
    Document m = d.shallow_clone();
    turn_document(m, TurnKind::mirror_x);
    EXPECT_EQ(m.width, 300u);

    Document c = d.shallow_clone();
    // The crop runs to y = 220, past the 200 high canvas, so the result is 100 x 200 with its last
    // 20 rows outside the old picture.
    crop_canvas(c, {10, 20, 110, 220}, true);
    EXPECT_EQ(c.width, 100u);
    EXPECT_EQ(c.height, 200u);
    EXPECT_EQ(c.layers[0].content_image()->read_rect({0, 0, 1, 1}), px);
    EXPECT_EQ(c.layers[0].vector_mask->path[0].pts[0], (PointF{0, 0}));
    // x = 150 was x = 160 in the old picture and opaque there. Reading 0 shows that the crop,
    // called with true, removed the pixels outside the new canvas and did not merely move them out
    // of view.
    EXPECT_FLOAT_EQ(at(*c.layers[0].content_image(), 150, 5, 3), 0.0f);

    Document r = d.shallow_clone();
    // A width of 0 counts as success and leaves the document as it was.
    ASSERT_TRUE(resize_document_image(r, 0, 50, ResampleFilter::bilinear).ok());
    EXPECT_EQ(r.width, 300u);
    // The size does not change, so the pixels must come through exactly.
    ASSERT_TRUE(resize_document_image(r, 300, 200, ResampleFilter::nearest).ok());
    EXPECT_TRUE(
        same_over(*r.layers[0].content_image(), *d.layers[0].content_image(), {0, 0, 300, 200}));
    ASSERT_TRUE(resize_document_image(r, 150, 100, ResampleFilter::lanczos3).ok());
    EXPECT_EQ(r.width, 150u);
    EXPECT_EQ(r.layers[0].vector_mask->path[0].pts[0], (PointF{5, 10}));
    // An opaque picture keeps its border opaque; nothing survives outside the canvas.
    FloatBuffer border = r.layers[0].content_image()->read_rect({0, 0, 150, 100});
    // Steps through the alpha samples, the fourth of each pixel. Taps beyond the canvas must not
    // count as transparent, or the border would fade.
    for (std::size_t i = 3; i < border.data.size(); i += 4) ASSERT_FLOAT_EQ(border.data[i], 1.0f);
    EXPECT_FLOAT_EQ(at(*r.layers[0].content_image(), 150, 0, 3), 0.0f);
}

// Kept foreign resources that describe the old canvas (thumbnail, guides, paths) must not be
// written out of place; resources without positions, and the program's own, stay.
TEST(DocumentGeometry, ChangesDropResourcesOfTheOldCanvas) {
    auto p = pool();
    Document d = doc_with(p, 300, 200);
    for (std::uint16_t id : {1033, 1036, 1032, 1050, 2000, 2997, 2999, 1057, 1044, 4077, 4078})
        d.kept_resources.push_back(
            {id, std::make_shared<const std::vector<std::uint8_t>>(3, std::uint8_t(id))});
    // Collects the ids in their stored order, so the comparisons below also fail if a change
    // reorders what it keeps.
    auto ids = [](const Document& x) {
        std::vector<std::uint16_t> v;
        for (const auto& r : x.kept_resources) v.push_back(r.id);
        return v;
    };
    const std::vector<std::uint16_t> kept_all = ids(d);
    const std::vector<std::uint16_t> without = {1057, 1044, 4077, 4078};
    const std::vector<std::pair<const char*, std::function<void(Document&)>>> changes = {
        {"turn", [](Document& x) { turn_document(x, TurnKind::cw); }},
        {"mirror", [](Document& x) { turn_document(x, TurnKind::mirror_y); }},
        {"crop",
         [](Document& x) {
             // Moves the origin by 10 and narrows the canvas to 290, so old positions no longer
             // hold.
             crop_canvas(x, {10, 0, 300, 200}, false);
         }},
        {"canvas", [](Document& x) { x.resize_canvas(400, 200, 0.5f, 0.5f); }},
        {"resize", [](Document& x) {
             // ASSERT_TRUE returns from the enclosing function, here the lambda alone. After a
             // failure the loop still goes on to compare the ids.
             ASSERT_TRUE(resize_document_image(x, 150, 100, ResampleFilter::bilinear).ok());
         }}};
    for (const auto& [name, change] : changes) {
        // A fresh clone for each change: resources dropped by one must not be missing already for
        // the next.
        Document x = d.shallow_clone();
        change(x);
        EXPECT_EQ(ids(x), without) << name;
    }
    // What leaves the canvas as it was keeps everything.
    const std::vector<std::pair<const char*, std::function<void(Document&)>>> same = {
        {"crop",
         [](Document& x) {
             // The rect equals the canvas, so nothing moves.
             crop_canvas(x, {0, 0, 300, 200}, false);
         }},
        {"canvas", [](Document& x) { x.resize_canvas(300, 200, 0.0f, 0.0f); }},
        {"resize", [](Document& x) {
             ASSERT_TRUE(resize_document_image(x, 300, 200, ResampleFilter::bilinear).ok());
         }}};
    for (const auto& [name, change] : same) {
        Document x = d.shallow_clone();
        change(x);
        EXPECT_EQ(ids(x), kept_all) << name;
    }
}

TEST(Resample, KernelsMatchTheirFormulas) {
    // The points fall inside each piece of the kernels, on the joint at 1, just short of the ends
    // at 2 and 3, and beyond both.
    for (double x : {0.0, 0.25, 0.5, 0.9, 1.0, 1.5, 1.99, 2.5, 2.999, 3.5}) {
        const double ax = std::abs(x);
        // The cubic with a = -0.5. At 0.5 it gives 0.1875 - 0.625 + 1 = 0.5625, and at 1.5 it
        // gives -0.0625; that negative lobe is what makes bicubic ring.
        const double cubic = ax < 1   ? 1.5 * ax * ax * ax - 2.5 * ax * ax + 1
                             : ax < 2 ? -0.5 * ax * ax * ax + 2.5 * ax * ax - 4 * ax + 2
                                      : 0;
        EXPECT_NEAR(resample_kernel(ResampleFilter::bicubic, x), cubic, 1e-12);
        EXPECT_NEAR(resample_kernel(ResampleFilter::bicubic, -x), cubic, 1e-12);
        // Lanczos-3 as sinc(x) sinc(x / 3).
        auto sinc = [](double v) {
            // The limit at 0 is 1, while the division would be 0 / 0 and give NaN.
            return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
        };
        const double lz = ax < 3 ? sinc(x) * sinc(x / 3) : 0;
        EXPECT_NEAR(resample_kernel(ResampleFilter::lanczos3, x), lz, 1e-12);
    }
    EXPECT_DOUBLE_EQ(resample_kernel(ResampleFilter::lanczos3, 1),
                     0.0 + resample_kernel(ResampleFilter::lanczos3, 1));
    // The kernel is zero at whole distances, but sin(pi) in doubles is about 1e-16, so an exact
    // comparison would be too strict.
    EXPECT_NEAR(resample_kernel(ResampleFilter::lanczos3, 1), 0, 1e-15);
}

TEST(Resample, HalvingBilinearWeightsAndDoublingNearest) {
    // Output pixel i has its centre at source position 2i + 0.5, and halving widens the triangle
    // to a reach of 2. Sources 2i - 1 to 2i + 2 lie 1.5, 0.5, 0.5 and 1.5 away, giving 0.25, 0.75,
    // 0.75 and 0.25, which are divided by their sum of 2.
    const TapList t = filter_weights(0, 8, 0.5, ResampleFilter::bilinear);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& e = t.entries[i];
        ASSERT_EQ(e.weights.size(), 4u);
        // Offsets count from the list's start. For i = 0 the first tap is source -1, so a tap
        // position may lie before the picture and whoever applies the weights has to handle that.
        EXPECT_EQ(t.start + e.offset, std::int32_t(2 * i) - 1);
        const float want[] = {0.125f, 0.375f, 0.375f, 0.125f};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(e.weights[std::size_t(k)], want[k], 1e-7f);
    }
    const TapList n = filter_weights(0, 10, 2.0, ResampleFilter::nearest);
    for (std::size_t i = 0; i < 10; ++i) {
        const auto& e = n.entries[i];
        for (std::size_t k = 0; k < e.weights.size(); ++k) {
            // An entry may carry other taps beside the one of weight 1, so the position is checked
            // just for that tap. Output 7, for example, must read source 3.
            if (e.weights[k] == 1.0f) {
                EXPECT_EQ(n.start + e.offset + std::int32_t(k), std::int32_t(i / 2));
            }
        }
    }
}

TEST(Resample, ScaleOneReproducesAndRangeHolds) {
    auto p = pool();
    TiledImage img = pattern(p, 60, 40, 5, 5);
    for (ResampleFilter f : {ResampleFilter::nearest, ResampleFilter::bilinear,
                             ResampleFilter::bicubic, ResampleFilter::lanczos3}) {
        TiledImage r = resample_image(img, 1, 1, f, std::nullopt).value();
        // The rect is 70 wide with four samples a pixel, which is what the failure message uses to
        // turn i back into x and y.
        FloatBuffer a = r.read_rect({0, 0, 70, 50}), b = img.read_rect({0, 0, 70, 50});
        for (std::size_t i = 0; i < a.data.size(); ++i)
            ASSERT_NEAR(a.data[i], b.data[i], 1.0f / 255)
                << int(f) << " at " << i / 4 % 70 << "," << i / 4 / 70;
    }
    // Ringing of a hard edge stays in 0..1 in 8 bits and keeps its overshoot in f32.
    for (SampleDepth d : {SampleDepth::u8, SampleDepth::f32}) {
        TiledImage g(p, ColourMode::gray, d, 0, 0.0f);
        FloatBuffer e = FloatBuffer::filled(20, 1, 1, 1.0f);
        for (int x = 0; x < 10; ++x) e.data[std::size_t(x)] = 0;
        g.write_buffer(0, 0, e);
        // 20 pixels scaled by 2.7 give the 54 read below; the height keeps its scale of 1.
        FloatBuffer out = resample_image(g, 2.7, 1, ResampleFilter::lanczos3, Rect{0, 0, 20, 1})
                              .value()
                              .read_rect({0, 0, 54, 1});
        const float lo = *std::min_element(out.data.begin(), out.data.end());
        // The float result must go below 0, which proves that this edge does ring; without that,
        // the 8-bit check would pass even if nothing had needed clamping.
        if (d == SampleDepth::u8)
            EXPECT_GE(lo, 0.0f);
        else
            EXPECT_LT(lo, 0.0f);
    }
}

// A small output reads only the source its pixels reach, not a whole tile's worth: strong
// reductions pass within a tight working-memory limit and keep the picture's mean colour.
TEST(Resample, StrongReductionsFitTheWorkingMemory) {
    // The limit is 64 MiB. The picture below has 4096 x 1024 samples, which is 4 MiB in 8 bits but
    // already 16 MiB as floats.
    auto tight = TilePool::create(std::uint64_t(64) << 20);
    TiledImage img(tight, ColourMode::gray, SampleDepth::u8, 0, 0.0f);
    FloatBuffer b = FloatBuffer::filled(4096, 1024, 1, 0.0f);
    // Squares of 8 x 8 pixels alternate between 0.2 and 0.8, which are 51 and 204 in 8 bits and so
    // stored exactly. Their mean is 0.5, the value any strong reduction must approach.
    for (std::size_t y = 0; y < 1024; ++y)
        for (std::size_t x = 0; x < 4096; ++x)
            b.data[y * 4096 + x] = (x / 8 + y / 8) % 2 ? 0.8f : 0.2f;
    img.write_buffer(0, 0, b);
    // At 1/64 the result is 64 x 16 and at 1/1024 it is 4 x 1, so the height is w / 4 both times.
    for (auto [s, w] : {std::pair{1.0 / 64, 64u}, std::pair{1.0 / 1024, 4u}}) {
        auto r = resample_image(img, s, s, ResampleFilter::lanczos3, Rect{0, 0, 4096, 1024});
        ASSERT_TRUE(r.ok()) << s;
        const FloatBuffer out = r->read_rect({0, 0, std::int32_t(w), std::int32_t(w / 4)});
        for (float v : out.data) EXPECT_NEAR(v, 0.5f, 2.0f / 255) << s;
        // The first column past the result must be empty, so the output may not spill over its
        // scaled size.
        EXPECT_FLOAT_EQ(r->read_rect({std::int32_t(w), 0, std::int32_t(w) + 1, 1}).data[0], 0.0f);
    }
    // The whole picture becomes one pixel. Lanczos reaches 3 output pixels, or 300 source pixels,
    // to each side of a picture only 100 wide; alpha must still be 1, so what lies outside the
    // given rect may not thin it out.
    auto one = resample_image(pattern(pool(), 100, 100, 0, 0, true), 0.01, 0.01,
                              ResampleFilter::lanczos3, Rect{0, 0, 100, 100});
    ASSERT_TRUE(one.ok());
    EXPECT_FLOAT_EQ(one->read_rect({0, 0, 1, 1}).data[3], 1.0f);
}

}  // namespace
}  // namespace transform_test
