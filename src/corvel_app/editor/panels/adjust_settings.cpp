#include "corvel_app/editor/panels/adjust_settings.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "common/hue.h"
#include "corvel_app/editor/adjustments.h"
#include "l10n/adjust_row_texts.h"
#include "records/adjust/settings.h"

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

using Decls = std::span<const records::AdjustmentSettingDecl>;

std::string_view unit_text(records::SettingUnit unit) {
    switch (unit) {
        case records::SettingUnit::percent:
            return percent;
        case records::SettingUnit::degrees:
            return degrees;
        case records::SettingUnit::none:
            break;
    }
    return no_unit;
}

// The row of a declared number whose stored value is `stored`.
AdjustmentSetting declared_row(const records::AdjustmentSettingDecl& d, float stored) {
    return row(l10n::adjust_rows().*d.label, unit_text(d.unit), d.decimals, d.shown.lo, d.shown.hi,
               d.default_value, stored * d.scale);
}

// The rows of a kind whose declared settings are its rows, read from the record by name.
template <class R>
Rows declared_rows(const R& record, Decls decls) {
    Rows rows;
    rows.reserve(decls.size());
    for (const records::AdjustmentSettingDecl& d : decls) {
        if (d.toggle)
            rows.push_back(
                toggle(l10n::adjust_rows().*d.label, *records::switch_value(record, d.id)));
        else
            rows.push_back(declared_row(d, *records::setting_value(record, d.id, d.element)));
    }
    return rows;
}

// The declared setting a row index stands for; an index past the last row is the last row.
const records::AdjustmentSettingDecl& declared_at(Decls decls, unsigned index) {
    return decls[std::min<std::size_t>(index, decls.size() - 1)];
}

// A shown value brought into the declared control range and stored.
template <class R>
void set_declared(R& record, const records::AdjustmentSettingDecl& d, float x) {
    if (d.toggle)
        *records::switch_field(record, d.id) = on(x);
    else if (d.wraps)
        *records::setting_field(record, d.id, d.element) = common::wrap_degrees(x);
    else
        *records::setting_field(record, d.id, d.element) =
            clamp_to(x / d.scale, d.shown.lo / d.scale, d.shown.hi / d.scale);
}

// The direct corrections hold the fields of the adjustment kinds of the same name.
adj::ReplaceColor as_record(const actions::local::ReplaceColor& l) {
    return {l.hue, l.tolerance, l.shift, l.saturation, l.brightness};
}
adj::ShadowsHighlights as_record(const actions::local::ShadowsHighlights& l) {
    return {l.shadows, l.highlights};
}

Rows start() {
    Rows rows;
    rows.reserve(10);
    return rows;
}

Rows levels_rows(const adj::Levels& l) {
    const records::LevelsChannel c = l.channels.empty() ? records::LevelsChannel{} : l.channels[0];
    return declared_rows(c, records::levels_settings);
}

Rows gradient_map_rows(const adj::GradientMap& g) {
    const records::Triple dark = g.stops.empty() ? records::Triple{0, 0, 0} : g.stops.front().color;
    const records::Triple light = g.stops.empty() ? records::Triple{1, 1, 1} : g.stops.back().color;
    const auto d = hue_and_saturation(dark), l = hue_and_saturation(light);
    const Decls decls = records::gradient_map_settings;
    return {declared_row(decls[0], d[0]), declared_row(decls[1], d[1]),
            declared_row(decls[2], l[0]), declared_row(decls[3], l[1])};
}

Rows shadows_highlights_rows(const adj::ShadowsHighlights& s) {
    return declared_rows(s, records::shadows_highlights_settings);
}

Rows rows_of(const records::Adjustment& a) {
    return std::visit(
        [&](const auto& k) -> Rows {
            using K = std::decay_t<decltype(k)>;
            Rows rows = start();
            if constexpr (std::is_same_v<K, adj::Levels>) {
                return levels_rows(k);
            } else if constexpr (std::is_same_v<K, adj::BrightnessContrast>) {
                return declared_rows(k, records::brightness_contrast_settings);
            } else if constexpr (std::is_same_v<K, adj::HueSaturation>) {
                return declared_rows(k, records::hue_saturation_settings);
            } else if constexpr (std::is_same_v<K, adj::Vibrance>) {
                return declared_rows(k, records::vibrance_settings);
            } else if constexpr (std::is_same_v<K, adj::ColorBalance>) {
                return declared_rows(k, records::colour_balance_settings);
            } else if constexpr (std::is_same_v<K, adj::BlackWhite>) {
                return declared_rows(k, records::black_white_settings);
            } else if constexpr (std::is_same_v<K, adj::Exposure>) {
                return declared_rows(k, records::exposure_settings);
            } else if constexpr (std::is_same_v<K, adj::Threshold>) {
                return declared_rows(k, records::threshold_settings);
            } else if constexpr (std::is_same_v<K, adj::Posterize>) {
                rows.push_back(declared_row(records::posterize_settings[0], float(k.levels)));
            } else if constexpr (std::is_same_v<K, adj::GradientMap>) {
                return gradient_map_rows(k);
            } else if constexpr (std::is_same_v<K, adj::PhotoFilter>) {
                // The colour shows as its hue; the rest are stored as shown.
                const Decls decls = records::photo_filter_settings;
                rows = declared_rows(k, decls.subspan(1));
                rows.insert(rows.begin(), declared_row(decls[0], hue_and_saturation(k.color)[0]));
            } else if constexpr (std::is_same_v<K, adj::ChannelMixer>) {
                return declared_rows(k, records::channel_mixer_settings);
            } else if constexpr (std::is_same_v<K, adj::SelectiveColor>) {
                return selective_colour_settings(k.family, k.cmyk);
            } else if constexpr (std::is_same_v<K, adj::ReplaceColor>) {
                return replace_colour_settings(k.hue, k.tolerance, k.shift, k.saturation,
                                               k.brightness);
            } else if constexpr (std::is_same_v<K, adj::ShadowsHighlights>) {
                return shadows_highlights_rows(k);
            }
            return rows;  // curves and invert have none
        },
        a.variant());
}

void set_selective(std::uint8_t& family, records::Quad& cmyk, unsigned index, float x) {
    const records::AdjustmentSettingDecl& d =
        declared_at(records::selective_colour_settings, index);
    if (d.id == "family") {
        family = std::uint8_t(clamp_to(std::round(x), d.shown.lo, d.shown.hi));
        return;
    }
    adj::SelectiveColor s{family, cmyk};
    set_declared(s, d, x);
    cmyk = s.cmyk;
}

void set_replace(adj::ReplaceColor& r, unsigned index, float x) {
    set_declared(r, declared_at(records::replace_colour_settings, index), x);
}
void set_replace(actions::local::ReplaceColor& l, unsigned index, float x) {
    adj::ReplaceColor r = as_record(l);
    set_replace(r, index, x);
    l = {r.hue, r.tolerance, r.shift, r.saturation, r.brightness};
}

void set_shadows_highlights(adj::ShadowsHighlights& s, unsigned index, float x) {
    set_declared(s, declared_at(records::shadows_highlights_settings, index), x);
}
void set_shadows_highlights(actions::local::ShadowsHighlights& l, unsigned index, float x) {
    adj::ShadowsHighlights s = as_record(l);
    set_shadows_highlights(s, index, x);
    l = {s.shadows, s.highlights};
}

void set_levels(adj::Levels& l, unsigned index, float x) {
    if (l.channels.empty()) l.channels.push_back(records::LevelsChannel{0, 1, 1, 0, 1});
    records::LevelsChannel& c = l.channels[0];
    const records::AdjustmentSettingDecl& d = declared_at(records::levels_settings, index);
    // The two input bounds stay this far apart, whatever their declared ranges allow.
    constexpr float gap = 2.0f / 255.0f;
    if (d.id == "in_black") {
        c.in_black = clamp_low_wins(x / d.scale, d.shown.lo / d.scale, c.in_white - gap);
    } else if (d.id == "in_white") {
        // The top of the range wins here, for the same reason as above.
        c.in_white = std::min(std::max(x / d.scale, c.in_black + gap), d.shown.hi / d.scale);
    } else {
        set_declared(c, d, x);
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
                set_declared(k, declared_at(records::brightness_contrast_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::HueSaturation>) {
                set_declared(k, declared_at(records::hue_saturation_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::Vibrance>) {
                set_declared(k, declared_at(records::vibrance_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::ColorBalance>) {
                set_declared(k, declared_at(records::colour_balance_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::BlackWhite>) {
                // Past the weights there is nothing: the tint has no row.
                if (index < std::size(records::black_white_settings))
                    set_declared(k, records::black_white_settings[index], x);
            } else if constexpr (std::is_same_v<K, adj::Exposure>) {
                set_declared(k, declared_at(records::exposure_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::Threshold>) {
                set_declared(k, declared_at(records::threshold_settings, index), x);
            } else if constexpr (std::is_same_v<K, adj::Posterize>) {
                const records::AdjustmentSettingDecl& d = records::posterize_settings[0];
                k.levels = std::uint32_t(clamp_to(std::round(x), d.shown.lo, d.shown.hi));
            } else if constexpr (std::is_same_v<K, adj::GradientMap>) {
                set_gradient_map(k, index, x);
            } else if constexpr (std::is_same_v<K, adj::PhotoFilter>) {
                const auto& d = declared_at(records::photo_filter_settings, index);
                if (d.id == "color")
                    k.color = filter_colour_from_hue(x);
                else
                    set_declared(k, d, x);
            } else if constexpr (std::is_same_v<K, adj::ChannelMixer>) {
                set_declared(k, declared_at(records::channel_mixer_settings, index), x);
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
    const Decls decls = records::selective_colour_settings;
    Rows rows = declared_rows(adj::SelectiveColor{family, cmyk}, decls.subspan(1));
    // The family is stored as a whole number, not among the record's numbers.
    rows.insert(rows.begin(), declared_row(decls[0], float(family)));
    return rows;
}

std::vector<AdjustmentSetting> replace_colour_settings(float hue, float tolerance, float shift,
                                                       float saturation, float brightness) {
    return declared_rows(adj::ReplaceColor{hue, tolerance, shift, saturation, brightness},
                         records::replace_colour_settings);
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
                return shadows_highlights_rows(as_record(k));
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
