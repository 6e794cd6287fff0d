#include "corvel_app/editor/panels/adjust_settings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/hue.h"
#include "corvel_app/editor/adjustments.h"
#include "l10n/adjust_row_texts.h"

namespace corvel_app::editor::panels {
namespace {

namespace adj = records::adjust;
using Rows = std::vector<AdjustmentSetting>;

constexpr std::string_view no_unit = "";
constexpr std::string_view percent = "%";
constexpr std::string_view degrees = "\u00b0";

float clamp_to(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// The neighbour-bound levels rows may meet a stored channel that leaves them no range at all
// (a brightest input under 2/255); std::clamp must not see lo > hi, and the stored value
// should still stay in 0 to 1, so the bound that keeps it there wins.
float clamp_low_wins(float v, float lo, float hi) {
    return std::max(std::min(v, hi), lo);
}

bool on(float x) {
    return x > 0.5f;
}
float shown(bool b) {
    return b ? 1.0f : 0.0f;
}

AdjustmentSetting row(std::string_view label, std::string_view unit, unsigned decimals, float lo,
                      float hi, float neutral, float value) {
    return {label, unit, decimals, lo, hi, neutral, value, false};
}
AdjustmentSetting toggle(std::string_view label, bool value) {
    return {label, no_unit, 0, 0, 1, 0, shown(value), true};
}

Rows start() {
    Rows rows;
    rows.reserve(10);
    return rows;
}

Rows levels_rows(const adj::Levels& l) {
    const auto& t = l10n::adjust_rows();
    const records::LevelsChannel c = l.channels.empty() ? records::LevelsChannel{} : l.channels[0];
    Rows rows = start();
    rows.push_back(row(t.darkest_input, no_unit, 0, 0, 253, 0, c.in_black * 255));
    rows.push_back(row(t.midtones, no_unit, 2, 0.1f, 9.99f, 1, c.gamma));
    rows.push_back(row(t.brightest_input, no_unit, 0, 2, 255, 255, c.in_white * 255));
    rows.push_back(row(t.darkest_output, no_unit, 0, 0, 255, 0, c.out_black * 255));
    rows.push_back(row(t.brightest_output, no_unit, 0, 0, 255, 255, c.out_white * 255));
    return rows;
}

Rows colour_balance_rows(const adj::ColorBalance& b) {
    const auto& t = l10n::adjust_rows();
    const std::array<std::string_view, 3> labels{t.cyan_to_red, t.magenta_to_green,
                                                 t.yellow_to_blue};
    Rows rows = start();
    for (const records::Triple* range : {&b.midtones, &b.shadows, &b.highlights})
        for (std::size_t i = 0; i < 3; ++i)
            rows.push_back(row(labels[i], no_unit, 0, -100, 100, 0, (*range)[i]));
    rows.push_back(toggle(t.keep_brightness, b.preserve_luminosity));
    return rows;
}

Rows black_white_rows(const adj::BlackWhite& b) {
    const auto& t = l10n::adjust_rows();
    const std::array<std::string_view, 6> labels{t.reds,  t.yellows, t.greens,
                                                 t.cyans, t.blues,   t.magentas};
    constexpr std::array<float, 6> neutral{40, 60, 40, 60, 20, 80};
    Rows rows = start();
    for (std::size_t i = 0; i < 6; ++i)
        rows.push_back(row(labels[i], percent, 0, -200, 300, neutral[i], b.weights[i]));
    return rows;
}

Rows gradient_map_rows(const adj::GradientMap& g) {
    const auto& t = l10n::adjust_rows();
    const records::Triple dark = g.stops.empty() ? records::Triple{0, 0, 0} : g.stops.front().color;
    const records::Triple light = g.stops.empty() ? records::Triple{1, 1, 1} : g.stops.back().color;
    const auto d = hue_and_saturation(dark), l = hue_and_saturation(light);
    Rows rows = start();
    rows.push_back(row(t.dark_colour, degrees, 0, 0, 360, 0, d[0]));
    rows.push_back(row(t.dark_colour_strength, percent, 0, 0, 100, 0, d[1] * 100));
    rows.push_back(row(t.light_colour, degrees, 0, 0, 360, 0, l[0]));
    rows.push_back(row(t.light_colour_strength, percent, 0, 0, 100, 0, l[1] * 100));
    return rows;
}

Rows channel_mixer_rows(const adj::ChannelMixer& m) {
    const auto& t = l10n::adjust_rows();
    const std::array<std::string_view, 9> labels{
        t.red_from_red,   t.red_from_green,   t.red_from_blue,
        t.green_from_red, t.green_from_green, t.green_from_blue,
        t.blue_from_red,  t.blue_from_green,  t.blue_from_blue};
    Rows rows = start();
    for (std::size_t i = 0; i < 9; ++i)
        rows.push_back(
            row(labels[i], percent, 0, -200, 200, i % 4 == 0 ? 100 : 0, m.rows[i / 3][i % 3]));
    rows.push_back(toggle(t.one_colour_only, m.monochrome));
    return rows;
}

Rows shadows_highlights_rows(float shadows, float highlights) {
    const auto& t = l10n::adjust_rows();
    Rows rows = start();
    rows.push_back(row(t.shadows, percent, 0, 0, 100, 35, shadows));
    rows.push_back(row(t.highlights, percent, 0, 0, 100, 0, highlights));
    return rows;
}

Rows rows_of(const records::Adjustment& a) {
    const auto& t = l10n::adjust_rows();
    return std::visit(
        [&](const auto& k) -> Rows {
            using K = std::decay_t<decltype(k)>;
            Rows rows = start();
            if constexpr (std::is_same_v<K, adj::Levels>) {
                return levels_rows(k);
            } else if constexpr (std::is_same_v<K, adj::BrightnessContrast>) {
                rows.push_back(row(t.brightness, no_unit, 0, -150, 150, 0, k.brightness));
                rows.push_back(row(t.contrast, no_unit, 0, -50, 100, 0, k.contrast));
            } else if constexpr (std::is_same_v<K, adj::HueSaturation>) {
                rows.push_back(row(t.hue, degrees, 0, -180, 180, 0, k.hue));
                rows.push_back(row(t.saturation, no_unit, 0, -100, 100, 0, k.saturation));
                rows.push_back(row(t.lightness, no_unit, 0, -100, 100, 0, k.lightness));
                rows.push_back(toggle(t.tint_one_colour, k.colorize));
            } else if constexpr (std::is_same_v<K, adj::Vibrance>) {
                rows.push_back(row(t.vibrance, no_unit, 0, -100, 100, 0, k.vibrance));
                rows.push_back(row(t.saturation, no_unit, 0, -100, 100, 0, k.saturation));
            } else if constexpr (std::is_same_v<K, adj::ColorBalance>) {
                return colour_balance_rows(k);
            } else if constexpr (std::is_same_v<K, adj::BlackWhite>) {
                return black_white_rows(k);
            } else if constexpr (std::is_same_v<K, adj::Exposure>) {
                rows.push_back(row(t.exposure, no_unit, 2, -5, 5, 0, k.exposure));
                rows.push_back(row(t.offset, no_unit, 3, -0.5f, 0.5f, 0, k.offset));
                rows.push_back(row(t.gamma, no_unit, 2, 0.1f, 3, 1, k.gamma));
            } else if constexpr (std::is_same_v<K, adj::Threshold>) {
                rows.push_back(row(t.level, no_unit, 0, 1, 255, 128, k.level * 255));
            } else if constexpr (std::is_same_v<K, adj::Posterize>) {
                rows.push_back(row(t.steps, no_unit, 0, 2, 255, 4, float(k.levels)));
            } else if constexpr (std::is_same_v<K, adj::GradientMap>) {
                return gradient_map_rows(k);
            } else if constexpr (std::is_same_v<K, adj::PhotoFilter>) {
                rows.push_back(row(t.hue, degrees, 0, 0, 360, 30, hue_and_saturation(k.color)[0]));
                rows.push_back(row(t.strength, percent, 0, 0, 100, 25, k.density * 100));
                rows.push_back(toggle(t.keep_brightness, k.preserve_luminosity));
            } else if constexpr (std::is_same_v<K, adj::ChannelMixer>) {
                return channel_mixer_rows(k);
            } else if constexpr (std::is_same_v<K, adj::SelectiveColor>) {
                return selective_colour_settings(k.family, k.cmyk);
            } else if constexpr (std::is_same_v<K, adj::ReplaceColor>) {
                return replace_colour_settings(k.hue, k.tolerance, k.shift, k.saturation,
                                               k.brightness);
            } else if constexpr (std::is_same_v<K, adj::ShadowsHighlights>) {
                return shadows_highlights_rows(k.shadows, k.highlights);
            }
            return rows;  // curves and invert have none
        },
        a.variant());
}

std::uint8_t family_from(float x) {
    return std::uint8_t(clamp_to(std::round(x), 0, 8));
}

void set_selective(std::uint8_t& family, records::Quad& cmyk, unsigned index, float x) {
    if (index == 0)
        family = family_from(x);
    else
        cmyk[std::min(index - 1, 3u)] = clamp_to(x, -100, 100);
}

template <class R>
void set_replace(R& r, unsigned index, float x) {
    switch (index) {
        case 0:
            r.hue = common::wrap_degrees(x);
            break;
        case 1:
            r.tolerance = clamp_to(x, 5, 180);
            break;
        case 2:
            r.shift = clamp_to(x, -180, 180);
            break;
        case 3:
            r.saturation = clamp_to(x, -100, 100);
            break;
        default:
            r.brightness = clamp_to(x, -100, 100);
            break;
    }
}

template <class S>
void set_shadows_highlights(S& s, unsigned index, float x) {
    (index == 0 ? s.shadows : s.highlights) = clamp_to(x, 0, 100);
}

void set_levels(adj::Levels& l, unsigned index, float x) {
    if (l.channels.empty()) l.channels.push_back(records::LevelsChannel{0, 1, 1, 0, 1});
    records::LevelsChannel& c = l.channels[0];
    constexpr float gap = 2.0f / 255.0f;
    switch (index) {
        case 0:
            c.in_black = clamp_low_wins(x / 255, 0, c.in_white - gap);
            break;
        case 1:
            c.gamma = clamp_to(x, 0.1f, 9.99f);
            break;
        case 2:
            // The top of the range wins here, for the same reason as above.
            c.in_white = std::min(std::max(x / 255, c.in_black + gap), 1.0f);
            break;
        case 3:
            c.out_black = clamp_to(x / 255, 0, 1);
            break;
        default:
            c.out_white = clamp_to(x / 255, 0, 1);
            break;
    }
}

void set_gradient_map(adj::GradientMap& g, unsigned index, float x) {
    const Rows rows = gradient_map_rows(g);
    std::array<float, 4> values{rows[0].value, rows[1].value, rows[2].value, rows[3].value};
    if (index < 4) values[index] = x;
    g = gradient_map_from_settings(values, g.reverse);
}

void set_on(records::Adjustment& a, unsigned index, float x) {
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, adj::Levels>) {
                set_levels(k, index, x);
            } else if constexpr (std::is_same_v<K, adj::BrightnessContrast>) {
                if (index == 0)
                    k.brightness = clamp_to(x, -150, 150);
                else
                    k.contrast = clamp_to(x, -50, 100);
            } else if constexpr (std::is_same_v<K, adj::HueSaturation>) {
                if (index == 0)
                    k.hue = clamp_to(x, -180, 180);
                else if (index == 1)
                    k.saturation = clamp_to(x, -100, 100);
                else if (index == 2)
                    k.lightness = clamp_to(x, -100, 100);
                else
                    k.colorize = on(x);
            } else if constexpr (std::is_same_v<K, adj::Vibrance>) {
                (index == 0 ? k.vibrance : k.saturation) = clamp_to(x, -100, 100);
            } else if constexpr (std::is_same_v<K, adj::ColorBalance>) {
                if (index < 3)
                    k.midtones[index] = clamp_to(x, -100, 100);
                else if (index < 6)
                    k.shadows[index - 3] = clamp_to(x, -100, 100);
                else if (index < 9)
                    k.highlights[index - 6] = clamp_to(x, -100, 100);
                else
                    k.preserve_luminosity = on(x);
            } else if constexpr (std::is_same_v<K, adj::BlackWhite>) {
                if (index < 6) k.weights[index] = clamp_to(x, -200, 300);
            } else if constexpr (std::is_same_v<K, adj::Exposure>) {
                if (index == 0)
                    k.exposure = clamp_to(x, -5, 5);
                else if (index == 1)
                    k.offset = clamp_to(x, -0.5f, 0.5f);
                else
                    k.gamma = clamp_to(x, 0.1f, 3);
            } else if constexpr (std::is_same_v<K, adj::Threshold>) {
                k.level = clamp_to(x / 255, 1.0f / 255.0f, 1);
            } else if constexpr (std::is_same_v<K, adj::Posterize>) {
                k.levels = std::uint32_t(clamp_to(std::round(x), 2, 255));
            } else if constexpr (std::is_same_v<K, adj::GradientMap>) {
                set_gradient_map(k, index, x);
            } else if constexpr (std::is_same_v<K, adj::PhotoFilter>) {
                if (index == 0)
                    k.color = filter_colour_from_hue(x);
                else if (index == 1)
                    k.density = clamp_to(x / 100, 0, 1);
                else
                    k.preserve_luminosity = on(x);
            } else if constexpr (std::is_same_v<K, adj::ChannelMixer>) {
                if (index < 9)
                    k.rows[index / 3][index % 3] = clamp_to(x, -200, 200);
                else
                    k.monochrome = on(x);
            } else if constexpr (std::is_same_v<K, adj::SelectiveColor>) {
                set_selective(k.family, k.cmyk, index, x);
            } else if constexpr (std::is_same_v<K, adj::ReplaceColor>) {
                set_replace(k, index, x);
            } else if constexpr (std::is_same_v<K, adj::ShadowsHighlights>) {
                set_shadows_highlights(k, index, x);
            }
            // curves and invert: unchanged
        },
        a.variant());
}

void set_on(Local& l, unsigned index, float x) {
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, actions::local::SelectiveColor>)
                set_selective(k.family, k.cmyk, index, x);
            else if constexpr (std::is_same_v<K, actions::local::ReplaceColor>)
                set_replace(k, index, x);
            else
                set_shadows_highlights(k, index, x);
        },
        l);
}

}  // namespace

std::array<float, 2> hue_and_saturation(const records::Triple& colour) {
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float r = finite(colour[0]), g = finite(colour[1]), b = finite(colour[2]);
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const float delta = hi - lo;
    if (delta <= 0.000001f) return {0, 0};
    float hue;
    if (hi == r) {
        float h = std::fmod((g - b) / delta, 6.0f);
        if (h < 0) h += 6.0f;
        hue = 60.0f * h;
    } else if (hi == g) {
        hue = 60.0f * ((b - r) / delta + 2.0f);
    } else {
        hue = 60.0f * ((r - g) / delta + 4.0f);
    }
    return {hue, delta / std::max(hi, 0.000001f)};
}

records::Triple filter_colour_from_hue(float hue) {
    records::Triple t = hue_triple(std::isfinite(hue) ? hue : 0.0f, 0.85f);
    for (float& v : t) v *= 0.93f;
    return t;
}

std::vector<AdjustmentSetting> selective_colour_settings(std::uint8_t family,
                                                         const records::Quad& cmyk) {
    const auto& t = l10n::adjust_rows();
    Rows rows = start();
    rows.push_back(row(t.colour_family, no_unit, 0, 0, 8, 0, float(family)));
    const std::array<std::string_view, 4> labels{t.cyan, t.magenta, t.yellow, t.black};
    for (std::size_t i = 0; i < 4; ++i)
        rows.push_back(row(labels[i], percent, 0, -100, 100, 0, cmyk[i]));
    return rows;
}

std::vector<AdjustmentSetting> replace_colour_settings(float hue, float tolerance, float shift,
                                                       float saturation, float brightness) {
    const auto& t = l10n::adjust_rows();
    Rows rows = start();
    rows.push_back(row(t.colour_to_replace, degrees, 0, 0, 360, 0, hue));
    rows.push_back(row(t.how_close, degrees, 0, 5, 180, 30, tolerance));
    rows.push_back(row(t.shift_hue, degrees, 0, -180, 180, 0, shift));
    rows.push_back(row(t.saturation, no_unit, 0, -100, 100, 0, saturation));
    rows.push_back(row(t.brightness, no_unit, 0, -100, 100, 0, brightness));
    return rows;
}

std::vector<AdjustmentSetting> adjustment_settings(const AnyAdjustment& adjustment) {
    if (const auto* a = std::get_if<records::Adjustment>(&adjustment)) return rows_of(*a);
    return std::visit(
        [](const auto& k) -> Rows {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, actions::local::SelectiveColor>)
                return selective_colour_settings(k.family, k.cmyk);
            else if constexpr (std::is_same_v<K, actions::local::ReplaceColor>)
                return replace_colour_settings(k.hue, k.tolerance, k.shift, k.saturation,
                                               k.brightness);
            else
                return shadows_highlights_rows(k.shadows, k.highlights);
        },
        std::get<Local>(adjustment));
}

AnyAdjustment set_adjustment_setting(const AnyAdjustment& adjustment, unsigned index, float value) {
    const float x = std::isfinite(value) ? value : 0.0f;
    AnyAdjustment out = adjustment;
    std::visit([&](auto& a) { set_on(a, index, x); }, out);
    return out;
}

bool curve_points_apart(float a, float b) {
    return b >= a + curve_point_spacing;
}

std::vector<records::CurvePoint> normalize_curve_points(std::vector<records::CurvePoint> points) {
    std::erase_if(points, [](const records::CurvePoint& p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y);
    });
    for (records::CurvePoint& p : points) {
        p.x = clamp_to(p.x, 0, 1);
        p.y = clamp_to(p.y, 0, 1);
    }
    std::stable_sort(
        points.begin(), points.end(),
        [](const records::CurvePoint& a, const records::CurvePoint& b) { return a.x < b.x; });
    std::vector<records::CurvePoint> kept;
    kept.reserve(std::min<std::size_t>(points.size(), 16));
    for (const records::CurvePoint& p : points) {
        if (kept.size() == 16) break;
        if (kept.empty() || curve_points_apart(kept.back().x, p.x)) kept.push_back(p);
    }
    if (kept.size() < 2) return {{0, 0}, {1, 1}};
    return kept;
}

std::uint8_t adjustment_name_index(const records::Adjustment& adjustment) {
    using K = records::AdjustmentKind;
    switch (records::kind_of(adjustment)) {
        case K::levels:
            return 1;
        case K::curves:
            return 2;
        case K::brightness_contrast:
            return 0;
        case K::hue_saturation: {
            const auto& h = std::get<adj::HueSaturation>(adjustment);
            const bool removes_colour =
                h.hue == 0 && h.saturation <= -100 && h.lightness == 0 && !h.colorize;
            return removes_colour ? 17 : 5;
        }
        case K::vibrance:
            return 4;
        case K::color_balance:
            return 6;
        case K::black_white:
            return 7;
        case K::exposure:
            return 3;
        case K::invert:
            return 10;
        case K::threshold:
            return 12;
        case K::posterize:
            return 11;
        case K::gradient_map:
            return 13;
        case K::photo_filter:
            return 8;
        case K::channel_mixer:
            return 9;
        case K::selective_color:
            return 14;
        case K::replace_color:
            return 16;
        case K::shadows_highlights:
            return 15;
    }
    return 0;
}

void install_adjustment_rows(AdjustmentRows& rows) {
    rows.values = [](const records::Adjustment& a) {
        std::vector<float> values;
        for (const AdjustmentSetting& s : adjustment_settings(a)) values.push_back(s.value);
        return values;
    };
    rows.set = [](const records::Adjustment& a, std::size_t index, float value) {
        const unsigned i = index > 0xffffffffu ? 0xffffffffu : unsigned(index);
        return std::get<records::Adjustment>(set_adjustment_setting(a, i, value));
    };
}

}  // namespace corvel_app::editor::panels
