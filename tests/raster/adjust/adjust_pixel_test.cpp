// The per-pixel formulas against golden pixels from an independent reference
// (golden_reference.py), and the behaviour at the edges of their settings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "raster/adjust_pixel.h"

namespace adjust_pixel_test {

using raster::Rgb;
using records::Adjustment;
namespace adjust = records::adjust;

namespace {

// The table is built once, on the first call, and the returned reference stays valid until the
// program ends, so a test can hold a reference to an entry. The keys are the link to the golden
// rows, which name their settings by key. Some kinds appear under several keys because a flag or
// an optional part changes the result, as with the plain, ranged and colorizing hue-saturation
// entries.
const std::map<std::string, Adjustment>& settings() {
    static const std::map<std::string, Adjustment> m = {
        {"bc", adjust::BrightnessContrast{30, 20, false}},
        {"bc legacy", adjust::BrightnessContrast{-45, -25, true}},
        {"hs", adjust::HueSaturation{40, -30, 10, false, {}}},
        {"hs ranges", adjust::HueSaturation{0, 0, 0, false, {{{330, 345, 15, 30}, 20, 30, -10}}}},
        {"hs colorize", adjust::HueSaturation{200, 60, -20, true, {}}},
        {"vib", adjust::Vibrance{60, -20}},
        {"cbal", adjust::ColorBalance{{20, -10, 0}, {0, 30, -30}, {-40, 0, 40}, false}},
        {"cbal pres", adjust::ColorBalance{{20, -10, 0}, {0, 30, -30}, {-40, 0, 40}, true}},
        {"bw", adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, std::nullopt}},
        {"bw tint",
         adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{0.9f, 0.7f, 0.4f}}},
        {"expo", adjust::Exposure{0.7f, 0.02f, 1.3f}},
        {"thr", adjust::Threshold{0.45f}},
        {"gmap",
         adjust::GradientMap{
             {{0.2f, {0.1f, 0, 0.4f}}, {0.6f, {0.9f, 0.5f, 0.1f}}, {0.9f, {1, 1, 0.8f}}}, false}},
        {"gmap rev",
         adjust::GradientMap{{{0.2f, {0.1f, 0, 0.4f}}, {0.6f, {0.9f, 0.5f, 0.1f}}}, true}},
        {"pf", adjust::PhotoFilter{{1.0f, 0.6f, 0.2f}, 0.4f, false}},
        {"pf pres", adjust::PhotoFilter{{1.0f, 0.6f, 0.2f}, 0.4f, true}},
        {"mixer",
         adjust::ChannelMixer{{{{80, 20, 0, 0}, {10, 70, 20, 5}, {0, 30, 90, -10}}}, false}},
        {"mixer mono", adjust::ChannelMixer{{{{30, 60, 10, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, true}},
        {"selc reds", adjust::SelectiveColor{0, {50, -20, 10, 20}}},
        {"selc neutrals", adjust::SelectiveColor{7, {10, 20, -30, 0}}},
        {"selc whites", adjust::SelectiveColor{6, {0, 0, 40, -50}}},
        {"repl", adjust::ReplaceColor{10, 40, 30, -20, 10}},
        {"shl", adjust::ShadowsHighlights{40, 30}},
    };
    return m;
}

// One expected result: the settings stored under the key setting, applied to the pixel in, must
// give out. The pointer refers to a string literal, so nothing has to own it.
struct Golden {
    const char* setting;
    Rgb in, out;
};

// Each setting meets the same four pixels: reddish, bluish, mid grey and bright yellow. The values
// can be traced by hand. For mixer and the first pixel, red is 0.8 * 0.8 + 0.2 * 0.3 = 0.7 and
// green is 0.1 * 0.8 + 0.7 * 0.3 + 0.2 * 0.2 + 0.05 = 0.38, where 0.05 is the constant 5. For thr
// the same pixel has luminance 0.3 * 0.8 + 0.59 * 0.3 + 0.11 * 0.2 = 0.439, just under the level
// 0.45, so it turns black.
const Golden golden[] = {
    {"bc", {0.8f, 0.3f, 0.2f}, {0.9267766f, 0.370427f, 0.2380986f}},
    {"bc", {0.1f, 0.6f, 0.9f}, {0.08868507f, 0.7182885f, 1.0f}},
    {"bc", {0.5f, 0.5f, 0.5f}, {0.6081424f, 0.6081424f, 0.6081424f}},
    {"bc", {0.95f, 0.9f, 0.2f}, {1.0f, 1.0f, 0.2380986f}},
    {"bc legacy", {0.8f, 0.3f, 0.2f}, {0.6125f, 0.2375f, 0.1625f}},
    {"bc legacy", {0.1f, 0.6f, 0.9f}, {0.0875f, 0.4625f, 0.6875f}},
    {"bc legacy", {0.5f, 0.5f, 0.5f}, {0.3875f, 0.3875f, 0.3875f}},
    {"bc legacy", {0.95f, 0.9f, 0.2f}, {0.725f, 0.6875f, 0.1625f}},
    {"hs", {0.8f, 0.3f, 0.2f}, {0.739f, 0.676f, 0.361f}},
    {"hs", {0.1f, 0.6f, 0.9f}, {0.319f, 0.298f, 0.802f}},
    {"hs", {0.5f, 0.5f, 0.5f}, {0.55f, 0.55f, 0.55f}},
    {"hs", {0.95f, 0.9f, 0.2f}, {0.57025f, 0.85375f, 0.38125f}},
    {"hs ranges", {0.8f, 0.3f, 0.2f}, {0.774f, 0.45f, 0.126f}},
    {"hs ranges", {0.1f, 0.6f, 0.9f}, {0.1f, 0.6f, 0.9f}},
    {"hs ranges", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"hs ranges", {0.95f, 0.9f, 0.2f}, {0.95f, 0.9f, 0.2f}},
    {"hs colorize", {0.8f, 0.3f, 0.2f}, {0.1096f, 0.4296f, 0.5896f}},
    {"hs colorize", {0.1f, 0.6f, 0.9f}, {0.1448f, 0.4648f, 0.6248f}},
    {"hs colorize", {0.5f, 0.5f, 0.5f}, {0.1584f, 0.4784f, 0.6384f}},
    {"hs colorize", {0.95f, 0.9f, 0.2f}, {0.5390604f, 0.7130201f, 0.8f}},
    {"vib", {0.8f, 0.3f, 0.2f}, {0.797112f, 0.301112f, 0.201912f}},
    {"vib", {0.1f, 0.6f, 0.9f}, {0.139832f, 0.587832f, 0.856632f}},
    {"vib", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"vib", {0.95f, 0.9f, 0.2f}, {0.94104f, 0.89504f, 0.25104f}},
    {"cbal", {0.8f, 0.3f, 0.2f}, {0.7929279f, 0.3581476f, 0.1646605f}},
    {"cbal", {0.1f, 0.6f, 0.9f}, {0.0800711f, 0.6615488f, 0.8717445f}},
    {"cbal", {0.5f, 0.5f, 0.5f}, {0.475f, 0.5625f, 0.475f}},
    {"cbal", {0.95f, 0.9f, 0.2f}, {0.8121756f, 0.9394146f, 0.299722f}},
    {"cbal pres", {0.8f, 0.3f, 0.2f}, {0.7646298f, 0.3298495f, 0.1363624f}},
    {"cbal pres", {0.1f, 0.6f, 0.9f}, {0.05284405f, 0.6343218f, 0.8445175f}},
    {"cbal pres", {0.5f, 0.5f, 0.5f}, {0.448375f, 0.535875f, 0.448375f}},
    {"cbal pres", {0.95f, 0.9f, 0.2f}, {0.8192989f, 0.9465379f, 0.3068453f}},
    {"bw", {0.8f, 0.3f, 0.2f}, {0.46f, 0.46f, 0.46f}},
    {"bw", {0.1f, 0.6f, 0.9f}, {0.46f, 0.46f, 0.46f}},
    {"bw", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"bw", {0.95f, 0.9f, 0.2f}, {0.64f, 0.64f, 0.64f}},
    {"bw tint", {0.8f, 0.3f, 0.2f}, {0.633f, 0.433f, 0.133f}},
    {"bw tint", {0.1f, 0.6f, 0.9f}, {0.633f, 0.433f, 0.133f}},
    {"bw tint", {0.5f, 0.5f, 0.5f}, {0.673f, 0.473f, 0.173f}},
    {"bw tint", {0.95f, 0.9f, 0.2f}, {0.813f, 0.613f, 0.313f}},
    {"expo", {0.8f, 0.3f, 0.2f}, {1.000311f, 0.5023431f, 0.397187f}},
    {"expo", {0.1f, 0.6f, 0.9f}, {0.3009625f, 0.8092984f, 1.092252f}},
    {"expo", {0.5f, 0.5f, 0.5f}, {0.709739f, 0.709739f, 0.709739f}},
    {"expo", {0.95f, 0.9f, 0.2f}, {1.137434f, 1.092252f, 0.397187f}},
    {"thr", {0.8f, 0.3f, 0.2f}, {0.0f, 0.0f, 0.0f}},
    {"thr", {0.1f, 0.6f, 0.9f}, {1.0f, 1.0f, 1.0f}},
    {"thr", {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}},
    {"thr", {0.95f, 0.9f, 0.2f}, {1.0f, 1.0f, 1.0f}},
    {"gmap", {0.8f, 0.3f, 0.2f}, {0.578f, 0.29875f, 0.22075f}},
    {"gmap", {0.1f, 0.6f, 0.9f}, {0.666f, 0.35375f, 0.18775f}},
    {"gmap", {0.5f, 0.5f, 0.5f}, {0.7f, 0.375f, 0.175f}},
    {"gmap", {0.95f, 0.9f, 0.2f}, {0.9793333f, 0.8966667f, 0.6553333f}},
    {"gmap rev", {0.8f, 0.3f, 0.2f}, {0.822f, 0.45125f, 0.12925f}},
    {"gmap rev", {0.1f, 0.6f, 0.9f}, {0.734f, 0.39625f, 0.16225f}},
    {"gmap rev", {0.5f, 0.5f, 0.5f}, {0.7f, 0.375f, 0.175f}},
    {"gmap rev", {0.95f, 0.9f, 0.2f}, {0.1f, 0.0f, 0.4f}},
    {"pf", {0.8f, 0.3f, 0.2f}, {0.8f, 0.252f, 0.136f}},
    {"pf", {0.1f, 0.6f, 0.9f}, {0.1f, 0.504f, 0.612f}},
    {"pf", {0.5f, 0.5f, 0.5f}, {0.5f, 0.42f, 0.34f}},
    {"pf", {0.95f, 0.9f, 0.2f}, {0.95f, 0.756f, 0.136f}},
    {"pf pres", {0.8f, 0.3f, 0.2f}, {0.83536f, 0.28736f, 0.17136f}},
    {"pf pres", {0.1f, 0.6f, 0.9f}, {0.18832f, 0.59232f, 0.70032f}},
    {"pf pres", {0.5f, 0.5f, 0.5f}, {0.5648f, 0.4848f, 0.4048f}},
    {"pf pres", {0.95f, 0.9f, 0.2f}, {1.0f, 0.8459412f, 0.3535882f}},
    {"mixer", {0.8f, 0.3f, 0.2f}, {0.7f, 0.38f, 0.17f}},
    {"mixer", {0.1f, 0.6f, 0.9f}, {0.2f, 0.66f, 0.89f}},
    {"mixer", {0.5f, 0.5f, 0.5f}, {0.5f, 0.55f, 0.5f}},
    {"mixer", {0.95f, 0.9f, 0.2f}, {0.94f, 0.815f, 0.35f}},
    {"mixer mono", {0.8f, 0.3f, 0.2f}, {0.44f, 0.44f, 0.44f}},
    {"mixer mono", {0.1f, 0.6f, 0.9f}, {0.48f, 0.48f, 0.48f}},
    {"mixer mono", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"mixer mono", {0.95f, 0.9f, 0.2f}, {0.845f, 0.845f, 0.845f}},
    {"selc reds", {0.8f, 0.3f, 0.2f}, {0.58125f, 0.3f, 0.10625f}},
    {"selc reds", {0.1f, 0.6f, 0.9f}, {0.1f, 0.6f, 0.9f}},
    {"selc reds", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"selc reds", {0.95f, 0.9f, 0.2f}, {0.9315789f, 0.9f, 0.1921053f}},
    {"selc neutrals", {0.8f, 0.3f, 0.2f}, {0.789025f, 0.27805f, 0.232925f}},
    {"selc neutrals", {0.1f, 0.6f, 0.9f}, {0.09463333f, 0.5892667f, 0.9161f}},
    {"selc neutrals", {0.5f, 0.5f, 0.5f}, {0.45f, 0.4f, 0.65f}},
    {"selc neutrals", {0.95f, 0.9f, 0.2f}, {0.9465895f, 0.8931789f, 0.2102316f}},
    {"selc whites", {0.8f, 0.3f, 0.2f}, {0.8f, 0.3f, 0.2f}},
    {"selc whites", {0.1f, 0.6f, 0.9f}, {0.1f, 0.6f, 0.9f}},
    {"selc whites", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"selc whites", {0.95f, 0.9f, 0.2f}, {1.0f, 1.0f, 0.223f}},
    {"repl", {0.8f, 0.3f, 0.2f}, {0.766f, 0.622f, 0.334f}},
    {"repl", {0.1f, 0.6f, 0.9f}, {0.1f, 0.6f, 0.9f}},
    {"repl", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {"repl", {0.95f, 0.9f, 0.2f}, {0.95f, 0.9f, 0.2f}},
    {"shl", {0.8f, 0.3f, 0.2f}, {0.7873548f, 0.3424662f, 0.2534885f}},
    {"shl", {0.1f, 0.6f, 0.9f}, {0.1535352f, 0.6004645f, 0.8686221f}},
    {"shl", {0.5f, 0.5f, 0.5f}, {0.5075f, 0.5075f, 0.5075f}},
    {"shl", {0.95f, 0.9f, 0.2f}, {0.8302312f, 0.7868663f, 0.1797581f}},
};

// Runs each golden row through adjust_rgb and notes which kinds were met, so that removing the
// last row of a kind fails the test instead of quietly shrinking it.
TEST(AdjustRgb, GoldenPixelsOfEveryFormulaKind) {
    std::set<std::string> kinds;
    for (const Golden& g : golden) {
        // at() throws for a key that is not in the table, so a misspelt setting name in a golden
        // row fails the test rather than being skipped.
        const Adjustment& a = settings().at(g.setting);
        // The name comes from the adjustment itself, not from the key, so hs, hs ranges and hs
        // colorize count as one kind.
        kinds.insert(std::string(records::adjustment_kind_name(records::kind_of(a))));
        Rgb out = raster::adjust_rgb(a, g.in);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[c], g.out[c], 2e-5) << g.setting << " (" << g.in[0] << ", " << g.in[1]
                                                << ", " << g.in[2] << ") channel " << c;
    }
    // The 23 keys of the table fall into 13 kinds. A new formula kind needs settings, golden rows
    // and a higher number here.
    EXPECT_EQ(kinds.size(), 13u);  // every kind that is not table-driven
}

// A bare settings struct converts to Adjustment at the call and a braced list becomes the pixel,
// which keeps the edge cases below on one line.
Rgb run(const Adjustment& a, Rgb p) {
    return raster::adjust_rgb(a, p);
}
// The difference may equal tol, so a tolerance of 0 asks for exactly equal values. A NaN fails at
// any tolerance.
void expect_rgb(Rgb got, Rgb want, float tol, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << what << " channel " << c;
}

// The first check covers the newer formula (last field false), the others the legacy one, which
// works with a straight slope k around 0.5.
TEST(AdjustRgb, BrightnessContrastEdges) {
    for (float v : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f})
        expect_rgb(run(adjust::BrightnessContrast{0, 0, false}, {v, v, v}), {v, v, v}, 1e-6f,
                   "neutral");
    // contrast 100 gives k = 100: 0.51 -> 0.5 + 100 * 0.01; contrast -50 gives k = 0.5.
    EXPECT_NEAR(run(adjust::BrightnessContrast{0, 100, true}, {0.501f, 0.5f, 0.5f})[0], 0.6f, 1e-3);
    // A negative legacy contrast gives the slope 1 + contrast / 100, here 0.5 + 0.5 * (0.9 - 0.5)
    // = 0.7. The golden rows agree: contrast -25 turns the step from 0.3 to 0.8 into one from
    // 0.2375 to 0.6125, a slope of 0.75.
    EXPECT_NEAR(run(adjust::BrightnessContrast{0, -50, true}, {0.9f, 0.5f, 0.5f})[0], 0.7f, 1e-6);
    // Out-of-range settings act as their ends.
    expect_rgb(run(adjust::BrightnessContrast{500, 0, true}, {0.2f, 0.2f, 0.2f}),
               run(adjust::BrightnessContrast{150, 0, true}, {0.2f, 0.2f, 0.2f}), 0, "clamped");
}

// Checks the ends of saturation and lightness, then how the weight of a hue range rises and falls,
// including a range that crosses 0 degrees.
TEST(AdjustRgb, HueSaturationEdges) {
    // Saturation -100: grey at the HSL lightness ((0.8 + 0.2) / 2).
    expect_rgb(run(adjust::HueSaturation{0, -100, 0, false, {}}, {0.8f, 0.3f, 0.2f}),
               {0.5f, 0.5f, 0.5f}, 1e-6f, "grey");
    // Positive lightness mixes the pixel with white by lightness / 100. The golden row for grey
    // 0.5 at lightness 10 gives 0.5 + 0.5 * 0.1 = 0.55, so at 100 nothing of the pixel is left.
    expect_rgb(run(adjust::HueSaturation{0, 0, 100, false, {}}, {0.8f, 0.3f, 0.2f}), {1, 1, 1},
               1e-6f, "white");
    // Negative lightness scales towards black by the same fraction, so -100 leaves zero in every
    // channel.
    expect_rgb(run(adjust::HueSaturation{0, 0, -100, false, {}}, {0.8f, 0.3f, 0.2f}), {0, 0, 0},
               1e-6f, "black");
    // A grey keeps its grey whatever the hue and saturation.
    expect_rgb(run(adjust::HueSaturation{120, 80, 0, false, {}}, {0.4f, 0.4f, 0.4f}),
               {0.4f, 0.4f, 0.4f}, 1e-6f, "keeps grey");
    // The range (330, 345, 15, 30) wraps through 0: full at 0, half at 337.5, none at 60.
    adjust::HueSaturation wrap{0, 0, 0, false, {{{330, 345, 15, 30}, 0, 0, -100}}};
    // Darkens a fully saturated colour of the given hue with the range's lightness of -100. The
    // result is the colour times one minus the range's weight, so the weight can be read straight
    // from the pixel.
    auto dark = [&](float hue) { return run(wrap, raster::hsl_to_rgb(hue, 1, 0.5f)); };
    // Hue 0 lies on the full part of the range, which runs from 345 through 0 to 15. A plain
    // comparison of 345 <= hue <= 15 would miss it.
    expect_rgb(dark(0), {0, 0, 0}, 1e-6f, "hue 0");
    // 337.5 is halfway up the ramp from 330 to 345: (337.5 - 330) / 15 = 0.5, so half of the
    // colour remains.
    Rgb half = dark(337.5f), full = raster::hsl_to_rgb(337.5f, 1, 0.5f);
    // The tolerance is wider than for the other hues because the weight depends on a hue worked
    // out again from the RGB pixel, and on a ramp a small error in hue changes the result.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(half[c], full[c] * 0.5f, 1e-5) << "hue 337.5";
    // 60 lies past the end of the falling ramp at 30, so the weight is 0 and the colour comes back
    // as it was.
    expect_rgb(dark(60), raster::hsl_to_rgb(60, 1, 0.5f), 1e-6f, "hue 60");
}

// Hue is in degrees and is taken round the circle, while saturation and lightness are held to
// 0..1.
TEST(AdjustRgb, HslToRgb) {
    expect_rgb(raster::hsl_to_rgb(0, 1, 0.5f), {1, 0, 0}, 1e-6f, "red");
    expect_rgb(raster::hsl_to_rgb(120, 1, 0.5f), {0, 1, 0}, 1e-6f, "green");
    // -120 + 360 = 240, which is blue.
    expect_rgb(raster::hsl_to_rgb(-120, 1, 0.5f), {0, 0, 1}, 1e-6f, "negative hue");
    // 600 - 360 = 240, the same blue reached from above.
    expect_rgb(raster::hsl_to_rgb(600, 1, 0.5f), {0, 0, 1}, 1e-6f, "hue beyond 360");
    // Without saturation the hue has no influence and the lightness is returned exactly, hence the
    // tolerance of 0.
    expect_rgb(raster::hsl_to_rgb(30, 0, 0.3f), {0.3f, 0.3f, 0.3f}, 0, "no saturation");
    // Lightness 1.5 acts as 1, which is white whatever the hue and saturation.
    expect_rgb(raster::hsl_to_rgb(30, 2, 1.5f), {1, 1, 1}, 1e-6f, "clamped");
}

TEST(AdjustRgb, OtherKindEdges) {
    // Vibrance 100 doubles the distance from the luminance of an almost grey colour and
    // leaves a colour with max - min = 1 unchanged.
    Rgb g{0.5f, 0.501f, 0.5f};
    Rgb v = run(adjust::Vibrance{100, 0}, g);
    // The luminance of the input serves as the centre for both distances compared next.
    float l = raster::lum(g);
    // The factor is 1 + (1 - (max - min)). With max - min = 0.001 that is 1.999, written here as 2
    // * (1 - 0.001 / 2).
    EXPECT_NEAR(v[1] - l, 2 * (g[1] - l) * (1 - 0.001f / 2), 1e-6);
    expect_rgb(run(adjust::Vibrance{100, 0}, {1, 0, 0.3f}), {1, 0, 0.3f}, 1e-6f, "full range");
    // Exposure 1 doubles linear light: sRGB 0.5 becomes about 0.686.
    EXPECT_NEAR(run(adjust::Exposure{1, 0, 1}, {0.5f, 0.5f, 0.5f})[0], 0.686f, 1e-3);
    // Two stops multiply linear light by 4. sRGB 0.9 is about 0.787 in linear light, so the result
    // lies near 3.15 before it is encoded again and must stay above 1.
    EXPECT_GT(run(adjust::Exposure{2, 0, 1}, {0.9f, 0.9f, 0.9f})[0], 1.0f);  // not clamped
    // Threshold: Lum 0.5 at level 0.5 is white (the test is <=).
    expect_rgb(run(adjust::Threshold{0.5f}, {0.5f, 0.5f, 0.5f}), {1, 1, 1}, 0, "threshold");
    // Gradient map: no stops give the grey; stops at 0.2 and 0.8 hold their colours beyond.
    expect_rgb(run(adjust::GradientMap{{}, false}, {0.2f, 0.4f, 0.6f}), {0.362f, 0.362f, 0.362f},
               1e-6f, "no stops");
    // Two pure colours with no shared channel, so any blending beyond the outer stops would show
    // at tolerance 0.
    adjust::GradientMap two{{{0.2f, {1, 0, 0}}, {0.8f, {0, 0, 1}}}, false};
    expect_rgb(run(two, {0.1f, 0.1f, 0.1f}), {1, 0, 0}, 0, "below");
    expect_rgb(run(two, {0.9f, 0.9f, 0.9f}), {0, 0, 1}, 0, "above");
    // Selective colour: reds with cyan 100 lowers R of pure red by 0.5, leaves pure green.
    adjust::SelectiveColor cyan{0, {100, 0, 0, 0}};
    // Pure red belongs fully to the reds, and only its R changes because the other three inks are
    // 0.
    expect_rgb(run(cyan, {1, 0, 0}), {0.5f, 0, 0}, 1e-6f, "red");
    expect_rgb(run(cyan, {0, 1, 0}), {0, 1, 0}, 0, "green");
    // Replace colour leaves greys unchanged.
    expect_rgb(run(adjust::ReplaceColor{0, 180, 90, 50, 50}, {0.3f, 0.3f, 0.3f}),
               {0.3f, 0.3f, 0.3f}, 0, "grey");
    // Black and white: equal channels give the same grey whichever counts as larger.
    adjust::BlackWhite bw{{10, 20, 30, 40, 50, 60}, std::nullopt};
    // The grey is the smallest channel plus weighted steps up to the middle and the largest. Here
    // the middle step is 0.7 - 0.2 = 0.5 at the yellow weight of 20 percent, giving 0.3. The step
    // from middle to largest is 0, so the order of red and green cannot matter.
    EXPECT_FLOAT_EQ(run(bw, {0.7f, 0.7f, 0.2f})[0], 0.2f + 0.5f * 0.2f);
    // Without a tint, the same grey goes to R and G.
    EXPECT_FLOAT_EQ(run(bw, {0.7f, 0.2f, 0.2f})[0], run(bw, {0.7f, 0.2f, 0.2f})[1]);
}

// set_lum must reach the wanted luminance and stay within 0..1 at once, also when its input lies
// outside that range.
TEST(AdjustRgb, SetLumKeepsLuminanceInsideTheCube) {
    // One colour above 1, one below 0 and one inside the range.
    const Rgb cases[] = {{1.4f, 0.2f, 0.1f}, {-0.3f, 0.5f, 0.9f}, {0.2f, 0.9f, 0.4f}};
    for (const Rgb& c : cases)
        for (float l : {0.1f, 0.5f, 0.9f}) {
            // Clamping channels one by one would not do. The first colour has luminance 0.549;
            // moving it to 0.9 adds 0.351 and gives (1.751, 0.551, 0.451). Cutting red to 1 would
            // drop the luminance to about 0.675 and fail the next check.
            Rgb o = raster::set_lum(c, l);
            EXPECT_NEAR(raster::lum(o), l, 1e-5);
            for (float v : o) {
                EXPECT_GE(v, -1e-6f);
                EXPECT_LE(v, 1 + 1e-6f);
            }
        }
}

}  // namespace
}  // namespace adjust_pixel_test
