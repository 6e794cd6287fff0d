#include "corvel_app/editor/panels/adjust_settings.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "common/hue.h"
#include "corvel_app/editor/adjustments.h"
#include "l10n/adjust_row_texts.h"
#include "records/adjust/kinds.h"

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
adj::SelectiveColor as_record(const actions::local::SelectiveColor& l) {
    return {l.family, l.cmyk};
}
actions::local::ReplaceColor as_local(const adj::ReplaceColor& r) {
    return {r.hue, r.tolerance, r.shift, r.saturation, r.brightness};
}
actions::local::ShadowsHighlights as_local(const adj::ShadowsHighlights& s) {
    return {s.shadows, s.highlights};
}
actions::local::SelectiveColor as_local(const adj::SelectiveColor& s) {
    return {s.family, s.cmyk};
}

// A kind's rows are its row's declared settings read from the record by name, except where the
// record stores them otherwise (overloads below).
template <class K>
Rows rows_of(const K& k) {
    return declared_rows(k, records::row_of<K>().settings);
}
Rows rows_of(const adj::Levels& l) {
    const records::LevelsChannel c = l.channels.empty() ? records::LevelsChannel{} : l.channels[0];
    return declared_rows(c, records::row_of<adj::Levels>().settings);
}
Rows rows_of(const adj::GradientMap& g) {
    const records::Triple dark = g.stops.empty() ? records::Triple{0, 0, 0} : g.stops.front().color;
    const records::Triple light = g.stops.empty() ? records::Triple{1, 1, 1} : g.stops.back().color;
    const auto d = hue_and_saturation(dark), l = hue_and_saturation(light);
    const Decls decls = records::row_of<adj::GradientMap>().settings;
    return {declared_row(decls[0], d[0]), declared_row(decls[1], d[1]),
            declared_row(decls[2], l[0]), declared_row(decls[3], l[1])};
}
Rows rows_of(const adj::Posterize& p) {
    return {declared_row(records::row_of<adj::Posterize>().settings[0], float(p.levels))};
}
Rows rows_of(const adj::PhotoFilter& p) {
    // The colour shows as its hue; the rest are stored as shown.
    const Decls decls = records::row_of<adj::PhotoFilter>().settings;
    Rows rows = declared_rows(p, decls.subspan(1));
    rows.insert(rows.begin(), declared_row(decls[0], hue_and_saturation(p.color)[0]));
    return rows;
}
Rows rows_of(const adj::SelectiveColor& s) {
    return selective_colour_settings(s.family, s.cmyk);
}
// The direct corrections show the rows of the kinds of the same name.
Rows rows_of(const actions::local::SelectiveColor& l) {
    return rows_of(as_record(l));
}
Rows rows_of(const actions::local::ReplaceColor& l) {
    return rows_of(as_record(l));
}
Rows rows_of(const actions::local::ShadowsHighlights& l) {
    return rows_of(as_record(l));
}

// A shown value set on the kind's declared setting at `index` (past the last row: the last
// row), except where the record stores it otherwise (overloads below).
template <class K>
void set_on(K& k, unsigned index, float x) {
    const Decls decls = records::row_of<K>().settings;
    if (!decls.empty()) set_declared(k, declared_at(decls, index), x);  // curves, invert: none
}

void set_on(adj::SelectiveColor& s, unsigned index, float x) {
    const records::AdjustmentSettingDecl& d =
        declared_at(records::row_of<adj::SelectiveColor>().settings, index);
    if (d.id == "family")
        s.family = std::uint8_t(clamp_to(std::round(x), d.shown.lo, d.shown.hi));
    else
        set_declared(s, d, x);
}

void set_on(adj::Levels& l, unsigned index, float x) {
    if (l.channels.empty()) l.channels.push_back(records::LevelsChannel{0, 1, 1, 0, 1});
    records::LevelsChannel& c = l.channels[0];
    const records::AdjustmentSettingDecl& d =
        declared_at(records::row_of<adj::Levels>().settings, index);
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

void set_on(adj::GradientMap& g, unsigned index, float x) {
    const Rows rows = rows_of(g);
    std::array<float, 4> values{rows[0].value, rows[1].value, rows[2].value, rows[3].value};
    if (index < 4) values[index] = x;
    g = gradient_map_from_settings(values, g.reverse);
}

void set_on(adj::BlackWhite& b, unsigned index, float x) {
    // Past the weights there is nothing: the tint has no row.
    const Decls decls = records::row_of<adj::BlackWhite>().settings;
    if (index < decls.size()) set_declared(b, decls[index], x);
}

void set_on(adj::Posterize& p, unsigned, float x) {
    const records::AdjustmentSettingDecl& d = records::row_of<adj::Posterize>().settings[0];
    p.levels = std::uint32_t(clamp_to(std::round(x), d.shown.lo, d.shown.hi));
}

void set_on(adj::PhotoFilter& p, unsigned index, float x) {
    const auto& d = declared_at(records::row_of<adj::PhotoFilter>().settings, index);
    if (d.id == "color")
        p.color = filter_colour_from_hue(x);
    else
        set_declared(p, d, x);
}

// The direct corrections set the fields of the kinds of the same name.
template <class L>
void set_on_local(L& l, unsigned index, float x) {
    auto record = as_record(l);
    set_on(record, index, x);
    l = as_local(record);
}
void set_on(actions::local::SelectiveColor& l, unsigned index, float x) {
    set_on_local(l, index, x);
}
void set_on(actions::local::ReplaceColor& l, unsigned index, float x) {
    set_on_local(l, index, x);
}
void set_on(actions::local::ShadowsHighlights& l, unsigned index, float x) {
    set_on_local(l, index, x);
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
    return rows_of(adj::ReplaceColor{hue, tolerance, shift, saturation, brightness});
}

std::vector<AdjustmentSetting> adjustment_settings(const AnyAdjustment& adjustment) {
    return std::visit(
        [](const auto& any) {
            return std::visit([](const auto& k) -> Rows { return rows_of(k); }, any);
        },
        adjustment);
}

AnyAdjustment set_adjustment_setting(const AnyAdjustment& adjustment, unsigned index, float value) {
    const float x = std::isfinite(value) ? value : 0.0f;
    AnyAdjustment out = adjustment;
    std::visit([&](auto& any) { std::visit([&](auto& k) { set_on(k, index, x); }, any); }, out);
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
    kept.reserve(std::min<std::size_t>(points.size(), records::max_curve_points));
    for (const records::CurvePoint& p : points) {
        if (kept.size() == records::max_curve_points) break;
        if (kept.empty() || curve_points_apart(kept.back().x, p.x)) kept.push_back(p);
    }
    if (kept.size() < 2) return {{0, 0}, {1, 1}};
    return kept;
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
