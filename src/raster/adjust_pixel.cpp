/*
 * Computes the formula adjustments for one straight RGB pixel at a time. Each formula takes the
 * pixel by value and returns a new one without shared state, so threads can run them side by side.
 * Most settings are brought into range where they are used, so the stored records may hold values
 * outside it. Formulas that must keep brightness finish with set_lum, which shifts the colour and
 * lets clip_color pull it back into 0..1. adjust_rgb is the entry for a single pixel and sends
 * table kinds through compile_adjustment instead.
 */
#include "raster/adjust_pixel.h"

#include <algorithm>
#include <cmath>

#include "raster/adjust.h"
#include "raster/unit_clamp.h"
#include "records/adjust/settings.h"

namespace raster {

using records::bring_into;
namespace adj = records::adjust;

namespace {

// x modulo m, made non-negative. fmod is exact, so within (-m, 2m) it is x itself or x - m
// (exact by Sterbenz); the quick answers are its very bits, -0 included. The rest (and NaN)
// takes fmod. -m itself goes there too: fmod gives -0 for it, x + m would give +0.
float wrap(float x, float m) {
    if (x >= 0) {
        if (x < m) return x;
        if (x < 2 * m) return x - m;
    } else if (x > -m) {
        return x + m;
    }
    // fmod keeps the sign of x: for -370 and 360 it gives -10, which becomes 350.
    float r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// Hue is in degrees from 0; saturation and lightness are fractions.
struct Hsl {
    float h, s, l;
};
Hsl rgb_to_hsl(const Rgb& c) {
    float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    float l = (mx + mn) / 2, chroma = mx - mn;
    // Near-greys get saturation 0, which also avoids dividing by a tiny chroma; the hue/saturation
    // formula relies on that 0 to skip its ranges.
    if (chroma < 1e-7f) return {0, 0, l};
    float s = l <= 0.5f ? chroma / (mx + mn) : chroma / (2 - mx - mn);
    float h;
    // For {0.8, 0.4, 0.2} chroma is 0.6 and l is 0.5, so s is 0.6 and h is 60 * 0.2 / 0.6 = 20.
    // When green is below blue, the added 6 keeps the hue positive: {0.8, 0.2, 0.4} gives 340.
    if (mx == c[0])
        h = 60 * ((c[1] - c[2]) / chroma + (c[1] < c[2] ? 6 : 0));
    else if (mx == c[1])
        h = 60 * ((c[2] - c[0]) / chroma + 2);
    else
        h = 60 * ((c[0] - c[1]) / chroma + 4);
    return {h, s, l};
}

// HSV hue and saturation for the colour-selecting kinds; no hue when the chroma is tiny.
struct HueSat {
    // Callers must test this before using h, which is 0 for greys as well as for red.
    bool has_hue;
    float h, s;
};
HueSat rgb_hue_sat(const Rgb& c) {
    float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    float chroma = mx - mn;
    // Written as a negation so that a NaN chroma also counts as having no hue.
    if (!(chroma > 1e-6f)) return {false, 0, 0};
    float h;
    if (mx == c[0])
        h = wrap((c[1] - c[2]) / chroma, 6) * 60;
    else if (mx == c[1])
        h = 60 * ((c[2] - c[0]) / chroma + 2);
    else
        h = 60 * ((c[0] - c[1]) / chroma + 4);
    return {true, h, chroma / std::max(mx, 1e-6f)};
}

// Stored value to linear light: 0.5 becomes about 0.214.
float srgb_decode(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float srgb_encode(float v) {
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

// Percent to a factor in -1..1, the range lighten_by expects.
float lightness_factor(float dl) {
    return bring_into(dl, -100, 100, 0) / 100;
}
// Positive l moves each channel towards 1 and negative l scales it towards 0: 0.4 becomes 0.7 with
// 0.5 and 0.2 with -0.5.
Rgb lighten_by(Rgb c, float l) {
    if (l > 0)
        for (float& v : c) v = v + (1 - v) * l;
    else
        for (float& v : c) v = v * (1 + l);
    return c;
}

}  // namespace

// Shrinks the channels towards the luminance by one common factor, which keeps their order. With l
// = 0.4 and a lowest channel of -0.1 the factor is 0.4 / 0.5 = 0.8, and that channel lands on 0.
// The 1e-9 tests avoid dividing by zero when a channel practically equals l.
Rgb clip_color(const Rgb& in) {
    Rgb c = in;
    float l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    if (n < 0 && l - n > 1e-9f)
        for (float& v : c) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 1e-9f)
        for (float& v : c) v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

// One equal shift keeps the differences between channels, until clip_color has to shrink them.
Rgb set_lum(const Rgb& c, float l) {
    float d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}

Rgb hsl_to_rgb(float h_deg, float s, float l) {
    float h = wrap(h_deg, 360) / 360;
    s = clamp01(s);
    l = clamp01(l);
    if (s <= 0) return {l, l, l};
    // q is the largest channel and p the smallest. Hue 20, s 0.6 and l 0.5 give q = 0.8 and p =
    // 0.2, and the three calls of f return 0.8, 0.4 and 0.2, undoing the example in rgb_to_hsl.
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

// L is the brightness around the pixel: blurred when the buffer pass calls, the pixel's own
// otherwise. The squares fade the lift towards bright areas and the cut towards dark ones. With
// shadows 50, highlights 0 and L = 0.5 the lift is 0.25 * 0.5 * 0.6 = 0.075, so 0.4 becomes 0.445.
Rgb shadows_highlights_with(const adj::ShadowsHighlights& a, const Rgb& p, float L) {
    constexpr auto& declared = records::shadows_highlights_settings;
    float lift = (1 - L) * (1 - L) *
                 bring_into(a.shadows, records::declared_setting(declared, "shadows")) / 100 * 0.6f;
    float cut = L * L *
                bring_into(a.highlights, records::declared_setting(declared, "highlights")) / 100 *
                0.6f;
    Rgb out;
    for (int i = 0; i < 3; ++i) out[i] = clamp01(p[i] + (1 - p[i]) * lift - p[i] * cut);
    return out;
}

namespace detail {

Rgb apply_formula(const adj::BrightnessContrast& a, Rgb p) {
    using records::brightness_contrast_settings;
    constexpr const records::AdjustmentSettingDecl& brightness =
        records::declared_setting(brightness_contrast_settings, "brightness");
    constexpr const records::AdjustmentSettingDecl& contrast =
        records::declared_setting(brightness_contrast_settings, "contrast");
    float c = bring_into(a.contrast, contrast) / 100;
    // The 0.99 keeps full contrast finite, with a slope of 100; contrast -100 gives slope 0, a
    // flat mid grey.
    float k = c >= 0 ? 1 / (1 - 0.99f * c) : 1 + c;
    // Full brightness is the top of its range.
    float b = bring_into(a.brightness, brightness) / brightness.kept.hi;
    // Legacy brightness shifts all values alike and can clip both ends. The other form is a power,
    // which keeps 0 and 1 in place before contrast: b = 1 gives exponent 0.4 and b = -1 gives 2.5.
    // The clamp before pow keeps negative values from turning into NaN.
    if (a.legacy) {
        for (float& v : p) v = clamp01(k * (v + b / 2 - 0.5f) + 0.5f);
    } else {
        float g = b >= 0 ? 1 / (1 + 1.5f * b) : 1 - 1.5f * b;
        for (float& v : p) v = clamp01(k * (std::pow(clamp01(v), g) - 0.5f) + 0.5f);
    }
    return p;
}

// Keeps the address of the settings, which must outlive the plan and stay where they are.
HueSaturationPlan::HueSaturationPlan(const adj::HueSaturation& settings)
    : a(&settings),
      saturation(
          bring_into(settings.saturation,
                     records::declared_setting(records::hue_saturation_settings, "saturation")) /
          100),
      lightness(lightness_factor(settings.lightness)) {
    // The colorize colour has lightness 0.5, and a negative saturation counts as 0. Both fields
    // are read only when colorize is set.
    if (settings.colorize) {
        colour = hsl_to_rgb(settings.hue, bring_into(settings.saturation, 0, 100, 0) / 100, 0.5f);
        colour_lum = lum(colour);
    }
}

Rgb apply_formula(const HueSaturationPlan& plan, Rgb p) {
    const adj::HueSaturation& a = *plan.a;
    if (a.colorize) {
        // set_lum(colour, lum(p)) with the colour's own luminance worked out once.
        const Rgb& c = plan.colour;
        float d = lum(p) - plan.colour_lum;
        return lighten_by(clip_color({c[0] + d, c[1] + d, c[2] + d}), plan.lightness);
    }
    Hsl hsl = rgb_to_hsl(p);
    float s = plan.saturation, l = plan.lightness, dh = a.hue;
    // Greys have no hue to match a range with, so they take just the overall settings.
    if (hsl.s > 0 && !a.ranges.empty()) {
        // The sums start from the raw settings and are limited only after the last range, so
        // overlapping ranges add up before the limit applies.
        float ds = a.saturation, dl = a.lightness;
        for (const auto& r : a.ranges) {
            // Widths and distance are taken modulo 360, so a range may cross red. Bounds 315, 345,
            // 15, 45 give three widths of 30; hue 330 has x = 15 and weight 0.5, and hue 0 has x =
            // 45 and weight 1.
            float rise = wrap(r.bounds[1] - r.bounds[0], 360),
                  top = wrap(r.bounds[2] - r.bounds[1], 360);
            // A rise or fall of 0 is not divided by, because its comparison cannot hold.
            float fall = wrap(r.bounds[3] - r.bounds[2], 360), x = wrap(hsl.h - r.bounds[0], 360);
            float w = x < rise                ? x / rise
                      : x <= rise + top       ? 1.0f
                      : x < rise + top + fall ? 1 - (x - rise - top) / fall
                                              : 0.0f;
            dh += w * r.hue;
            ds += w * r.saturation;
            dl += w * r.lightness;
        }
        s = bring_into(ds, -100, 100, 0) / 100;
        l = lightness_factor(dl);
    }
    // A decrease scales saturation towards 0 and an increase moves it towards 1: 0.6 with s = 0.5
    // gives 0.8. Zero stays zero, or greys would take on the placeholder hue 0 and turn red.
    float ns = s < 0 ? hsl.s * (1 + s) : (hsl.s > 0 ? hsl.s + (1 - hsl.s) * s : hsl.s);
    return lighten_by(hsl_to_rgb(hsl.h + dh, ns, hsl.l), l);
}

Rgb apply_formula(const adj::HueSaturation& a, Rgb p) {
    // Builds the plan for this one pixel; loops over many pixels should hold a plan instead.
    return apply_formula(HueSaturationPlan(a), p);
}

Rgb apply_formula(const adj::Vibrance& a, Rgb p) {
    constexpr auto& declared = records::vibrance_settings;
    float v = bring_into(a.vibrance, records::declared_setting(declared, "vibrance")) / 100,
          s = bring_into(a.saturation, records::declared_setting(declared, "saturation")) / 100;
    float mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    // Vibrance acts more on dull colours: at full vibrance a chroma of 0.2 gives factor 1.8 and
    // one of 0.9 gives 1.1. The floor of 0 stops colours from crossing grey to their opposite.
    float f = std::max(0.0f, (1 + v * (1 - (mx - mn))) * (1 + s));
    float l = lum(p);
    for (float& c : p) c = clamp01(l + (c - l) * f);
    return p;
}

Rgb apply_formula(const adj::ColorBalance& a, Rgb p) {
    float l = clamp01(lum(p));
    // The three weights add up to 1: black takes only the shadows setting, white only the
    // highlights, and l = 0.5 gives 0.25, 0.25 and 0.5 for the midtones.
    float ws = (1 - l) * (1 - l), wh = l * l, wm = 1 - ws - wh;
    Rgb out;
    // The three pairs of a tone range keep one range.
    constexpr auto& declared = records::colour_balance_settings;
    constexpr auto& high = records::declared_setting(declared, "highlights");
    constexpr auto& mid = records::declared_setting(declared, "midtones");
    constexpr auto& shadow = records::declared_setting(declared, "shadows");
    for (int i = 0; i < 3; ++i) {
        float shift = wh * bring_into(a.highlights[i], high) + wm * bring_into(a.midtones[i], mid) +
                      ws * bring_into(a.shadows[i], shadow);
        // A full shift of 100 moves a channel by 0.5.
        out[i] = clamp01(p[i] + shift / 100 * 0.5f);
    }
    return a.preserve_luminosity ? set_lum(out, lum(p)) : out;
}

Rgb apply_formula(const adj::BlackWhite& a, Rgb p) {
    // Order the channels; weights: 0 reds, 1 yellows, 2 greens, 3 cyans, 4 blues, 5 magentas.
    // A sorting network: no comparator contract for std::sort to break on NaN samples.
    int order[3] = {0, 1, 2};
    // A comparison with NaN is false and swaps nothing, so order stays a permutation and the
    // indexes below stay valid.
    auto order_pair = [&](int i, int j) {
        if (p[order[j]] > p[order[i]]) std::swap(order[i], order[j]);
    };
    order_pair(0, 1);
    order_pair(1, 2);
    order_pair(0, 1);
    static constexpr int primary[3] = {0, 2, 4};
    // Names the mix of the two strongest channels: 0 and 1 give yellows, 1 and 2 cyans, 0 and 2
    // magentas.
    auto secondary = [](int x, int y) {
        int lo = std::min(x, y), hi = std::max(x, y);
        return lo == 0 && hi == 1 ? 1 : (lo == 1 && hi == 2 ? 3 : 5);
    };
    // Splits the pixel into a grey part, a two-channel part and a single-channel part. {0.8, 0.4,
    // 0.2} with reds 40 and yellows 60 gives 0.2 + 0.2 * 0.6 + 0.4 * 0.4 = 0.48.
    float mx = p[order[0]], mid = p[order[1]], mn = p[order[2]];
    float grey = clamp01(mn + (mid - mn) * a.weights[secondary(order[0], order[1])] / 100 +
                         (mx - mid) * a.weights[primary[order[0]]] / 100);
    if (!a.tint) return {grey, grey, grey};
    return set_lum(*a.tint, grey);
}

Rgb apply_formula(const adj::Exposure& a, Rgb p) {
    constexpr auto& declared = records::exposure_settings;
    float e = bring_into(a.exposure, records::declared_setting(declared, "exposure")),
          g = bring_into(a.gamma, records::declared_setting(declared, "gamma"));
    float gain = std::exp2(e);
    for (float& c : p) {
        // Gain and offset act on linear light, so an exposure of 1 doubles it. Negative values are
        // cut before decoding and again before encoding; the top is left open, so results may
        // exceed 1.
        float v = srgb_decode(std::max(c, 0.0f)) * gain + a.offset;
        float s = srgb_encode(std::max(v, 0.0f));
        c = g == 1 ? s : std::pow(s, 1 / g);
    }
    return p;
}

Rgb apply_formula(const adj::Threshold& a, Rgb p) {
    constexpr auto& level = records::declared_setting(records::threshold_settings, "level");
    // A luminance equal to the level turns white; a NaN luminance fails the comparison and turns
    // black.
    float v = bring_into(a.level, level) <= lum(p) ? 1.0f : 0.0f;
    return {v, v, v};
}

Rgb apply_formula(const adj::GradientMap& a, Rgb p) {
    float t = clamp01(lum(p));
    if (a.reverse) t = 1 - t;
    const auto& s = a.stops;
    if (s.empty()) return {t, t, t};
    if (s.size() == 1 || t <= s[0].position) return s[0].color;
    // Expects stops in rising position and takes the first segment that ends at or after t. Past
    // the last stop, its colour is used.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (t <= s[i + 1].position) {
            float f = (t - s[i].position) / std::max(s[i + 1].position - s[i].position, 1e-6f);
            Rgb out;
            for (int c = 0; c < 3; ++c)
                out[c] = s[i].color[c] + (s[i + 1].color[c] - s[i].color[c]) * f;
            return out;
        }
    return s.back().color;
}

Rgb apply_formula(const adj::PhotoFilter& a, Rgb p) {
    float d = bring_into(a.density, 0, 1, 0);
    Rgb out;
    // The filter multiplies: a white filter colour or density 0 leaves the pixel as it is.
    for (int i = 0; i < 3; ++i) out[i] = p[i] * (1 - d) + p[i] * a.color[i] * d;
    return a.preserve_luminosity ? set_lum(out, lum(p)) : out;
}

Rgb apply_formula(const adj::ChannelMixer& a, Rgb p) {
    // The fourth weight is a constant in percent. A row of 50, 50, 0, 10 on {0.4, 0.6, 0} gives
    // 0.5 + 0.1 = 0.6. Each row reads the input pixel, so the order of rows does not matter.
    auto mix = [&](const records::Quad& w) {
        return clamp01((w[0] * p[0] + w[1] * p[1] + w[2] * p[2]) / 100 + w[3] / 100);
    };
    if (a.monochrome) {
        float v = mix(a.rows[0]);
        return {v, v, v};
    }
    return {mix(a.rows[0]), mix(a.rows[1]), mix(a.rows[2])};
}

Rgb apply_formula(const adj::SelectiveColor& a, Rgb p) {
    float l = lum(p);
    HueSat hs = rgb_hue_sat(p);
    float w = 0;
    // Families 0 to 5 are hues 60 degrees apart starting at red; 6, 7 and 8 select light, neutral
    // and dark pixels. A larger number keeps weight 0.
    switch (a.family) {
        case 6:
            w = clamp01((l - 0.7f) / 0.3f);
            break;
        case 7:
            w = (1 - 2 * std::fabs(l - 0.5f)) * (1 - hs.s);
            break;
        case 8:
            w = clamp01((0.3f - l) / 0.3f);
            break;
        default:
            // Adding 540, wrapping and taking off 180 gives the shorter way around the circle. Hue
            // 350 is 10 from family 0 and 50 from family 5, so before the saturation factor they
            // weigh 5/6 and 1/6.
            if (a.family < 6 && hs.has_hue)
                w = hs.s *
                    clamp01(1 - std::fabs(wrap(hs.h - 60.0f * a.family + 540, 360) - 180) / 60);
    }
    constexpr auto& declared = records::selective_colour_settings;
    float c = bring_into(a.cmyk[0], records::declared_setting(declared, "cmyk", 0)) / 100,
          m = bring_into(a.cmyk[1], records::declared_setting(declared, "cmyk", 1)) / 100;
    float y = bring_into(a.cmyk[2], records::declared_setting(declared, "cmyk", 2)) / 100,
          k = bring_into(a.cmyk[3], records::declared_setting(declared, "cmyk", 3)) / 100;
    // Each ink lowers its opposite channel and black lowers all three, by at most 0.5 for one full
    // ink; negative amounts brighten.
    return {clamp01(p[0] + (-c - k) * w * 0.5f), clamp01(p[1] + (-m - k) * w * 0.5f),
            clamp01(p[2] + (-y - k) * w * 0.5f)};
}

Rgb apply_formula(const adj::ReplaceColor& a, Rgb p) {
    HueSat hs = rgb_hue_sat(p);
    if (!hs.has_hue) return p;
    // Saturation below 0.25 weakens the effect, so it fades out towards grey instead of stopping
    // at an edge.
    float strength = std::min(hs.s * 4, 1.0f);
    float d = wrap(hs.h - a.hue + 540, 360);
    // NaN is replaced first, because std::max would return it. The lower bound of 1 keeps the
    // division below finite.
    float tol = std::min(std::max(std::isnan(a.tolerance) ? 1.0f : a.tolerance, 1.0f), 180.0f);
    // Falls off linearly with hue distance: 10 degrees away with a tolerance of 40 gives 0.75 at
    // full strength.
    float w = std::min(1.0f, clamp01(1 - std::fabs(d - 180) / tol) * strength);
    if (!(w > 0)) return p;
    // Reuses the hue/saturation formula without colorize or ranges; the result is then blended in
    // by w.
    adj::HueSaturation hsr{a.shift, a.saturation, a.brightness, false, {}};
    Rgb q = apply_formula(hsr, p);
    return {p[0] + (q[0] - p[0]) * w, p[1] + (q[1] - p[1]) * w, p[2] + (q[2] - p[2]) * w};
}

Rgb apply_formula(const adj::ShadowsHighlights& a, Rgb p) {
    // Serves callers that have no blurred neighbourhood, such as the CMYK and Lab loops.
    return shadows_highlights_with(a, p, lum(p));
}

}  // namespace detail

Rgb adjust_rgb(const records::Adjustment& a, const Rgb& pixel) {
    return std::visit(
        [&](const auto& k) -> Rgb {
            using K = std::decay_t<decltype(k)>;
            // The same four kinds as table_driven in adjust.cpp; the two lists must change
            // together.
            if constexpr (std::is_same_v<K, adj::Levels> || std::is_same_v<K, adj::Curves> ||
                          std::is_same_v<K, adj::Invert> || std::is_same_v<K, adj::Posterize>) {
                // Builds full tables for a single pixel, so buffers should go through
                // apply_adjustment_chunks, which reuses them.
                CompiledAdjustment c = compile_adjustment(a, ColourMode::rgb);
                Rgb out = pixel;
                apply_compiled_adjustment(out.data(), 3, c, ColourMode::rgb);
                return out;
            } else {
                return detail::apply_formula(k, pixel);
            }
        },
        a.variant());
}

}  // namespace raster
