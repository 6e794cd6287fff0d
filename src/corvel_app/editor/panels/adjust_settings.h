#pragma once
// Every adjustment kind as one flat list of numbered setting rows (label, unit, decimals, range,
// neutral value, current value), and the one road back: a row's new value written into a copy
// of the adjustment, clamped to what the kind allows. The properties panel and the adjustment
// sheet draw one control per row; the curve editor and the AI tools clean curve points with the
// same rule. Each row is a setting declared in records/adjust/settings.h, found by its name;
// the row index is only its place in that declaration. Pure functions on values; no Qt.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/layer_edit.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::editor::panels {

using actions::AnyAdjustment;
using actions::Local;

struct AdjustmentSetting {
    std::string_view label;  // in the UI language of the moment the rows were built
    std::string_view unit;   // "", "%" or "°"
    unsigned decimals = 0;   // 0, 2 or 3
    float minimum = 0, maximum = 0;
    float default_value = 0;
    float value = 0;      // in the row's units, as the control shows it
    bool toggle = false;  // an on/off switch: range 0 to 1, value 1 when on
};

// The rows of the kind in their fixed order; none for curves and invert.
std::vector<AdjustmentSetting> adjustment_settings(const AnyAdjustment& adjustment);
std::vector<AdjustmentSetting> selective_colour_settings(std::uint8_t family,
                                                         const records::Quad& cmyk);
std::vector<AdjustmentSetting> replace_colour_settings(float hue, float tolerance, float shift,
                                                       float saturation, float brightness);

// A copy with row `index` set to `value` (in the row's units); a value that is not finite counts
// as 0. An index past the last row changes the last row's field, or nothing for kinds whose
// table says so.
AnyAdjustment set_adjustment_setting(const AnyAdjustment& adjustment, unsigned index, float value);

// A curve's points cleaned: non-finite points gone, values brought into 0 to 1, sorted by input
// (stably), points closer than 0.01 to the last one kept dropped, at most
// `records::max_curve_points`, and the straight
// line when fewer than two remain.
std::vector<records::CurvePoint> normalize_curve_points(std::vector<records::CurvePoint> points);
// Whether `b` lies far enough right of `a` to survive cleaning; the curve editor's neighbour
// stop uses the same test, so a point it stops short of its neighbour is never dropped.
bool curve_points_apart(float a, float b);
// The smallest step between inputs that `curve_points_apart` accepts, in f32.
inline constexpr float curve_point_spacing = 0.01f;

using editor::adjustment_name_index;

// The photo filter colour of a hue (degrees): full chroma 0.85, kept a little below white.
records::Triple filter_colour_from_hue(float hue);

// Hue (degrees, 0 to 360) and saturation (0 to 1) of a colour, HSV style.
std::array<float, 2> hue_and_saturation(const records::Triple& colour);

// Hands the editor these rows for its queued toggles of adjustment settings.
void install_adjustment_rows(AdjustmentRows& rows);

}  // namespace corvel_app::editor::panels
