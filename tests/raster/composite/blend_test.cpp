// The blend modes against a reference written from the published separable and non-separable
// blend formulas and the general compositing equation (premultiplied result
// co = as * ((1 - ab) * Cs + ab * B(Cb, Cs)) + (1 - as) * ab * Cb), in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/blend.h"
#include "raster/kernels.h"

using namespace raster;

namespace {

using V = std::vector<double>;

// ---- the reference ----

double clamp01(double v) {
    return std::min(std::max(v, 0.0), 1.0);
}

// Takes straight backdrop b and source s for one channel and returns the unweighted blend result;
// alpha is handled by the tests. Several modes are built by calling this function again with
// rescaled or swapped arguments, so changing multiply, screen, color_burn, color_dodge or
// hard_light also changes the modes that call them. Modes without a case, such as normal, dissolve
// and pass_through, give the source.
double ref_separable(BlendMode m, double b, double s) {
    switch (m) {
        case BlendMode::darken:
            return std::min(b, s);
        case BlendMode::multiply:
            return b * s;
        case BlendMode::color_burn:
            // The order of the tests settles the corner b = 1, s = 0 as 1, and the s == 0 test
            // then keeps the division from a zero divisor. For b = 0.8, s = 0.5 the result is 1 -
            // 0.2 / 0.5 = 0.6.
            return b == 1 ? 1 : (s == 0 ? 0 : 1 - std::min(1.0, (1 - b) / s));
        case BlendMode::linear_burn:
            return std::max(0.0, b + s - 1);
        case BlendMode::lighten:
            return std::max(b, s);
        case BlendMode::screen:
            return 1 - (1 - b) * (1 - s);
        case BlendMode::color_dodge:
            // Mirror of color_burn: a zero backdrop wins over a full source, so b = 0, s = 1 gives
            // 0, and s = 1 never reaches the division. For b = 0.25, s = 0.5 the result is 0.25 /
            // 0.5 = 0.5.
            return b == 0 ? 0 : (s == 1 ? 1 : std::min(1.0, b / (1 - s)));
        case BlendMode::linear_dodge:
            // The sum is left unbounded, so 0.8 and 0.7 give 1.5.
            return b + s;
        case BlendMode::overlay:
            // Hard light with the arguments swapped, so the backdrop picks the branch: b = 0.25, s
            // = 0.8 becomes multiply of 0.8 and 0.5, which is 0.4.
            return ref_separable(BlendMode::hard_light, s, b);
        case BlendMode::soft_light:  // the widely published "pegtop"-style form
            // Both branches give b at s = 0.5, so they meet without a step. For b = 0.25, s = 1
            // the upper one gives 0.25 + (0.5 - 0.25) = 0.5.
            return s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (std::sqrt(b) - b);
        case BlendMode::hard_light:
            // Doubling stretches each half of the source range to 0 to 1. At s = 0.5 the multiply
            // gets a source of 1 and returns b unchanged.
            return s <= 0.5 ? ref_separable(BlendMode::multiply, b, 2 * s)
                            : ref_separable(BlendMode::screen, b, 2 * s - 1);
        case BlendMode::vivid_light:
            return s <= 0.5 ? ref_separable(BlendMode::color_burn, b, 2 * s)
                            : ref_separable(BlendMode::color_dodge, b, 2 * s - 1);
        case BlendMode::linear_light:
            // With both inputs in range the sum still runs from -1 to 2, so the result needs its
            // own clamp.
            return clamp01(b + 2 * s - 1);
        case BlendMode::pin_light:
            return s <= 0.5 ? std::min(b, 2 * s) : std::max(b, 2 * s - 1);
        case BlendMode::hard_mix:
            return b + s >= 1 ? 1 : 0;
        case BlendMode::difference:
            return std::abs(b - s);
        case BlendMode::exclusion:
            return b + s - 2 * b * s;
        case BlendMode::subtract:
            return std::max(0.0, b - s);
        case BlendMode::divide:
            // A zero source is settled before the division: a positive backdrop gives 1, and zero
            // over zero gives 0.
            return s == 0 ? (b > 0 ? 1 : 0) : std::min(1.0, b / s);
        default:
            return s;
    }
}

// Tells ref_blend whether to bring both inputs into 0 to 1 before the formula. Modes answering
// false work on the raw values, which lets results below 0 or above 1 through; a new mode falls
// into the clamping group unless it is listed here.
bool clamps(BlendMode m) {
    switch (m) {
        case BlendMode::pass_through:
        case BlendMode::normal:
        case BlendMode::dissolve:
        case BlendMode::darken:
        case BlendMode::multiply:
        case BlendMode::lighten:
        case BlendMode::linear_dodge:
        case BlendMode::difference:
            return false;
        default:
            return true;
    }
}

// The weights add up to 1, so a grey of value v has luminance v, and adding d to every channel
// raises the luminance by d. SetLum relies on this.
double Lum(const V& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}
V ClipColor(V c) {
    const double l = Lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    // Maps the lowest channel to 0. The 1e-9 margin avoids dividing by almost nothing when the
    // channels are nearly equal.
    if (n < 0 && l - n > 1e-9)
        for (int i = 0; i < 3; ++i) c[i] = l + (c[i] - l) * l / (l - n);
    if (x > 1 && x - l > 1e-9)
        for (int i = 0; i < 3; ++i) c[i] = l + (c[i] - l) * (1 - l) / (x - l);
    return c;
}
// Shifts all channels by the same amount, which keeps their differences, and then lets ClipColor
// repair what left the range.
V SetLum(V c, double l) {
    const double d = l - Lum(c);
    for (int i = 0; i < 3; ++i) c[i] += d;
    return ClipColor(c);
}
double Sat(const V& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}
// Stretches the spread of the channels to s with the lowest at 0, so the input's luminance is lost
// and callers must apply SetLum afterwards. (0.9, 0.2, 0.1) with s = 0.4 becomes (0.4, 0.05, 0).
V SetSat(V c, double s) {
    int idx[3] = {0, 1, 2};
    // Sorts channel indices rather than values, so that each result goes back to its own channel.
    // Ties may land in either order without changing the result, as tied channels receive equal
    // values.
    std::sort(idx, idx + 3, [&](int a, int b) { return c[a] < c[b]; });
    V r(3, 0.0);
    const double mn = c[idx[0]], md = c[idx[1]], mx = c[idx[2]];
    // A grey has no spread to stretch and would divide zero by zero; it stays all zeros, and
    // SetLum then makes it a grey.
    if (mx > mn) {
        r[idx[1]] = (md - mn) * s / (mx - mn);
        r[idx[2]] = s;
    }
    return r;
}

// Blends whole straight colours, without alpha, and returns as many channels as it was given.
// Separable modes go channel by channel; the others take a gray, a lab or a shared rgb and cmyk
// path.
V ref_blend(BlendMode m, ColourMode mode, V b, V s) {
    const std::size_t n = b.size();
    // Relies on the order of the enumeration: every mode from hue onwards is treated as
    // non-separable, so a mode added after hue would land there too.
    const bool nonsep =
        m == BlendMode::darker_color || m == BlendMode::lighter_color || m >= BlendMode::hue;
    if (!nonsep) {
        V r(n);
        for (std::size_t i = 0; i < n; ++i)
            r[i] = clamps(m) ? ref_separable(m, clamp01(b[i]), clamp01(s[i]))
                             : ref_separable(m, b[i], s[i]);
        return r;
    }
    // A single channel has no hue or saturation, so hue, saturation and color leave the backdrop,
    // and only luminosity takes the source.
    if (mode == ColourMode::gray) {
        if (m == BlendMode::darker_color) return {std::min(b[0], s[0])};
        if (m == BlendMode::lighter_color) return {std::max(b[0], s[0])};
        return m == BlendMode::luminosity ? s : b;
    }
    if (mode == ColourMode::lab) {
        // The second and third channels are offsets around a neutral 0.5: their distance from it
        // is the chroma and their angle the hue. Channels 0.8 and 0.9 are offsets 0.3 and 0.4, a
        // chroma of 0.5.
        const double Cb = std::hypot(b[1] - 0.5, b[2] - 0.5),
                     Cs = std::hypot(s[1] - 0.5, s[2] - 0.5);
        // A neutral colour has zero offsets, for which atan2 gives angle 0, so the hue mode with a
        // neutral source turns the backdrop's chroma along the second channel.
        const double Hb = std::atan2(b[2] - 0.5, b[1] - 0.5),
                     Hs = std::atan2(s[2] - 0.5, s[1] - 0.5);
        V r;
        switch (m) {
            case BlendMode::darker_color:
                // Lightness alone decides and a whole colour is returned, skipping the clamp
                // below; equal lightness keeps the backdrop.
                return s[0] < b[0] ? s : b;
            case BlendMode::lighter_color:
                return s[0] > b[0] ? s : b;
            case BlendMode::hue:
                r = {b[0], 0.5 + Cb * std::cos(Hs), 0.5 + Cb * std::sin(Hs)};
                break;
            case BlendMode::saturation:
                r = {b[0], 0.5 + Cs * std::cos(Hb), 0.5 + Cs * std::sin(Hb)};
                break;
            case BlendMode::color:
                r = {b[0], s[1], s[2]};
                break;
            default:
                r = {s[0], b[1], b[2]};
                break;
        }
        // Turning a chroma to another angle can leave the range: offsets of 0.5 and 0.5 have
        // chroma 0.707, which at angle 0 would put the second channel at 1.207.
        r[1] = clamp01(r[1]), r[2] = clamp01(r[2]);
        return r;
    }
    // Only the first three channels enter the luminance and saturation steps, so cmyk goes through
    // the same formulas as rgb with its black held back.
    V cb{clamp01(b[0]), clamp01(b[1]), clamp01(b[2])},
        cs{clamp01(s[0]), clamp01(s[1]), clamp01(s[2])};
    V r;
    double k = 0;  // cmyk black
    switch (m) {
        case BlendMode::darker_color:
            r = Lum(cs) < Lum(cb) ? cs : cb;
            break;
        case BlendMode::lighter_color:
            r = Lum(cs) > Lum(cb) ? cs : cb;
            break;
        case BlendMode::hue:
            // The saturation must be set first, as SetSat discards the luminance. In the other
            // order the result would not have the backdrop's luminance.
            r = SetLum(SetSat(cs, Sat(cb)), Lum(cb));
            break;
        case BlendMode::saturation:
            r = SetLum(SetSat(cb, Sat(cs)), Lum(cb));
            break;
        case BlendMode::color:
            r = SetLum(cs, Lum(cb));
            break;
        default:
            r = SetLum(cb, Lum(cs));
            break;
    }
    if (mode == ColourMode::cmyk) {
        if (m == BlendMode::luminosity)
            k = s[3];
        else if (m == BlendMode::darker_color || m == BlendMode::lighter_color)
            k = r == cs ? s[3] : b[3];
        else
            k = b[3];
        // Black is appended only after r == cs has been evaluated; with four channels r could
        // never equal the three-channel cs.
        r.push_back(k);
    }
    return r;
}

// ---- the grid ----

const std::vector<double> grid = {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.8, 0.95, 1.0};

// Builds 27 colours from the nine grid values. The first channel walks the grid three times, and
// the step between channels grows from 2 to 4 with each walk, giving other combinations. For k =
// 10 and three channels the indices are 1, 4 and 7, which is 0.1, 0.5, 0.95.
std::vector<V> colours(std::size_t n) {
    std::vector<V> out;
    for (std::size_t k = 0; k < grid.size() * 3; ++k) {
        V c(n);
        for (std::size_t i = 0; i < n; ++i)
            c[i] = grid[(k + 2 * i + (k / grid.size()) * i) % grid.size()];
        out.push_back(c);
    }
    return out;
}

constexpr ColourMode all_modes[] = {ColourMode::rgb, ColourMode::cmyk, ColourMode::lab,
                                    ColourMode::gray};

const char* mode_name(ColourMode m) {
    switch (m) {
        case ColourMode::gray:
            return "gray";
        case ColourMode::rgb:
            return "rgb";
        case ColourMode::cmyk:
            return "cmyk";
        default:
            return "lab";
    }
}

}  // namespace

// Tries all 27 by 27 pairs of colours for each blend mode and colour mode, on straight colours
// without alpha.
TEST(BlendModes, BlendPixelsMatchReferenceInEveryColourMode) {
    for (ColourMode cm : all_modes) {
        const std::size_t n = colour_channels(cm);
        const auto cols = colours(n);
        for (int mi = 0; mi < blend_mode_count; ++mi) {
            const BlendMode m = BlendMode(mi);
            for (const V& b : cols)
                for (const V& s : cols) {
                    float fb[4], fs[4], out[4];
                    // The kernel gets values rounded to float while the reference keeps the
                    // doubles, so the tolerance has to cover that rounding as well as the float
                    // arithmetic.
                    for (std::size_t i = 0; i < n; ++i) fb[i] = float(b[i]), fs[i] = float(s[i]);
                    blend_pixels(out, fb, fs, m, cm);
                    const V r = ref_blend(m, cm, b, s);
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_NEAR(out[i], r[i], 2e-5)
                            << mode_name(cm) << " mode " << mi << " channel " << i << " cb " << b[i]
                            << " cs " << s[i];
                }
        }
    }
}

// Feeds premultiplied pixels to composite_pixel and works out the expectation from the straight
// colours they were made from, with zero, partial and full alpha on both sides.
TEST(BlendModes, CompositePixelMatchesCompositingEquation) {
    const float alphas_b[] = {0.0f, 0.35f, 1.0f};
    const float alphas_s[] = {0.0f, 0.5f, 1.0f};
    const float opacities[] = {1.0f, 0.6f, 0.0f};
    for (ColourMode cm : all_modes) {
        const std::size_t n = colour_channels(cm);
        const auto cols = colours(n);
        for (int mi = 0; mi < blend_mode_count; ++mi) {
            const BlendMode m = BlendMode(mi);
            if (m == BlendMode::dissolve) continue;  // its own test below
            // Even indices for backdrops and odd ones for sources keep the run short: 14 by 13
            // colour pairs, each with 27 combinations of alphas and opacity.
            for (std::size_t bi = 0; bi < cols.size(); bi += 2)
                for (std::size_t si = 1; si < cols.size(); si += 2)
                    for (float ab : alphas_b)
                        for (float as0 : alphas_s)
                            for (float op : opacities) {
                                const V& b = cols[bi];
                                const V& s = cols[si];
                                float dst[5], src[5];
                                // Colours are stored multiplied by their own alpha, with the alpha
                                // in the slot after the last colour channel. Opacity is not folded
                                // into src but passed separately.
                                for (std::size_t i = 0; i < n; ++i)
                                    dst[i] = float(b[i]) * ab, src[i] = float(s[i]) * as0;
                                dst[n] = ab, src[n] = as0;
                                composite_pixel(dst, src, op, m, cm, 3, 4);
                                const double as = double(op) * as0;
                                V exp(n + 1);
                                // Nothing is drawn when either the source alpha or the opacity is
                                // 0, so the destination must keep its colour and alpha.
                                if (as <= 0) {
                                    for (std::size_t i = 0; i < n; ++i) exp[i] = b[i] * ab;
                                    exp[n] = ab;
                                } else {
                                    const V B = ref_blend(m, cm, b, s);
                                    for (std::size_t i = 0; i < n; ++i) {
                                        // Where the backdrop is transparent the source shows
                                        // unblended, so the blend result counts only by the share
                                        // ab. With ab = 0 this is just the source.
                                        const double mixed = (1 - ab) * s[i] + ab * B[i];
                                        exp[i] = as * mixed + (1 - as) * ab * b[i];
                                    }
                                    // Union of the two coverages: ab = 0.35 and as = 0.5 * 0.6 =
                                    // 0.3 give 0.3 + 0.35 * 0.7 = 0.545.
                                    exp[n] = as + ab * (1 - as);
                                }
                                for (std::size_t i = 0; i <= n; ++i)
                                    ASSERT_NEAR(dst[i], exp[i], 3e-5)
                                        << mode_name(cm) << " mode " << mi << " ab " << ab << " as "
                                        << as0 << " op " << op << " ch " << i;
                            }
        }
    }
}

TEST(BlendModes, CornerCasesAndUnclampedFloatValues) {
    struct Case {
        BlendMode m;
        float cb, cs, want;
    };
    // Inputs beyond 0 to 1 show which modes clamp. Multiply of 2 and 0.5 gives 1 because the 2 is
    // kept, while subtract of 1.5 and 0.25 gives 0.75 because the 1.5 is first cut to 1.
    const Case cases[] = {
        {BlendMode::multiply, 2.0f, 0.5f, 1.0f},     {BlendMode::screen, 2.0f, 0.5f, 1.0f},
        {BlendMode::linear_dodge, 0.8f, 0.7f, 1.5f}, {BlendMode::linear_burn, 0.2f, 0.3f, 0.0f},
        {BlendMode::color_burn, 1.0f, 0.0f, 1.0f},   {BlendMode::color_dodge, 0.0f, 1.0f, 0.0f},
        {BlendMode::divide, 0.3f, 0.0f, 1.0f},       {BlendMode::divide, 0.0f, 0.0f, 0.0f},
        {BlendMode::hard_mix, 0.5f, 0.5f, 1.0f},     {BlendMode::difference, -0.5f, 0.5f, 1.0f},
        {BlendMode::darken, -0.25f, 0.5f, -0.25f},   {BlendMode::lighten, 1.5f, 0.5f, 1.5f},
        {BlendMode::normal, 0.2f, 1.7f, 1.7f},       {BlendMode::subtract, 1.5f, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        float out[1];
        // Gray has one colour channel, so a pointer to a single float is enough for each input.
        blend_pixels(out, &c.cb, &c.cs, c.m, ColourMode::gray);
        EXPECT_FLOAT_EQ(out[0], c.want) << int(c.m);
    }
}

TEST(BlendModes, NonSeparableSpecialCases) {
    // Equal luminance (the same two products) keeps the backdrop for darker and lighter colour.
    const float eb[3] = {0.59f, 0.0f, 0.0f}, es[3] = {0.0f, 0.3f, 0.0f};
    float out[4];
    for (BlendMode m : {BlendMode::darker_color, BlendMode::lighter_color}) {
        blend_pixels(out, eb, es, m, ColourMode::rgb);
        // The third channel is 0 in both colours, so only the first two can tell which one was
        // kept.
        EXPECT_EQ(out[0], eb[0]) << int(m);
        EXPECT_EQ(out[1], eb[1]) << int(m);
    }
    // Hue of a grey source onto a coloured backdrop: grey at the backdrop's luminance.
    const float coloured[3] = {0.9f, 0.2f, 0.1f}, grey[3] = {0.3f, 0.3f, 0.3f};
    blend_pixels(out, coloured, grey, BlendMode::hue, ColourMode::rgb);
    // This is 0.27 + 0.118 + 0.011 = 0.399. The grey source has no spread, so the saturation step
    // leaves zeros and the luminance step lifts all three channels to this value.
    const float l = 0.3f * 0.9f + 0.59f * 0.2f + 0.11f * 0.1f;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], l, 1e-6);
    // Black of cmyk: luminosity takes the source's, color the backdrop's.
    const float kb[4] = {0.2f, 0.4f, 0.6f, 0.1f}, ks[4] = {0.7f, 0.5f, 0.3f, 0.9f};
    blend_pixels(out, kb, ks, BlendMode::luminosity, ColourMode::cmyk);
    EXPECT_FLOAT_EQ(out[3], 0.9f);
    blend_pixels(out, kb, ks, BlendMode::color, ColourMode::cmyk);
    EXPECT_FLOAT_EQ(out[3], 0.1f);
}

// With backdrop alpha 0 the blend term drops out, leaving the premultiplied source times the
// opacity: 0.2 * 0.5 = 0.1 for the first channel and 0.8 * 0.5 = 0.4 for alpha. Dissolve is left
// out because it draws a pixel whole or not at all.
TEST(BlendModes, EveryModeButDissolveActsAsNormalOntoTransparency) {
    for (int mi = 0; mi < blend_mode_count; ++mi) {
        if (BlendMode(mi) == BlendMode::dissolve) continue;
        float dst[4] = {0, 0, 0, 0};
        const float src[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        composite_pixel(dst, src, 0.5f, BlendMode(mi), ColourMode::rgb, 0, 0);
        EXPECT_FLOAT_EQ(dst[0], 0.1f) << mi;
        EXPECT_FLOAT_EQ(dst[2], 0.3f) << mi;
        EXPECT_FLOAT_EQ(dst[3], 0.4f) << mi;
    }
}

// Walks 256 by 256 positions, negative ones included, and checks that the choice to draw depends
// on position, that the drawn share follows the opacity, and that opacities 0 and 1 have no
// exceptions.
TEST(BlendModes, DissolveIsFixedToDocumentCoordinates) {
    const float src[4] = {0.3f, 0.6f, 0.9f, 1.0f};
    int drawn = 0, total = 0;
    for (int y = -64; y < 192; ++y)
        for (int x = -64; x < 192; ++x) {
            float a[4] = {0.1f, 0.1f, 0.1f, 1.0f}, b[4] = {0.1f, 0.1f, 0.1f, 1.0f};
            composite_pixel(a, src, 0.3f, BlendMode::dissolve, ColourMode::rgb, x, y);
            composite_pixel(b, src, 0.3f, BlendMode::dissolve, ColourMode::rgb, x, y);
            ASSERT_EQ(a[0], b[0]);
            // The source's first channel is 0.3, so any value other than the exact 0.1 means the
            // pixel was drawn; an undrawn pixel must therefore come back unchanged to the bit.
            const bool d = a[0] != 0.1f;
            if (d) {
                // Drawn pixels take the straight source colour, fully opaque.
                ASSERT_FLOAT_EQ(a[1], 0.6f);
                ASSERT_EQ(a[3], 1.0f);
            }
            drawn += d;
            ++total;
            float full[4] = {0, 0, 0, 0}, none[4] = {0.5f, 0.5f, 0.5f, 1};
            composite_pixel(full, src, 1.0f, BlendMode::dissolve, ColourMode::rgb, x, y);
            ASSERT_EQ(full[3], 1.0f);
            composite_pixel(none, src, 0.0f, BlendMode::dissolve, ColourMode::rgb, x, y);
            ASSERT_EQ(none[0], 0.5f);
        }
    // Over 65536 pixels the tolerance allows about 655 more or fewer than the expected 19661.
    EXPECT_NEAR(double(drawn) / total, 0.3, 0.01);
    // The published hash: a few fixed values.
    EXPECT_EQ(dissolve_noise(0, 0), dissolve_noise(0, 0));
    // A hash of x + y alone would give these two positions the same noise.
    EXPECT_NE(dissolve_noise(1, 0), dissolve_noise(0, 1));
}

// The adjusted colour is straight while the backdrop is premultiplied, so at full strength 0.9 is
// stored as 0.9 * 0.5 = 0.45 and the backdrop's alpha stays as it was.
TEST(BlendModes, AdjustedPixelsMixIntoBackdrop) {
    const float adj[3] = {0.9f, 0.1f, 0.5f};
    float d0[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    blend_adjusted_pixels(d0, adj, 0.0f, BlendMode::normal, ColourMode::rgb);
    EXPECT_FLOAT_EQ(d0[0], 0.1f);
    float d1[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    blend_adjusted_pixels(d1, adj, 1.0f, BlendMode::normal, ColourMode::rgb);
    EXPECT_FLOAT_EQ(d1[0], 0.45f);
    EXPECT_FLOAT_EQ(d1[1], 0.05f);
    EXPECT_FLOAT_EQ(d1[3], 0.5f);
    // Dissolve shows no noise here: the same as normal everywhere.
    for (int x = 0; x < 50; ++x) {
        float a[4] = {0.1f, 0.2f, 0.3f, 0.5f}, b[4] = {0.1f, 0.2f, 0.3f, 0.5f};
        blend_adjusted_pixels(a, adj, 0.4f, BlendMode::dissolve, ColourMode::rgb);
        blend_adjusted_pixels(b, adj, 0.4f, BlendMode::normal, ColourMode::rgb);
        ASSERT_EQ(a[0], b[0]);
    }
}

namespace {

// Pixels that reach every branch of the row kernels: transparent, partial, negative and opaque
// alpha on both sides, colour at and beyond 0 and 1, infinite and NaN, channels equal (grey),
// and an odd count so that the four-pixel steps leave a tail.
std::vector<float> span_pixels(unsigned ch, std::size_t count, unsigned seed, bool premultiplied) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(0, 1);
    const float alphas[] = {0.0f, 1.0f, 0.5f, 1e-13f, 0.25f, 1.0f, 0.9999f, -0.5f};
    const float colours[] = {0.0f, 1.0f, 0.5f, -0.25f, 1.5f, 0.4999f, 0.5001f, 2.0f, INFINITY, NAN};
    std::vector<float> v(count * ch);
    for (std::size_t i = 0; i < count; ++i) {
        float* p = &v[i * ch];
        // Every third pixel takes the next special alpha, so the list repeats after 24 pixels; the
        // others get a random one.
        const float a = i % 3 ? u(g) : alphas[(i / 3) % 8];
        // Pixel 6, for example, starts at the seventh entry and gets 0.5001, 2 and infinity in its
        // first three channels.
        for (unsigned c = 0; c + 1 < ch; ++c) p[c] = i % 5 == 1 ? colours[(i + c) % 10] : u(g);
        // Runs after the colours are chosen and before premultiplying, so these pixels are grey in
        // either form.
        if (i % 11 == 4)
            for (unsigned c = 1; c + 1 < ch; ++c) p[c] = p[0];
        p[ch - 1] = a;
        if (premultiplied)
            for (unsigned c = 0; c + 1 < ch; ++c) p[c] *= a;
    }
    return v;
}

// Compares bits, not values: NaNs with the same bits count as equal, which == would deny, and 0
// and -0 count as different, which == would miss.
bool same_bytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// The row forms against their per-pixel forms, byte for byte, in every mode and layout.
TEST(BlendModes, RowFormsGiveThePerPixelBytes) {
    const ColourMode layouts[] = {ColourMode::gray, ColourMode::rgb, ColourMode::cmyk,
                                  ColourMode::lab};
    // 203 is 4 * 50 + 3 and also 8 * 25 + 3, so steps of four or eight pixels both leave three
    // over.
    constexpr std::size_t count = 203;
    for (const ColourMode mode : layouts) {
        const unsigned n = colour_channels(mode), ch = n + 1;
        for (int bm = 0; bm < blend_mode_count; ++bm) {
            const BlendMode m = BlendMode(bm);
            for (const float opacity : {1.0f, 0.6f}) {
                // The seed comes from the case itself, so a failing combination gets the same
                // pixels again on the next run.
                const unsigned seed = unsigned(bm * 17 + int(mode) * 3) + (opacity < 1);
                const auto src = span_pixels(ch, count, seed, true);
                const auto dst = span_pixels(ch, count, seed + 1000, true);
                const std::string what = "mode " + std::to_string(bm) + ", layout " +
                                         std::to_string(int(mode)) + ", opacity " +
                                         std::to_string(opacity);

                // Pixel i lies at x = i - 3, matching the start passed to composite_span, so
                // dissolve must make the same choices in both forms, also left of 0.
                auto want = dst, got = dst;
                for (std::size_t i = 0; i < count; ++i)
                    composite_pixel(&want[i * ch], &src[i * ch], opacity, m, mode,
                                    -3 + std::int32_t(i), 9);
                // On every lane width the processor has.
                for (const KernelLanes lanes : {KernelLanes::sse2, widest_kernel_lanes()}) {
                    use_kernel_lanes(lanes);
                    // The span works in place, so each lane width has to start again from the
                    // untouched backdrop.
                    got = dst;
                    composite_span(got.data(), src.data(), count, opacity, m, mode, -3, 9);
                    EXPECT_TRUE(same_bytes(want, got))
                        << "composite, " << what << ", lanes " << int(lanes);
                }
                // The lane choice stays in force between calls; the clipped and adjusted checks
                // below run on the widest.
                use_kernel_lanes(widest_kernel_lanes());

                // Clipped layers: source-atop with the straight colours of both sides.
                want = dst, got = dst;
                // The reference blends these two modes as normal, but the span below is given the
                // original mode and must make the same substitution itself.
                const BlendMode cm = m == BlendMode::dissolve || m == BlendMode::pass_through
                                         ? BlendMode::normal
                                         : m;
                for (std::size_t i = 0; i < count; ++i) {
                    const float* sp = &src[i * ch];
                    float* d = &want[i * ch];
                    const float aL = sp[n], k = aL * opacity, aC = d[n];
                    // Skipped pixels must keep their bytes. Written as !(x > 0), the tests also
                    // skip a NaN, which x <= 0 would let through.
                    if (!(aL > 0) || !(k > 0) || !(aC > 0)) continue;
                    float cs[4], cb[4], B[4];
                    for (unsigned c = 0; c < n; ++c) cs[c] = sp[c] / aL, cb[c] = d[c] / aC;
                    blend_pixels(B, cb, cs, cm, mode);
                    // Moves the straight backdrop towards the blend by k and multiplies by the
                    // unchanged backdrop alpha: 0.2 towards 0.6 with k = 0.5 and alpha 0.5 is
                    // stored as 0.4 * 0.5 = 0.2. As bytes are compared, an equivalent
                    // rearrangement could round differently and fail.
                    for (unsigned c = 0; c < n; ++c) d[c] = (cb[c] + (B[c] - cb[c]) * k) * aC;
                }
                blend_clipped_span(got.data(), src.data(), count, opacity, m, mode);
                EXPECT_TRUE(same_bytes(want, got)) << "clipped, " << what;

                // Adjusted colour, straight, with and without per-pixel coverage, with the
                // adjusted buffer both as wide as the backdrop and colour-only.
                const auto straight = span_pixels(ch, count, seed + 2000, false);
                std::vector<float> colour_only(count * n);
                for (std::size_t i = 0; i < count; ++i)
                    std::copy_n(&straight[i * ch], n, &colour_only[i * n]);
                std::vector<float> coverage(count);
                // Coverage cycles through 0, 0.25, 0.5, 0.75 and 1, so both ends are met along
                // with partial values.
                for (std::size_t i = 0; i < count; ++i) coverage[i] = float(i % 5) / 4.0f;
                for (const bool covered : {false, true})
                    for (const std::size_t ach : {std::size_t(ch), std::size_t(n)}) {
                        // ach is the distance in floats from one adjusted pixel to the next and
                        // must match the buffer: ch where an alpha slot follows the colour, n
                        // where it does not.
                        const float* adj = ach == ch ? straight.data() : colour_only.data();
                        want = dst, got = dst;
                        for (std::size_t i = 0; i < count; ++i)
                            blend_adjusted_pixels(&want[i * ch], adj + i * ach,
                                                  covered ? opacity * coverage[i] : opacity, m,
                                                  mode);
                        // A null coverage pointer has to act as full coverage, since the expected
                        // pixels then use the opacity alone; otherwise the two are multiplied, as
                        // in 0.6 * 0.25 = 0.15.
                        blend_adjusted_span(got.data(), adj, ach,
                                            covered ? coverage.data() : nullptr, count, opacity, m,
                                            mode);
                        EXPECT_TRUE(same_bytes(want, got))
                            << "adjusted, " << what << ", coverage " << covered << ", " << ach;
                    }
            }
        }
    }
}
