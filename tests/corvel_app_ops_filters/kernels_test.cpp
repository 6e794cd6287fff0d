// What each filter kernel computes, checked on small planes against values worked out by hand,
// brute-force references and invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/filters/lattice.h"
#include "support.h"

namespace kernels_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

// An opaque plane whose every pixel has the colour `colour(x, y)`.
template <class F>
TiledImage opaque(ColourMode mode, const Rect& r, F&& colour) {
    TiledImage img = TiledImage::new_layer_image(pool(), mode, SampleDepth::f32);
    const unsigned n = img.samples_per_pixel();
    // Starting from 1.0 in every sample leaves the alpha, which is the last one, opaque without
    // `colour` having to write it. A callback that sets fewer values than the mode has colours
    // leaves the rest at 1.
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), n, 1.0f);
    // The callback gets picture coordinates while the buffer counts from 0. For a rect starting at
    // (-4, -4) the first call is colour(-4, -4, ...) and writes buffer pixel (0, 0), so a pattern
    // keeps its place when the rect grows outwards.
    for (std::uint32_t y = 0; y < r.height(); ++y)
        for (std::uint32_t x = 0; x < r.width(); ++x)
            colour(r.x0 + int(x), r.y0 + int(y), b.pixel(x, y));
    img.write_buffer(r.x0, r.y0, b);
    return img;
}

// Copies the whole of `c` into every pixel, so it must hold no more values than the mode has
// colour channels: one more would overwrite the opaque alpha, and further ones would run into the
// next pixel.
TiledImage flat(ColourMode mode, const Rect& r, std::vector<float> c) {
    return opaque(mode, r, [&](int, int, float* p) { std::copy(c.begin(), c.end(), p); });
}

// The image comes in by value because run_filter works in place: the caller's plane stays as it
// was and can be filtered again or read as the reference. `w` and `h` are the picture's size,
// which may be smaller than the area the plane covers. There is no selection.
FloatBuffer filtered(TiledImage img, cf::FilterKind kind, std::vector<float> values,
                     std::uint32_t w, std::uint32_t h, const Rect& read_at,
                     const cf::FilterColours& colours = {}) {
    cf::run_filter(img, {kind, std::move(values)}, nullptr, w, h, colours);
    return read(img, read_at);
}

const Rect small{0, 0, 64, 48};

}  // namespace

TEST(ToneKernels, SolarizeFoldsAtHalf) {
    const float in[] = {0, 0.25f, 0.5f, 0.75f, 1};
    const float out[] = {0, 0.5f, 1, 0.5f, 0};
    // The expected curve is 2 * min(v, 1 - v): 0.25 and 0.75 both give 0.5, and 0.5 gives the peak
    // of 1. The plane is flat, so its first pixel stands for the others; a gray pixel is two
    // samples, value then alpha.
    for (int i = 0; i < 5; ++i) {
        const FloatBuffer b =
            filtered(flat(ColourMode::gray, small, {in[i]}), 17, {}, 64, 48, small);
        EXPECT_FLOAT_EQ(b.data[0], out[i]) << in[i];
        EXPECT_EQ(b.data[1], 1.0f);  // alpha untouched
    }
}

TEST(ToneKernels, FindEdgesWhiteOnFlatDarkOnSteps) {
    auto step = opaque(ColourMode::rgb, small,
                       [](int x, int, float* p) { p[0] = p[1] = p[2] = x < 32 ? 0.0f : 1.0f; });
    const FloatBuffer b = filtered(step, 12, {}, 64, 48, small);
    // The step lies between columns 31 and 32. Those two have a neighbour of the other value and
    // go fully dark; columns 10 and 34 have equal neighbours on both sides and stay white. A
    // different channel is read at different places, so the three must agree.
    EXPECT_EQ(b.pixel(10, 20)[0], 1.0f);
    EXPECT_EQ(b.pixel(31, 20)[0], 0.0f);
    EXPECT_EQ(b.pixel(32, 20)[1], 0.0f);
    EXPECT_EQ(b.pixel(34, 20)[2], 1.0f);
}

TEST(ToneKernels, FindEdgesOfFlatLabAndCmykStaysNeutral) {
    // A flat coloured Lab picture (reaching past the edges, which would be edges themselves)
    // becomes white, which in Lab is a = b = 0 (stored 128 / 255).
    const Rect wider{-8, -8, 72, 56};
    const FloatBuffer lab =
        filtered(flat(ColourMode::lab, wider, {0.5f, 0.75f, 0.3f}), 12, {}, 64, 48, small);
    // Four samples a pixel: lightness, a, b and alpha. The tolerance of 0.01 is about two and a
    // half 8-bit steps, while the alpha has to come through exactly.
    for (std::size_t i = 0; i < lab.data.size(); i += 4) {
        ASSERT_NEAR(lab.data[i], 1.0f, 0.01f);
        ASSERT_NEAR(lab.data[i + 1], 128.0f / 255.0f, 0.01f);
        ASSERT_NEAR(lab.data[i + 2], 128.0f / 255.0f, 0.01f);
        ASSERT_EQ(lab.data[i + 3], 1.0f);
    }
    // In CMYK white is no ink at all (stored 1 - ink).
    const FloatBuffer cmyk =
        filtered(flat(ColourMode::cmyk, wider, {0.2f, 0.9f, 0.5f, 0.7f}), 12, {}, 64, 48, small);
    // Five samples a pixel, the four inks and then alpha; the inner loop stops before the alpha.
    for (std::size_t i = 0; i < cmyk.data.size(); i += 5)
        for (int c = 0; c < 4; ++c) ASSERT_NEAR(cmyk.data[i + c], 1.0f, 0.01f);
}

TEST(ToneKernels, IntensityFiltersOnLabLeaveUnchangedPixelsExact) {
    // Vignette at strength 0 changes nothing: no pixel may round-trip through RGB.
    const TiledImage img = layer_plane(ColourMode::lab, SampleDepth::f32, small);
    TiledImage out = img;
    cf::run_filter(out, {18, {0, 80}}, nullptr, 64, 48, {});
    // An exact comparison on purpose: a conversion to RGB and back would leave small rounding
    // differences that a tolerance would hide.
    EXPECT_EQ(read(out, small), read(img, small));
}

TEST(ToneKernels, ComicWithTwoStepsAndNoOutlinesPosterizes) {
    // With two steps the possible results are 0 and 1, and the values on either side of column 32
    // sit just around the border between them: 0.49 must fall to 0 and 0.5 must already rise to 1.
    auto img =
        opaque(ColourMode::gray, small, [](int x, int, float* p) { p[0] = x < 32 ? 0.49f : 0.5f; });
    const FloatBuffer b = filtered(img, 16, {2, 0}, 64, 48, small);
    EXPECT_EQ(b.pixel(5, 5)[0], 0.0f);
    EXPECT_EQ(b.pixel(40, 5)[0], 1.0f);
}

TEST(ToneKernels, VignetteKeepsTheCentreAndDarkensTheCorner) {
    const Rect r{0, 0, 100, 80};
    const FloatBuffer b = filtered(flat(ColourMode::rgb, r, {1, 1, 1}), 18, {40, 100}, 100, 80, r);
    EXPECT_EQ(b.pixel(50, 40)[0], 1.0f);
    // The corner is the farthest point from the centre and gets the full strength: 40 % off white
    // leaves 1 - 0.4 = 0.6. The pixel at (50, 40), the middle of a 100 x 80 picture, must stay
    // exactly 1.
    EXPECT_NEAR(b.pixel(0, 0)[1], 0.6f, 1e-6f);
    EXPECT_EQ(b.pixel(0, 0)[3], 1.0f);
}

TEST(RenderKernels, CloudsFillThePictureFromTheColoursAlone) {
    const Rect r{0, 0, 300, 200};
    const cf::FilterColours colours{{0.2f, 0.4f, 0.6f}, {0.8f, 0.6f, 0.1f}};
    TiledImage blank = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::f32);
    const FloatBuffer a = filtered(blank, 28, {100}, 300, 200, r, colours);
    // The second source has transparent and half-transparent parts, and the comparison below
    // covers all samples. So the clouds must replace the alpha as well as the colours, and must
    // come out the same on a plane with no content at all.
    const FloatBuffer b = filtered(layer_plane(ColourMode::rgb, SampleDepth::f32, r), 28, {100},
                                   300, 200, r, colours);
    EXPECT_EQ(a, b);  // the source's colours do not matter
    for (std::size_t i = 0; i < a.data.size(); i += 4) {
        ASSERT_EQ(a.data[i + 3], 1.0f);
        // Between the two colours, channel by channel.
        ASSERT_GE(a.data[i], 0.2f);
        ASSERT_LE(a.data[i], 0.8f);
    }
    // With equal colours any mix of the two is that colour, whatever the cloud pattern is at the
    // pixel. One arbitrary pixel is therefore enough, and the float comparison allows for the
    // rounding of the mix.
    const cf::FilterColours same{{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}};
    const FloatBuffer c = filtered(blank, 28, {50}, 300, 200, r, same);
    EXPECT_FLOAT_EQ(c.pixel(123, 77)[1], 0.3f);
}

TEST(RenderKernels, LensFlareStrengthZeroChangesNothingAndFullWhitensTheCentre) {
    const Rect r{0, 0, 100, 100};
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, r);
    // Screening with nothing: 1 - (1 - v) is v up to one rounding.
    const FloatBuffer none = filtered(img, 29, {0, 30, 30}, 100, 100, r), o = read(img, r);
    for (std::size_t i = 0; i < o.data.size(); ++i) ASSERT_NEAR(none.data[i], o.data[i], 1e-7f);
    const FloatBuffer b = filtered(img, 29, {100, 30, 30}, 100, 100, r);
    // The centre is given in percent, so 30, 30 on a 100 x 100 picture is pixel (30, 30).
    // Screening with a full 1 gives 1 - (1 - v) * (1 - 1) = 1 for any v underneath, which is why
    // the source's value there does not matter. The alpha must stay the source's.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(b.pixel(30, 30)[c], 1.0f);
    EXPECT_EQ(b.pixel(30, 30)[3], read(img, r).pixel(30, 30)[3]);
}

TEST(CellKernels, ColourDotsOfWhiteStayWhiteAndOutputsAreZeroOrOne) {
    // White well beyond the picture, where screen-cell centres near the edges read.
    const FloatBuffer w = filtered(flat(ColourMode::rgb, Rect{-64, -64, 128, 112}, {1, 1, 1}), 27,
                                   {8, 45}, 64, 48, small);
    // All four samples are compared, so this checks the opaque alpha together with the white. The
    // second run below skips the alpha, because the source there is not opaque everywhere.
    for (std::size_t i = 0; i < w.data.size(); ++i) ASSERT_EQ(w.data[i], 1.0f);
    const FloatBuffer g =
        filtered(layer_plane(ColourMode::rgb, SampleDepth::f32, small), 27, {8, 45}, 64, 48, small);
    for (std::size_t i = 0; i < g.data.size(); i += 4)
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(g.data[i + c] == 0.0f || g.data[i + c] == 1.0f);
}

TEST(CellKernels, DotsPaintOnPaperOfTheSecondColourAndKeepAlpha) {
    const TiledImage img = layer_plane(ColourMode::gray, SampleDepth::f32, small);
    // Gray reads only the first value; alpha comes through untouched.
    const FloatBuffer b = filtered(img, 26, {10}, 64, 48, small, {{}, {0.25f, 0.9f}});
    const FloatBuffer o = read(img, small);
    int paper = 0;
    for (std::size_t i = 0; i < b.data.size(); i += 2) {
        ASSERT_EQ(b.data[i + 1], o.data[i + 1]);
        // Counts the pixels left as bare paper. The exact comparison works because 0.25 has an
        // exact float form and paper takes the second colour unmixed; the 0.9 after it must not
        // show up in a gray plane.
        paper += b.data[i] == 0.25f;
    }
    EXPECT_GT(paper, 0);
}

// Each pixel of Crystals takes the source pixel at the nearest cell point, found here by
// searching a wide block of cells instead of the nine the kernel looks at.
TEST(CellKernels, CrystalsMatchABruteForceNearestPoint) {
    // A width of 300 crosses the tile border at column 256, so cells that reach over it are
    // checked too.
    const Rect r{0, 0, 300, 90};
    const double c = 10;
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, r);
    const FloatBuffer b = filtered(img, 25, {float(c)}, 300, 90, r);
    const FloatBuffer whole = read(img, Rect{-40, -40, 340, 130});
    // Looking at every third row and fifth column keeps the search of 7 x 7 = 49 cell points per
    // pixel affordable, while the steps still land at varying places within the 10-pixel cells.
    for (int y = 0; y < 90; y += 3)
        for (int x = 0; x < 300; x += 5) {
            double best = 1e300, bx = 0, by = 0;
            const auto gx = std::int64_t(std::floor(x / c)), gy = std::int64_t(std::floor(y / c));
            for (auto j = gy - 3; j <= gy + 3; ++j)
                for (auto i = gx - 3; i <= gx + 3; ++i) {
                    // The point of cell (i, j) is its corner plus an offset from lattice_unit,
                    // scaled by the cell size: i = 2 with an offset of 0.4 gives x = 24. The last
                    // arguments, 3 across and 5 down, give the axes different offsets and must
                    // match what the kernel uses, or the points would not be the same.
                    const double fx = (double(i) + cf::lattice_unit(i, j, 3)) * c;
                    const double fy = (double(j) + cf::lattice_unit(i, j, 5)) * c;
                    const double d = (fx - x) * (fx - x) + (fy - y) * (fy - y);
                    // Squared distances are enough to find the nearest. With the strict
                    // comparison, a tie keeps the point met first, going row by row. The distance
                    // is taken from the pixel's whole coordinates, not from its centre.
                    if (d < best) best = d, bx = fx, by = fy;
                }
            // The layer covers the picture, so a point beyond its edge reads the nearest edge
            // pixel.
            const int sx = std::clamp(int(bx), 0, 299), sy = std::clamp(int(by), 0, 89);
            // The wide read starts at (-40, -40), so picture pixel (0, 0) is at (40, 40) in its
            // buffer. Without the offset the reference would come from the wrong place.
            const float* want = whole.pixel(std::size_t(sx + 40), std::size_t(sy + 40));
            // Equality without tolerance, alpha included: the kernel copies one source pixel and
            // does not blend.
            for (int k = 0; k < 4; ++k) ASSERT_EQ(b.pixel(x, y)[k], want[k]) << x << "," << y;
        }
}

TEST(Distortions, NeutralSettingsReproduceThePicture) {
    const Rect r{0, 0, 300, 120};
    // Opaque, so the return to straight alpha is exact.
    const TiledImage img = opaque(ColourMode::rgb, r, [](int x, int y, float* p) {
        for (int c = 0; c < 3; ++c) p[c] = pattern(c, x, y);
    });
    // In each case the first value is the one that makes the filter do nothing: no twist, no
    // pinch, no movement, no blur. The radii and centres after it must then have no effect. Kind
    // 23 is tried both without and with wrapping.
    struct Case {
        cf::FilterKind kind;
        std::vector<float> values;
    } cases[] = {{19, {0, 60}}, {20, {0, 60}}, {23, {0, 0, 0}}, {23, {0, 0, 1}}, {3, {0, 50, 50}}};
    for (const Case& c : cases) {
        const FloatBuffer b = filtered(img, c.kind, c.values, 300, 120, r);
        const FloatBuffer o = read(img, r);
        for (std::size_t i = 0; i < b.data.size(); ++i)
            ASSERT_NEAR(b.data[i], o.data[i], 2e-6f) << int(c.kind);
    }
}

TEST(Distortions, TwirlAndPinchLeaveEverythingBeyondTheRadius) {
    const Rect r{0, 0, 200, 100};
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, r);
    const FloatBuffer o = read(img, r);
    for (cf::FilterKind kind : {cf::FilterKind(19), cf::FilterKind(20)}) {
        // Strong settings, so that a radius applied wrongly would visibly move pixels outside it.
        // The first value differs by kind: 300 degrees for the twirl, 1 for the other.
        const FloatBuffer b = filtered(img, kind, {kind == 19 ? 300.0f : 1.0f, 50}, 200, 100, r);
        // Radius 50 % of half the shorter side: 25 pixels around (100, 50).
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const double dx = x + 0.5 - 100, dy = y + 0.5 - 50;
                // Distances are taken from pixel centres, and the limit is one pixel more than the
                // radius so that the rim itself is not judged. Pixel (125, 50) gives 25.5² + 0.5²
                // = 650.5, under 676, and is skipped; (126, 50) gives 702.5 and is checked.
                if (dx * dx + dy * dy < 26 * 26) continue;
                const float a = o.pixel(x, y)[3];
                for (int c = 0; c < 4; ++c) {
                    // Even unmoved pixels pass through premultiplied colour, so the reference does
                    // the same. With alpha 0.5 a colour of 0.3 becomes 0.15 and returns to 0.3.
                    // With alpha 0 the division is left out and the colour is expected to be 0,
                    // whatever the source stored there.
                    const float want = c < 3 && a > 0.000001f
                                           ? std::clamp(o.pixel(x, y)[c] * a / a, 0.0f, 1.0f)
                                       : c < 3 ? o.pixel(x, y)[c] * a
                                               : a;
                    ASSERT_NEAR(b.pixel(x, y)[c], want, 1e-6f) << int(kind) << " " << x << "," << y;
                }
            }
    }
}

TEST(Distortions, ShiftMovesWholePixelsExactly) {
    const Rect r{0, 0, 300, 40};
    const TiledImage img =
        opaque(ColourMode::gray, r, [](int x, int y, float* p) { p[0] = pattern(0, x, y); });
    const FloatBuffer o = read(img, r);
    // `moved` is the shift reduced to the picture's width of 300: -2000 + 7 * 300 = 100, so a long
    // shift to the left ends up as 100 columns to the right.
    struct Case {
        float across;
        bool wrap;
        int moved;  // columns to the right
    } cases[] = {{50, true, 50}, {-2000, true, 100}, {50, false, 50}};
    for (const Case& c : cases) {
        const FloatBuffer b = filtered(img, 23, {c.across, 0, c.wrap ? 1.0f : 0.0f}, 300, 40, r);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 300; ++x) {
                // Works backwards from the result: column x shows what was `moved` columns to its
                // left. Without wrapping, the first 50 columns have no source in the picture and
                // must be transparent.
                const int from = x - c.moved;
                if (from < 0 && !c.wrap) {
                    ASSERT_EQ(b.pixel(x, y)[1], 0.0f);  // nothing stored left of the picture
                    continue;
                }
                // In C++ the remainder of a negative number is negative or zero, so the width is
                // added before the second remainder. For from = -20 this gives -20 + 300 = 280,
                // the column that wraps round from the right.
                const int sx = (from % 300 + 300) % 300;
                ASSERT_EQ(b.pixel(x, y)[0], o.pixel(sx, y)[0]) << c.across << " " << x;
            }
    }
}

TEST(Distortions, GlassOfDistortionOneMovesNoPixelBeyondHalfAPixel) {
    const Rect r{0, 0, 64, 48};
    // A ramp across: a shift of s pixels changes a value by s / 64.
    const TiledImage img = opaque(ColourMode::gray, Rect{-4, -4, 68, 52},
                                  [](int x, int, float* p) { p[0] = (x + 4) / 128.0f; });
    // The ramp rises by 1 / 128 a column, so half a pixel of movement changes a value by at most
    // 0.5 / 128, about 0.0039. It reaches four pixels past the picture, so a read displaced over
    // the edge still finds the same slope.
    const FloatBuffer b = filtered(img, 22, {1}, 64, 48, r);
    const FloatBuffer o = read(img, r);
    for (std::size_t i = 0; i < b.data.size(); i += 2)
        ASSERT_LE(std::fabs(b.data[i] - o.data[i]), 0.5f / 128.0f + 1e-6f);
}

// Filters whose result depends only on the neighbourhood give the same pixels when the content
// moves by one tile or by an odd amount: no seams at tile borders.
class Seams : public ::testing::TestWithParam<int> {};

TEST_P(Seams, NeighbourhoodKernelsFollowTheirContent) {
    // Inside the picture in both places: content at the picture's edge is held there.
    const Rect r{10, 10, 210, 110};
    const auto kind = cf::FilterKind(GetParam());
    // The content starts in columns 10 to 210, inside the first tile. A shift of 256 puts it at
    // the same place in the second tile; 77 puts it at 87 to 287, across the border at 256. Both
    // stay well within the 600-pixel picture.
    for (std::int64_t shift : {256, 77}) {
        TiledImage a = layer_plane(ColourMode::rgb, SampleDepth::f32, r);
        TiledImage b = layer_plane(ColourMode::rgb, SampleDepth::f32, r, shift);
        const auto f = cf::filter_default_values(kind);
        cf::run_filter(a, f, nullptr, 600, 200, {});
        cf::run_filter(b, f, nullptr, 600, 200, {});
        const Rect moved{std::int32_t(10 + shift), 10, std::int32_t(210 + shift), 110};
        EXPECT_EQ(read(a, r), read(b, moved)) << int(kind) << " by " << shift;
    }
}

// The filter's id becomes the test's name, so it may hold only letters, digits and underscores,
// and no two kinds listed here may share one.
INSTANTIATE_TEST_SUITE_P(Kinds, Seams, ::testing::Values(10, 12, 14, 16, 17), [](const auto& info) {
    return std::string(cf::filter_id(cf::FilterKind(info.param)));
});

TEST(KernelRoute, VisitsOnlyThePictureAndHonoursTheSelectionBounds) {
    TiledImage blank = TiledImage::new_layer_image(pool(), ColourMode::rgb, SampleDepth::u8);
    TiledImage clouds = blank;
    cf::run_filter(clouds, {28, {}}, nullptr, 300, 200, {});
    EXPECT_EQ(clouds.tile_count(), 2u);  // the two tiles of the picture, nothing beyond
    // A selection wholly outside the picture makes a kernel filter do nothing.
    TiledImage sel = TiledImage::new_selection(pool());
    // The selected area begins at column 400, and the picture ends at 300. If the selection's
    // bounds were ignored, the clouds would create the same two tiles as above.
    sel.write_buffer(400, 0, FloatBuffer::filled(50, 50, 1, 1.0f));
    TiledImage out = blank;
    cf::run_filter(out, {28, {}}, &sel, 300, 200, {});
    EXPECT_EQ(out.tile_count(), 0u);
}

TEST(KeepAlpha, ContentMovedOutOfItsTileLeavesItsAlphaBehind) {
    // Content only in tile (0, 0); Shift by 300 without wrap carries it into tile (1, 0) and
    // leaves tile (0, 0) empty in the filtered plane.
    raster::Document doc =
        document(ColourMode::rgb, 600, 200,
                 layer_plane(ColourMode::rgb, SampleDepth::u8, Rect{0, 0, 100, 100}));
    // With the lock on, the alpha must be put back in both tiles: restored in tile (0, 0), which
    // the shift emptied, and set to 0 in tile (1, 0), where the moved content brought its own.
    // Handling just the tiles present in the filtered plane would miss the first.
    doc.layers[0].locks.transparency = true;
    const TiledImage before = pixels(doc);
    ASSERT_TRUE(cf::apply_filter_to_layer(doc, 1, false, nullptr, {23, {300, 0, 0}}, {}).ok());
    const Rect all{0, 0, 600, 200};
    const FloatBuffer a = read(before, all), b = read(pixels(doc), all);
    // Starts at the first alpha and goes four samples at a time; the message gives the pixel's
    // index.
    for (std::size_t i = 3; i < a.data.size(); i += 4) ASSERT_EQ(a.data[i], b.data[i]) << i / 4;
}

TEST(ApplyToLayer, RefusalsChangeNothing) {
    using R = corvel_app::ops::EditRefusal;
    struct Case {
        const char* name;
        std::uint32_t id;
        bool edit_mask;
        void (*setup)(raster::Layer&);
        bool ok;
        // Read only when `ok` is false, so the value in the case that succeeds has no meaning.
        R refusal;
    } cases[] = {
        {"missing", 9, false, [](raster::Layer&) {}, false, R::choose_layer_first},
        {"no mask", 1, true, [](raster::Layer&) {}, false, R::nothing_to_change},
        {"all lock", 1, false, [](raster::Layer& l) { l.locks.all = true; }, false,
         R::layer_locked},
        {"pixel lock", 1, false, [](raster::Layer& l) { l.locks.pixels = true; }, false,
         R::layer_locked},
        {"pixel lock, mask", 1, true,
         [](raster::Layer& l) {
             // The pixel lock protects the layer's pixels and not its mask, so this edit goes
             // through. The mask has to be created first, since editing a missing one is refused
             // with nothing_to_change.
             l.locks.pixels = true;
             l.mask = raster::Mask::create(pool(), true);
         },
         true, R::layer_locked},
        {"group", 1, false, [](raster::Layer& l) { l.kind = raster::GroupContent{}; }, false,
         R::group_has_no_pixels},
        {"fill", 1, false, [](raster::Layer& l) { l.kind = raster::FillContent{}; }, false,
         R::drawn_from_settings},
    };
    for (const Case& c : cases) {
        raster::Document doc =
            document(ColourMode::rgb, 64, 48, layer_plane(ColourMode::rgb, SampleDepth::u8, small));
        c.setup(doc.layers[0]);
        // Taken after the setup, so that it already has the locks or the changed kind and any
        // difference from it comes from the filter call.
        const raster::Document before = doc;
        auto r = cf::apply_filter_to_layer(doc, c.id, c.edit_mask, nullptr, {17, {}}, {});
        EXPECT_EQ(r.ok(), c.ok) << c.name;
        if (!r.ok()) {
            EXPECT_EQ(r.error(), c.refusal) << c.name;
            // Null for the group and fill cases, whose setup replaced the pixel content. For the
            // others the layer must still hold the very same tiles, which is stricter than holding
            // equal values.
            if (auto* px = std::get_if<raster::PixelContent>(&doc.layers[0].kind)) {
                EXPECT_TRUE(px->image.shares_tiles_with(
                    std::get<raster::PixelContent>(before.layers[0].kind).image));
            }
        }
    }
}

TEST(ApplyToLayer, EditingTheMaskIgnoresTheTransparencyLock) {
    raster::Document doc =
        document(ColourMode::rgb, 64, 48, layer_plane(ColourMode::rgb, SampleDepth::u8, small));
    doc.layers[0].locks.transparency = true;
    doc.layers[0].mask = raster::Mask{mask_plane(small), 1.0f, true, true};
    const FloatBuffer before = read(doc.layers[0].mask->image, small);
    ASSERT_TRUE(cf::apply_filter_to_layer(doc, 1, true, nullptr, {17, {}}, {}).ok());
    const FloatBuffer after = read(doc.layers[0].mask->image, small);
    // A mask plane has no alpha of its own, so the lock set above has nothing to protect here and
    // must not undo the edit.
    EXPECT_NE(before, after);
    // The solarize curve worked on the mask's value: 0.3 gives 0.6 and 0.8 gives 0.4. The
    // tolerance is one 8-bit step.
    EXPECT_NEAR(after.pixel(3, 3)[0],
                std::min(2 * std::min(before.pixel(3, 3)[0], 1 - before.pixel(3, 3)[0]), 1.0f),
                1.0f / 255);
}

}  // namespace kernels_test
