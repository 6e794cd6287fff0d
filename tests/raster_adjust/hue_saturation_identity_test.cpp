// The hue/saturation formula must give the same bits as its first, plain form (kept below),
// whatever shortcuts the fast path takes: over a dense grid of colours, the edges of the colour
// cube and beyond it, and settings at their ends, through every way pixels reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "raster/adjust.h"

using raster::Rgb;
namespace adjust = records::adjust;

namespace {

// ---- the plain form, as first written ----
namespace plain {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// fmod keeps the sign of x, so a negative remainder is lifted by m: wrap(-30, 360) gives 330. A
// remainder as small as -1e-8 rounds to m itself after the addition, so the result can equal m.
float wrap(float x, float m) {
    float r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}
struct Hsl {
    float h, s, l;
};
// The largest channel picks the hue formula. The red branch adds 6 when green is below blue, so
// the hue stays positive: (1, 0, 0.5) gives (-0.5 + 6) * 60 = 330. Chroma below 1e-7 counts as
// grey, which also keeps it out of the divisions.
Hsl rgb_to_hsl(const Rgb& c) {
    float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    float l = (mx + mn) / 2, chroma = mx - mn;
    if (chroma < 1e-7f) return {0, 0, l};
    float s = l <= 0.5f ? chroma / (mx + mn) : chroma / (2 - mx - mn);
    float h;
    if (mx == c[0])
        h = 60 * ((c[1] - c[2]) / chroma + (c[1] < c[2] ? 6 : 0));
    else if (mx == c[1])
        h = 60 * ((c[2] - c[0]) / chroma + 2);
    else
        h = 60 * ((c[0] - c[1]) / chroma + 4);
    return {h, s, l};
}
Rgb lightness_last(Rgb c, float dl) {
    float l = records::bring_into(dl, -100, 100, 0) / 100;
    for (float& v : c) v = l > 0 ? v + (1 - v) * l : v * (1 + l);
    return c;
}
float lum(const Rgb& c) {
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}
// Pulls the channels towards their luminance until the lowest is 0 or the highest is 1. l, n and x
// are measured once on the input, and the second loop uses them even when the first has changed c;
// the bits depend on that.
Rgb clip_color(const Rgb& in) {
    Rgb c = in;
    float l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    if (n < 0 && l - n > 1e-9f)
        for (float& v : c) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 1e-9f)
        for (float& v : c) v = l + (v - l) * (1 - l) / (x - l);
    return c;
}
// The weights in lum add up to 1, so the same shift on each channel moves the luminance by exactly
// that much, before clipping and rounding.
Rgb set_lum(const Rgb& c, float l) {
    float d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}
// q and p are the highest and lowest channel levels, and each channel reads the same curve a third
// of a turn apart. Hue 120 with s = 1 and l = 0.5 has q = 1 and p = 0, so green gets q and the
// others p.
Rgb hsl_to_rgb(float h_deg, float s, float l) {
    float h = wrap(h_deg, 360) / 360;
    s = clamp01(s);
    l = clamp01(l);
    if (s <= 0) return {l, l, l};
    float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    float p = 2 * l - q;
    auto f = [&](float t) {
        t = wrap(t, 1);
        if (t < 1.0f / 6) return p + (q - p) * 6 * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
        return p;
    };
    return {f(h + 1.0f / 3), f(h), f(h - 1.0f / 3)};
}
Rgb hue_saturation(const adjust::HueSaturation& a, Rgb p) {
    // Colorize builds one colour at lightness 0.5 and gives it the pixel's luminance; the pixel's
    // own hue and saturation, and the ranges, play no part.
    if (a.colorize) {
        Rgb c = hsl_to_rgb(a.hue, records::bring_into(a.saturation, 0, 100, 0) / 100, 0.5f);
        return lightness_last(set_lum(c, lum(p)), a.lightness);
    }
    Hsl hsl = rgb_to_hsl(p);
    float dh = a.hue, ds = a.saturation, dl = a.lightness;
    // A grey has no hue to place in a range, so only the overall settings reach it.
    if (hsl.s > 0)
        for (const auto& r : a.ranges) {
            // Widths are taken round the circle, so a range may cross 0. Bounds 330, 345, 15, 30
            // give rise 15, top 30 and fall 15; hue 337.5 lies 7.5 in and weighs 0.5.
            float rise = wrap(r.bounds[1] - r.bounds[0], 360),
                  top = wrap(r.bounds[2] - r.bounds[1], 360);
            float fall = wrap(r.bounds[3] - r.bounds[2], 360), x = wrap(hsl.h - r.bounds[0], 360);
            // With four equal bounds all the widths are 0: x = 0 weighs 1 by the second test, any
            // other x weighs 0, and neither division by zero is reached.
            float w = x < rise                ? x / rise
                      : x <= rise + top       ? 1.0f
                      : x < rise + top + fall ? 1 - (x - rise - top) / fall
                                              : 0.0f;
            dh += w * r.hue;
            ds += w * r.saturation;
            dl += w * r.lightness;
        }
    float s = records::bring_into(ds, -100, 100, 0) / 100;
    // A negative setting scales the saturation, a positive one moves it towards 1: 0.4 becomes 0.2
    // at -50 and 0.7 at 50. A saturation of 0 is kept, or greys would take on the colour of hue 0.
    float ns = s < 0 ? hsl.s * (1 + s) : (hsl.s > 0 ? hsl.s + (1 - hsl.s) * s : hsl.s);
    return lightness_last(hsl_to_rgb(hsl.h + dh, ns, hsl.l), dl);
}

Rgb replace_color(const adjust::ReplaceColor& a, Rgb p) {
    float mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    float chroma = mx - mn;
    // Written as a negated test so that a NaN chroma also returns the pixel unchanged.
    if (!(chroma > 1e-6f)) return p;
    float h;
    if (mx == p[0])
        h = wrap((p[1] - p[2]) / chroma, 6) * 60;
    else if (mx == p[1])
        h = 60 * ((p[2] - p[0]) / chroma + 2);
    else
        h = 60 * ((p[0] - p[1]) / chroma + 4);
    float sat = chroma / std::max(mx, 1e-6f);
    // Saturation under 0.25 weakens the effect in proportion, so near-greys, whose hue is
    // unsteady, fade out of the selection.
    float strength = std::min(sat * 4, 1.0f);
    // Adding 540 puts an exact match at 180, so the distance from 180 is the shorter way round.
    // Hue 10 against 350 gives 200, which is 20 degrees apart.
    float d = wrap(h - a.hue + 540, 360);
    float tol = std::min(std::max(std::isnan(a.tolerance) ? 1.0f : a.tolerance, 1.0f), 180.0f);
    float w = std::min(1.0f, clamp01(1 - std::fabs(d - 180) / tol) * strength);
    if (!(w > 0)) return p;
    Rgb q = hue_saturation({a.shift, a.saturation, a.brightness, false, {}}, p);
    return {p[0] + (q[0] - p[0]) * w, p[1] + (q[1] - p[1]) * w, p[2] + (q[2] - p[2]) * w};
}

}  // namespace plain

// The same bits, or NaN on both sides.
bool same(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    // Bits are compared because == would take 0.0 and -0.0 for equal.
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

std::vector<Rgb> colours() {
    std::vector<Rgb> out;
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) out.push_back({r / 15.0f, g / 15.0f, b / 15.0f});
    // Dividing the smallest normal float by 64 gives a subnormal. The 14 edge values in three
    // channels add 2,744 colours to the 4,096 of the grid.
    const float tiny = std::numeric_limits<float>::min(), denorm = tiny / 64;
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           tiny,
                           denorm,
                           1e-7f,
                           1e-6f,
                           0.5f,
                           std::nextafter(0.5f, 0.0f),
                           std::nextafter(1.0f, 0.0f),
                           -0.25f,
                           1.25f,
                           1e6f,
                           -1e6f};
    for (float r : edges)
        for (float g : edges)
            for (float b : edges) out.push_back({r, g, b});
    return out;
}

std::vector<adjust::HueSaturation> settings() {
    const std::vector<std::vector<records::HueRange>> range_sets = {
        {},
        {{{330, 345, 15, 30}, 20, 30, -10}},                                     // wraps through 0
        {{{0, 20, 60, 90}, 15, 10, 5}, {{100, 100, 100, 100}, -40, -100, 100}},  // one degenerate
        {{{-30, 400, 10, 725}, 180, 100, -100}},  // bounds outside 0..360
    };
    // Colorize runs only with the empty range set, since that branch never reads ranges. That
    // makes 240 basic settings times 4 + 1, or 1,200 in all.
    std::vector<adjust::HueSaturation> out;
    for (float hue : {0.0f, 30.0f, -30.0f, 180.0f, -180.0f, 360.0f, 725.0f, -1e-8f})
        for (float sat : {-100.0f, -50.0f, 0.0f, 20.0f, 100.0f, 250.0f})
            for (float light : {-100.0f, -10.0f, 0.0f, 50.0f, 100.0f})
                for (bool colorize : {false, true})
                    for (std::size_t r = 0; r < (colorize ? 1 : range_sets.size()); ++r)
                        out.push_back({hue, sat, light, colorize, range_sets[r]});
    return out;
}

TEST(HueSaturationIdentity, EveryColourAndSettingGivesThePlainFormsBits) {
    const std::vector<Rgb> cs = colours();
    std::size_t differ = 0;
    for (const auto& a : settings()) {
        for (const Rgb& c : cs) {
            Rgb want = plain::hue_saturation(a, c), got = raster::detail::apply_formula(a, c);
            // The count goes up only on a mismatch, and only the first ten are printed, so a
            // broken formula does not flood the log.
            for (int ch = 0; ch < 3; ++ch)
                if (!same(got[ch], want[ch]) && differ++ < 10)
                    ADD_FAILURE() << "hue " << a.hue << " sat " << a.saturation << " light "
                                  << a.lightness << " colorize " << a.colorize << " ranges "
                                  << a.ranges.size() << " in (" << c[0] << ", " << c[1] << ", "
                                  << c[2] << ") channel " << ch << ": " << got[ch] << " vs "
                                  << want[ch];
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST(HueSaturationIdentity, HslToRgbGivesThePlainFormsBits) {
    std::size_t differ = 0;
    for (float h = -1080; h <= 1080; h += 0.37f)
        for (float s : {-0.5f, 0.0f, 1e-7f, 0.3f, 1.0f, 2.0f})
            for (float l : {-0.5f, 0.0f, 0.25f, 0.5f, std::nextafter(0.5f, 0.0f), 1.0f, 1.5f}) {
                Rgb want = plain::hsl_to_rgb(h, s, l), got = raster::hsl_to_rgb(h, s, l);
                for (int ch = 0; ch < 3; ++ch) differ += !same(got[ch], want[ch]);
            }
    // Hues where wrapping is delicate: -1e-8 rounds up to a full turn, and infinity becomes NaN
    // inside fmod, which same() accepts when both sides give it.
    for (float h :
         {-360.0f, -1e-8f, -0.0f, 0.0f, 1e-8f, 359.99997f, 360.0f, 720.0f, 1e30f, -1e30f,
          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        Rgb want = plain::hsl_to_rgb(h, 0.7f, 0.4f), got = raster::hsl_to_rgb(h, 0.7f, 0.4f);
        for (int ch = 0; ch < 3; ++ch) differ += !same(got[ch], want[ch]);
    }
    EXPECT_EQ(differ, 0u);
}

// Through the buffer path of rgb and gray documents, and through replace colour, which reuses
// the formula for the colours it picks.
TEST(HueSaturationIdentity, BufferPathsAndReplaceColourKeepTheirBits) {
    const std::vector<Rgb> cs = colours();
    raster::FloatBuffer rgb = raster::FloatBuffer::filled(cs.size(), 1, 4, 1.0f);
    raster::FloatBuffer gray = raster::FloatBuffer::filled(cs.size(), 1, 2, 1.0f);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        std::copy_n(cs[i].data(), 3, rgb.pixel(i, 0));
        // The gray document takes each colour's green value as its single channel; the second
        // sample stays at the filled 1.
        gray.pixel(i, 0)[0] = cs[i][1];
    }
    std::size_t differ = 0;
    for (const auto& a : settings()) {
        // The adjustment changes the buffer in place, so each setting starts from fresh copies.
        raster::FloatBuffer r = rgb, g = gray;
        raster::apply_adjustment_chunks(a, r, raster::ColourMode::rgb);
        raster::apply_adjustment_chunks(a, g, raster::ColourMode::gray);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            Rgb want = plain::hue_saturation(a, cs[i]);
            for (int ch = 0; ch < 3; ++ch) differ += !same(r.pixel(i, 0)[ch], want[ch]);
            differ += !same(r.pixel(i, 0)[3], 1.0f);
            const float v = cs[i][1];
            // A gray pixel must match the formula run on three equal channels and brought back to
            // one value by luminance.
            differ += !same(g.pixel(i, 0)[0], plain::lum(plain::hue_saturation(a, {v, v, v})));
        }
    }
    EXPECT_EQ(differ, 0u);

    // The picks at 0 and 350 make the hue distance cross the 0/360 seam.
    for (float hue : {0.0f, 90.0f, 350.0f})
        for (float shift : {-180.0f, 30.0f, 180.0f}) {
            const adjust::ReplaceColor rc{hue, 60, shift, -40, 25};
            for (const Rgb& c : cs) {
                Rgb got = raster::detail::apply_formula(rc, c), want = plain::replace_color(rc, c);
                for (int ch = 0; ch < 3; ++ch) differ += !same(got[ch], want[ch]);
            }
        }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
