/*
 * Decides which name an adjustment goes by, and turns a gradient map's four settings into two stop
 * colours through one shared hue conversion.
 */
#include "records/adjust/kinds.h"

#include <algorithm>
#include <cmath>

#include "common/hue.h"

namespace records {

bool removes_colour(const adjust::HueSaturation& h) {
    return h.hue == 0 && h.lightness == 0 && h.saturation <= -100 && !h.colorize;
}

Triple hue_triple(float hue, float c) {
    const float h = common::wrap_degrees(hue) / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    // A hue that still comes to 360 here gives h = 6; the cap keeps it in the last sector.
    const int sector = std::min(int(std::floor(h)), 5);
    Triple t{};
    switch (sector) {
        case 0:
            t = {c, x, 0};
            break;
        case 1:
            t = {x, c, 0};
            break;
        case 2:
            t = {0, c, x};
            break;
        case 3:
            t = {0, x, c};
            break;
        case 4:
            t = {x, 0, c};
            break;
        default:
            t = {c, 0, x};
            break;
    }
    // The largest channel is c, so the lift brings it to exactly 1.
    for (float& v : t) v += 1.0f - c;
    return t;
}

adjust::GradientMap gradient_map_from_settings(const std::array<float, 4>& settings, bool reverse) {
    const float s1 = settings[1] / 100.0f, s2 = settings[3] / 100.0f;
    Triple dark = hue_triple(settings[0], std::clamp(s1, 0.0f, 1.0f));
    // Hue 230 at strength 60 gives (0.4, 0.5, 1), times 0.15: (0.06, 0.075, 0.15). Strength 0
    // gives black.
    for (float& v : dark) v = v * 0.25f * s1;
    const Triple light = hue_triple(settings[2], std::clamp(s2, 0.0f, 1.0f));
    adjust::GradientMap g;
    g.stops = {MapStop{0.0f, dark}, MapStop{1.0f, light}};
    g.reverse = reverse;
    return g;
}

std::string_view adjustment_name(const Adjustment& a) {
    const AdjustmentRow& row = adjustment_row(a);
    const auto& texts = l10n::actions();
    // has_alias() must come first: a row without an alias has a null `applies`.
    if (row.has_alias() && row.alias.applies(a)) return texts.*(row.alias.name);
    return texts.*(row.name);
}

}  // namespace records
