// The screen's quick road of a colour transform against the exact one, in the bytes the view
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <lcms2.h>

#include "colour/transform.h"
#include "support/rgb_profiles.h"

namespace screen_road_test {

using colour::RenderingIntent;
using colour::SharedProfile;
using test_support::adobe_primaries;
using test_support::p3_primaries;
using test_support::rgb_profile;
using test_support::srgb_primaries;

namespace {

// The view's byte of a colour value under coverage `a`.
int shown_byte(float v, float a) {
    // Non-finite values count as 0, so plus infinity shows byte 0; without this test it would
    // clamp to 1 and show 255. The tests below build their expected values by the same rule.
    const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    // Adding 0.5 before the cut to int rounds to the nearest level. A value of 0.5 under coverage
    // 0.7 gives 0.5 * 0.7 * 255 + 0.5 = 89.75, so byte 89.
    return int(std::min(255.0f, std::max(0.0f, c * a * 255.0f + 0.5f)));
}

// Every level of the 8-bit cube's twelve edges, then a noisy photo: smooth ramps under grain
// with hard edges between flat patches, deep shadows and saturated colours among them.
std::vector<float> edges_and_photo() {
    std::vector<float> v;
    // An edge has one free channel and the other two held at 0 or 1, so three axes times four
    // corners give the twelve edges, 3072 pixels in all.
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner)
            for (int level = 0; level < 256; ++level) {
                float p[3];
                p[axis] = float(level) / 255.0f;
                // The two bits of the corner number set the fixed channels, counted on from the
                // free one. With axis 1 and corner 2, channel 2 is 0 and channel 0 is 1.
                p[(axis + 1) % 3] = float(corner & 1);
                p[(axis + 2) % 3] = float(corner >> 1);
                v.insert(v.end(), p, p + 3);
            }
    // The fixed seed makes each call within a build return the same pixels, so a failing index
    // points at the same colour on the next run.
    std::mt19937 rng(7);
    std::normal_distribution<float> grain(0.0f, 0.03f);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    constexpr int side = 256;
    float patch[3] = {0.2f, 0.5f, 0.8f};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Column 0 passes this test too, so each row starts with a fresh patch and the
            // starting colour above is never used. A row of 256 gets seven patches, up to 37
            // pixels wide. The product of two uniform draws averages 0.25, which favours the dark
            // end.
            if (x % 37 == 0)
                for (float& c : patch) c = any(rng) * any(rng);  // many dark patches
            const float ramp = float(x + y) / float(2 * side);
            for (int c = 0; c < 3; ++c) {
                // Bands of 32 rows alternate: rows 0 to 31 hold the ramp, rows 32 to 63 the
                // patches. On the ramp red climbs a third as fast as blue and green two thirds as
                // fast, so it is tinted and not neutral.
                const float base = (y / 32) % 2 ? patch[c] : ramp * (c + 1) / 3.0f;
                // The grain can push a value past either end. The callers rely on the clamp: they
                // take these pixels as lying inside the cube, and one of them turns the values
                // into indices of 256-entry tables.
                v.push_back(std::clamp(base + grain(rng), 0.0f, 1.0f));
            }
        }
    return v;
}

const char* cmyk_icc = "/usr/share/color/icc/ghostscript/default_cmyk.icc";  // libgs-common

std::vector<std::uint8_t> read_file(const char* path) {
    // A file that does not open reads as an empty vector, with no error of its own; the failure
    // shows up when the bytes are parsed.
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

const char* newer_cmyk_icc = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

SharedProfile parsed(const char* path) {
    auto p = colour::parse_icc_profile(read_file(path));
    // Failure becomes a null profile, which lets the caller leave out a profile the system lacks.
    return p.ok() ? *p : nullptr;
}

// A printer's CMYK profile of 16-bit tables: curved inks, a cross-talking 17^4 grid and a
// black of L 6 (so black point compensation moves every shadow), written and read back. Into
// Lab as an older profile's 16-bit lut; `newer`, into XYZ as a newer profile's tables with a
// matrix and formula curves after the grid.
SharedProfile made_cmyk_profile(bool newer = false) {
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    // The version steers how Little CMS stores the tables written below: under 4 they become a
    // 16-bit lut, from 4 on the type that can also hold a matrix and further curves. It has to be
    // set before the tags are written.
    cmsSetProfileVersion(h, newer ? 4.3 : 2.1);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, newer ? cmsSigXYZData : cmsSigLabData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // One gamma 1.3 curve serves the four inks, so half ink enters the grid at about 0.41. The
    // stage makes its own copies, which is why this curve is freed separately at the end.
    cmsToneCurve* ink = cmsBuildGamma(nullptr, 1.3);
    cmsToneCurve* inks[4] = {ink, ink, ink, ink};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, inks));
    // With no table given the grid starts empty; the sampler below visits its 17^4 = 83521 nodes
    // and fills in three outputs for each.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    // The callback is a plain function pointer, so the lambda can capture nothing and gets `newer`
    // through the cargo pointer. Returning 1 lets the sampling go on; a 0 would stop it.
    cmsStageSampleCLut16bit(
        grid,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
            const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0,
                         k = in[3] / 65535.0;
            // Each ink mainly absorbs one primary and takes a little of another: full magenta
            // alone leaves green at 0 and red at 0.9. This makes the grid's channels depend on
            // each other.
            const double r = (1 - c) * (1 - 0.1 * m), g = (1 - m) * (1 - 0.15 * y),
                         b = (1 - y) * (1 - 0.1 * c);
            const double cover = std::min(1.0, (c + m + y) / 2.4 + k);
            // Bare paper has cover 0 and r = g = b = 1, so L is 6 + 90 + 4 = 100. Full black has
            // cover 1 and k 1, leaving L 6 with a = b = 0. Full cyan, magenta and yellow without
            // black also end at L 6, as their cover of 1.25 is capped at 1.
            cmsCIELab lab{6 + 90 * (1 - cover) * (1 - k) + 4 * (1 - k) * (r + g + b) / 3,
                          60 * (r - g) * (1 - k), 60 * (g - b) * (1 - k)};
            if (!*static_cast<bool*>(cargo)) {
                // The older lut has its own 16-bit Lab encoding, in which L 100 is 0xFF00 and not
                // 0xFFFF. The newer encoding here would shift each colour when the profile is read
                // back.
                cmsFloat2LabEncodedV2(out, &lab);
                return 1;
            }
            cmsCIEXYZ xyz;
            cmsLab2XYZ(nullptr, &xyz, &lab);
            // Profile XYZ is stored in 16 bits with 1.0 at 32768, so values just under 2 still
            // fit. A Y of 1 gives 32768; the clamp keeps a negative or too large value from
            // wrapping in the cast.
            const double v[3] = {xyz.X, xyz.Y, xyz.Z};
            for (int i = 0; i < 3; ++i)
                out[i] = cmsUInt16Number(std::clamp(v[i] * 32768.0 + 0.5, 0.0, 65535.0));
            return 1;
        },
        &newer, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, grid);
    if (newer) {
        // The newer table type has a fixed order of stages: curves, grid, curves, matrix, curves.
        // The straight curves change no value but fill the places on both sides of the matrix, so
        // that the pipeline has a shape the library can write.
        cmsToneCurve* straight = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* three[3] = {straight, straight, straight};
        // Each row sums to 1, so equal X, Y and Z pass unchanged while other colours are mixed
        // slightly. A road that skipped the matrix would therefore give different colours.
        const double mix[9] = {0.97, 0.02, 0.01, 0.01, 0.98, 0.01, 0.0, 0.03, 0.97};
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, mix, nullptr));
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, three));
        cmsFreeToneCurve(straight);
    }
    // Tag 0 serves the perceptual intent and tag 1 the relative colorimetric one. Both get the
    // same pipeline, so the two intents start from the same table. Writing copies it, so the
    // pipeline can be freed right after.
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    cmsWriteTag(h, cmsSigAToB1Tag, lut);
    cmsPipelineFree(lut);
    cmsFreeToneCurve(ink);
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size; the second one fills a buffer of
    // that size.
    cmsSaveProfileToMem(h, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    const bool saved = cmsSaveProfileToMem(h, bytes.data(), &size);
    // The profile is closed before the result is looked at, so the failing path releases it as
    // well.
    cmsCloseProfile(h);
    if (!saved) return nullptr;
    auto p = colour::parse_icc_profile(bytes);
    return p.ok() ? *p : nullptr;
}

struct Pair {
    std::string name;
    SharedProfile source, target;
};

// The pairs vary the curves on both sides, between formula and sampled ones, since the quick road
// has to follow the source's curve as well as the screen's.
std::vector<Pair> matrix_shaper_pairs() {
    return {
        {"Display P3 to sRGB", rgb_profile(p3_primaries), rgb_profile(srgb_primaries)},
        {"Adobe RGB to sRGB", rgb_profile(adobe_primaries, false, true), colour::srgb_profile()},
        {"P3 as 1024 samples to sRGB", rgb_profile(p3_primaries, true), colour::srgb_profile()},
        {"sRGB to a Display P3 screen", colour::srgb_profile(), rgb_profile(p3_primaries)},
        {"sRGB to a plain gamma 2.2 screen", colour::srgb_profile(),
         rgb_profile(adobe_primaries, false, true)},
        {"Adobe RGB to P3 samples", rgb_profile(adobe_primaries, false, true),
         rgb_profile(p3_primaries, true)},
    };
}

TEST(ScreenRoad, MatrixShaperPairsShowWithinOneLevelOfTheExactRoad) {
    const std::vector<float> in = edges_and_photo();
    const std::size_t n = in.size() / 3;
    for (const Pair& pair : matrix_shaper_pairs()) {
        SCOPED_TRACE(pair.name);
        for (const RenderingIntent intent :
             {RenderingIntent::relative_colorimetric, RenderingIntent::perceptual}) {
            auto t = colour::PixelTransform::make(pair.source, pair.target, true, intent);
            ASSERT_TRUE(t.ok());
            // Without this check the test could pass for nothing: a transform that fell back to
            // the exact road would agree with it trivially.
            EXPECT_TRUE((*t)->has_quick_screen_road());
            std::vector<float> exact(in.size()), shown(in.size());
            ASSERT_TRUE((*t)->run(in.data(), exact.data(), n).ok());
            ASSERT_TRUE((*t)->run_for_screen(in.data(), shown.data(), n).ok());
            int worst = 0;
            for (std::size_t i = 0; i < in.size(); ++i) {
                // This looks at the raw float because `shown_byte` clamps and would hide a value
                // such as 1.2. A NaN fails both comparisons.
                EXPECT_TRUE(shown[i] >= 0 && shown[i] <= 1) << i;
                // Lower coverage moves the values across other rounding borders than full coverage
                // does, so each colour is compared at three scales.
                for (const float a : {1.0f, 0.7f, 0.33f})
                    worst = std::max(worst,
                                     std::abs(shown_byte(shown[i], a) - shown_byte(exact[i], a)));
            }
            // One level has to be allowed, because two nearly equal values can fall on either side
            // of a rounding border: 100.499 and 100.501 on the 255 scale show as 100 and 101.
            EXPECT_LE(worst, 1);
        }
    }
}

// A run of pixels goes eight at a time where the processor can; one pixel alone never does.
TEST(ScreenRoad, ARunGivesTheBitsOfItsPixelsOneAtATime) {
    const std::vector<float> in = edges_and_photo();
    const std::size_t n = in.size() / 3;
    for (const Pair& pair : matrix_shaper_pairs()) {
        SCOPED_TRACE(pair.name);
        auto t = colour::PixelTransform::make(pair.source, pair.target, true,
                                              RenderingIntent::relative_colorimetric);
        ASSERT_TRUE(t.ok());
        std::vector<float> run(in.size()), single(in.size());
        ASSERT_TRUE((*t)->run_for_screen(in.data(), run.data(), n).ok());
        // The same pixels go through the same transform, one call each, written to the place they
        // have in the full run so that the two buffers can be compared index by index.
        for (std::size_t p = 0; p < n; ++p)
            ASSERT_TRUE((*t)->run_for_screen(&in[p * 3], &single[p * 3], 1).ok());
        std::size_t differing = 0;
        // Differences are counted and checked once, so a broken road gives one failure per pair
        // and not thousands. A NaN on either side counts as a difference.
        for (std::size_t i = 0; i < in.size(); ++i) differing += run[i] != single[i];
        EXPECT_EQ(differing, 0u);
    }
}

// An 8-bit picture's channels take 256 values each: their linear light looked up once, the
// pixels then run from it, give the whole road's bits.
TEST(ScreenRoad, LinearLightByChannelGivesTheBitsOfTheWholeRoad) {
    const std::vector<float> in = edges_and_photo();
    const std::size_t n = in.size() / 3;
    std::vector<float> levels(256);
    for (std::size_t i = 0; i < 256; ++i) levels[i] = float(i) / 255.0f;
    for (const Pair& pair : matrix_shaper_pairs()) {
        SCOPED_TRACE(pair.name);
        auto t = colour::PixelTransform::make(pair.source, pair.target, true,
                                              RenderingIntent::relative_colorimetric);
        ASSERT_TRUE(t.ok());
        std::vector<float> bytes_in(in.size()), linear(in.size());
        // Each value moves to its nearest 8-bit level, taken from `levels` itself, so the whole
        // road later sees exactly the floats the tables were built from. 0.503 becomes 128 / 255.
        for (std::size_t i = 0; i < in.size(); ++i)
            bytes_in[i] = levels[std::size_t(std::lround(in[i] * 255.0f))];
        float table[3][256];
        // Each channel gets its own table, since a profile may have a different curve for each.
        for (std::size_t c = 0; c < 3; ++c)
            ASSERT_TRUE((*t)->screen_linear_light(c, levels.data(), table[c], 256));
        // Pixels are interleaved, so i % 3 is the channel. Multiplying by 255 and rounding
        // recovers the level that was stored: 128 / 255 leads back to entry 128.
        for (std::size_t i = 0; i < in.size(); ++i)
            linear[i] = table[i % 3][std::size_t(std::lround(bytes_in[i] * 255.0f))];
        std::vector<float> whole(in.size()), halves(in.size());
        // The whole road runs on the snapped values and not on the photo's own; otherwise the
        // snapping itself would show up as differences.
        ASSERT_TRUE((*t)->run_for_screen(bytes_in.data(), whole.data(), n).ok());
        (*t)->run_for_screen_from_linear(linear.data(), halves.data(), n);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < in.size(); ++i) differing += whole[i] != halves[i];
        EXPECT_EQ(differing, 0u);
    }
    // Out of range, or a road that is not the sampled one between RGB profiles: nothing.
    auto p3 = colour::PixelTransform::make(rgb_profile(p3_primaries), colour::srgb_profile(), true,
                                           RenderingIntent::relative_colorimetric);
    // The first value is in range and the second is not. The -1 put in the output beforehand shows
    // that a refused call leaves even the slot of the good value untouched.
    const float outside[2] = {0.5f, 1.5f};
    float linear[2] = {-1, -1};
    EXPECT_FALSE((*p3)->screen_linear_light(0, outside, linear, 2));
    EXPECT_EQ(linear[0], -1.0f);
    auto lab = colour::PixelTransform::make(colour::lab_profile(), colour::srgb_profile(), true,
                                            RenderingIntent::relative_colorimetric);
    // A count of 1 passes just the 0.5, which is in range, so the refusal can come only from the
    // kind of transform.
    EXPECT_FALSE((*lab)->screen_linear_light(0, outside, linear, 1));
}

TEST(ScreenRoad, ColoursOutsideTheCubeTakeTheExactRoadAmongTheirNeighbours) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Eight pixels, four inside the cube and four outside, are mixed so that one group of eight
    // holds both kinds. The inside ones include black and white, the ends of the range.
    const std::vector<float> in = {0.2f, 0.4f, 0.6f, 1.5f, -0.2f, 0.5f, 0.0f, 0.0f,
                                   0.0f, nan,  0.3f, 0.3f, inf,   0.2f, 0.3f, 1.0f,
                                   1.0f, 1.0f, -inf, 0.5f, 0.5f,  0.9f, 0.1f, 0.05f};
    const std::size_t n = in.size() / 3;
    auto t = colour::PixelTransform::make(rgb_profile(p3_primaries), colour::srgb_profile(), true,
                                          RenderingIntent::relative_colorimetric);
    ASSERT_TRUE(t.ok());
    std::vector<float> exact(in.size()), shown(in.size());
    ASSERT_TRUE((*t)->run(in.data(), exact.data(), n).ok());
    ASSERT_TRUE((*t)->run_for_screen(in.data(), shown.data(), n).ok());
    for (std::size_t p = 0; p < n; ++p) {
        // NaN fails both comparisons, so a pixel with one NaN channel counts as outside, like one
        // with a channel at 1.5.
        const bool inside =
            std::all_of(&in[p * 3], &in[p * 3 + 3], [](float v) { return v >= 0 && v <= 1; });
        for (std::size_t c = 0; c < 3; ++c) {
            const float e = exact[p * 3 + c];
            const float want = std::isfinite(e) ? std::clamp(e, 0.0f, 1.0f) : 0.0f;
            // Inside colours may differ by one level. Outside ones must equal the clamped exact
            // result as floats, which shows that they took the exact road and that their
            // neighbours did not disturb them.
            if (inside)
                EXPECT_LE(std::abs(shown_byte(shown[p * 3 + c], 1) - shown_byte(want, 1)), 1) << p;
            else
                EXPECT_EQ(shown[p * 3 + c], want) << p << " " << c;
        }
    }
}

TEST(ScreenRoad, OtherTransformsShowTheExactRoadClamped) {
    struct Case {
        std::string name;
        SharedProfile source, target;
        RenderingIntent intent;
    };
    std::vector<Case> cases = {
        {"absolute colorimetric", rgb_profile(p3_primaries), colour::srgb_profile(),
         RenderingIntent::absolute_colorimetric},
        {"gray", colour::gray_gamma_profile(2.2f), colour::srgb_profile(),
         RenderingIntent::relative_colorimetric},
    };
    // A CMYK profile of lookup tables at absolute colorimetric: its white scaling is the
    // library's alone.
    auto ink = colour::parse_icc_profile(read_file(cmyk_icc));
    // The profile comes from the system, so this case is simply left out where it is not
    // installed; the two cases above need no file.
    if (ink.ok())
        cases.push_back({"CMYK profile at absolute colorimetric", *ink, colour::srgb_profile(),
                         RenderingIntent::absolute_colorimetric});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = colour::PixelTransform::make(c.source, c.target, true, c.intent);
        ASSERT_TRUE(t.ok());
        EXPECT_FALSE((*t)->has_quick_screen_road());
        const std::size_t sc = std::size_t(colour::channel_count(c.source->space()));
        std::vector<float> in;
        // Channel k steps by k + 3 modulo 64, so the channels run at different rates. At i = 10
        // channel 1 is 40 / 63, about 0.63. For gray the step of 3 reaches each of the 64 levels
        // once.
        for (int i = 0; i < 64; ++i)
            for (std::size_t k = 0; k < sc; ++k)
                in.push_back(c.source->space() == colour::ColourSpace::lab
                                 ? (k == 0 ? float(i) * 1.5f : float(i * 4 - 128))
                                 : float((i * (k + 3)) % 64) / 63.0f);
        const std::size_t n = in.size() / sc;
        std::vector<float> exact(n * 3), shown(n * 3);
        ASSERT_TRUE((*t)->run(in.data(), exact.data(), n).ok());
        ASSERT_TRUE((*t)->run_for_screen(in.data(), shown.data(), n).ok());
        // There is no tolerance here: without a quick road the output has to be the exact result
        // itself, clamped, with non-finite values shown as 0.
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_EQ(shown[i], std::isfinite(exact[i]) ? std::clamp(exact[i], 0.0f, 1.0f) : 0.0f)
                << i;
    }
}

// Lab over and past its range, ink amounts over and past 0..1 on a lattice, every 8-bit level
// of the range's edges, random colours and a few non-finite ones.
std::vector<float> lab_or_ink_colours(colour::ColourSpace space) {
    const bool lab = space == colour::ColourSpace::lab;
    const std::size_t dims = lab ? 3 : 4;
    const float low[3] = {0, -128, -128}, high[3] = {100, 127, 127};
    // Maps a position of 0..1 to the channel's own range. Ink is already in 0..1, so the
    // three-entry limits are read only for Lab and a fourth channel never indexes them.
    const auto value = [&](std::size_t d, float t) {
        return lab ? low[d] + t * (high[d] - low[d]) : t;
    };
    std::vector<float> v;
    // The lattice has 19^3 = 6859 Lab colours or 11^4 = 14641 ink colours; four channels need a
    // coarser step to keep the count low.
    const int n = lab ? 19 : 11;
    std::size_t cells = 1;
    for (std::size_t d = 0; d < dims; ++d) cells *= std::size_t(n);
    for (std::size_t i = 0; i < cells; ++i) {
        // The index is read as a number in base n, one digit per channel. Dividing by n - 3 and
        // taking off 0.1 carries the lattice past both ends: ink from -0.1 to 1.15, L from -10 to
        // 102.5. Ink index 25 has the digits 3, 2, 0, 0 and gives 0.275, 0.15, -0.1, -0.1.
        std::size_t rest = i;
        for (std::size_t d = 0; d < dims; ++d, rest /= std::size_t(n))
            v.push_back(value(d, float(rest % std::size_t(n)) / float(n - 3) - 0.1f));
    }
    for (std::size_t axis = 0; axis < dims; ++axis)
        for (std::size_t corner = 0; corner < (std::size_t(1) << (dims - 1)); ++corner)
            for (int level = 0; level < 256; ++level)
                for (std::size_t d = 0; d < dims; ++d) {
                    // k is the distance from the moving channel, so 0 is that channel and the
                    // others read bit k - 1 of the corner. With four inks, axis 2 and corner 5,
                    // channel 3 is 1, channel 0 is 0 and channel 1 is 1. Adding dims first keeps
                    // the unsigned subtraction from wrapping.
                    const std::size_t k = (d + dims - axis) % dims;
                    v.push_back(
                        value(d, k == 0 ? float(level) / 255.0f : float((corner >> (k - 1)) & 1)));
                }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
        for (std::size_t d = 0; d < dims; ++d) v.push_back(value(d, any(rng)));
    const float inf = std::numeric_limits<float>::infinity();
    // The odd value sits in the second channel with the others at mid range, giving three colours
    // with one bad channel each.
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
        for (std::size_t d = 0; d < dims; ++d) v.push_back(d == 1 ? odd : value(d, 0.5f));
    return v;
}

// Lab and the built-in CMYK reach XYZ by formulas, an ICC CMYK profile by its own tables; the
// screen's curves are sampled after. A pair whose check finds a colour off by more than a
// quarter of a level shows the exact road.
TEST(ScreenRoad, LabAndCmykShowWithinOneLevelOfTheExactRoad) {
    using enum RenderingIntent;
    // `quick` is the road the transform is expected to choose, so a silent fall back to the exact
    // road fails the test just as a wrongly accepted quick one does.
    struct Case {
        std::string name;
        SharedProfile source, target;
        std::vector<RenderingIntent> intents;
        bool quick;
    };
    const std::vector<RenderingIntent> all = {relative_colorimetric, perceptual,
                                              absolute_colorimetric};
    // Deep shadows fall between the samples of this screen's steep start.
    const SharedProfile steep = rgb_profile(adobe_primaries, true, true);
    std::vector<Case> cases = {
        {"Lab to sRGB", colour::lab_profile(), colour::srgb_profile(), all, true},
        {"Lab to a Display P3 screen", colour::lab_profile(), rgb_profile(p3_primaries), all, true},
        {"Generic CMYK to sRGB", colour::generic_cmyk_profile(), colour::srgb_profile(), all, true},
        {"Generic CMYK to a Display P3 screen", colour::generic_cmyk_profile(),
         rgb_profile(p3_primaries), all, true},
        {"Lab to a gamma 2.2 screen of samples",
         colour::lab_profile(),
         steep,
         {relative_colorimetric, perceptual},
         false},
        {"Generic CMYK to a gamma 2.2 screen of samples",
         colour::generic_cmyk_profile(),
         steep,
         {relative_colorimetric, perceptual},
         false},
    };
    // Profiles of lookup tables: an older one with a 16-bit table into Lab, a newer one with
    // its tables into XYZ, and one made here, 17 nodes a side into Lab with a black that is
    // not black. The first and the last reach shadows the steep screen's samples miss.
    struct Icc {
        std::string name;
        SharedProfile profile;
        bool deep_shadows;
    };
    const std::vector<Icc> icc = {
        {"ICC CMYK (Lab, 16-bit table)", parsed(cmyk_icc), true},
        {"ICC CMYK (XYZ, newer tables)", parsed(newer_cmyk_icc), false},
        {"ICC CMYK made here", made_cmyk_profile(), true},
        {"newer ICC CMYK made here", made_cmyk_profile(true), false},
    };
    for (const auto& [name, profile, deep_shadows] : icc) {
        if (!profile) continue;  // the system's profiles are not installed
        // Absolute colorimetric is left out for the table profiles, because the test above expects
        // them to take the exact road at that intent.
        cases.push_back({name + " to sRGB",
                         profile,
                         colour::srgb_profile(),
                         {relative_colorimetric, perceptual},
                         true});
        cases.push_back({name + " to a Display P3 screen",
                         profile,
                         rgb_profile(p3_primaries),
                         {relative_colorimetric, perceptual},
                         true});
        if (deep_shadows)
            cases.push_back({name + " to a gamma 2.2 screen of samples",
                             profile,
                             steep,
                             {relative_colorimetric, perceptual},
                             false});
    }
    // The loop skips null profiles, which is right for the system's two but would also hide a
    // failure of the two built here. This check keeps their cases from vanishing unnoticed.
    ASSERT_TRUE(icc[2].profile && icc[3].profile) << "a profile made here did not read back";
    for (const Case& c : cases) {
        const std::vector<float> in = lab_or_ink_colours(c.source->space());
        const std::size_t n = in.size() / std::size_t(colour::channel_count(c.source->space()));
        for (const RenderingIntent intent : c.intents) {
            SCOPED_TRACE(c.name + " intent " + std::to_string(int(intent)));
            auto t = colour::PixelTransform::make(c.source, c.target, true, intent);
            ASSERT_TRUE(t.ok());
            EXPECT_EQ((*t)->has_quick_screen_road(), c.quick);
            std::vector<float> exact(n * 3), shown(n * 3), single(n * 3);
            ASSERT_TRUE((*t)->run(in.data(), exact.data(), n).ok());
            ASSERT_TRUE((*t)->run_for_screen(in.data(), shown.data(), n).ok());
            const std::size_t sc = in.size() / n;
            // Checking every seventh pixel alone keeps the run short. Seven shares no factor with
            // eight, so the chosen pixels land on each position within a group of eight in turn.
            for (std::size_t p = 0; p < n; p += 7)
                ASSERT_TRUE((*t)->run_for_screen(&in[p * sc], &single[p * 3], 1).ok());
            int worst = 0;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < exact.size(); ++i) {
                EXPECT_TRUE(shown[i] >= 0 && shown[i] <= 1) << i;
                for (const float a : {1.0f, 0.7f, 0.33f})
                    worst = std::max(worst,
                                     std::abs(shown_byte(shown[i], a) - shown_byte(exact[i], a)));
                // i / 3 is the pixel, and the test for 7 matches the stride above. The other
                // entries of `single` were never written and still hold 0, so they must not be
                // compared.
                differing += (i / 3) % 7 == 0 && single[i] != shown[i];
                if (!c.quick) {
                    EXPECT_EQ(shown[i],
                              std::isfinite(exact[i]) ? std::clamp(exact[i], 0.0f, 1.0f) : 0.0f);
                }
            }
            EXPECT_LE(worst, 1);
            EXPECT_EQ(differing, 0u);
        }
    }
}

}  // namespace
}  // namespace screen_road_test
