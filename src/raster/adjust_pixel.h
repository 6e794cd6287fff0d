#pragma once
// The per-pixel colour arithmetic of the adjustments that are not table-driven, on straight
// red, green and blue (inputs may lie outside 0..1 in float documents).
#include <array>

#include "common/luma.h"
#include "records/adjust/adjustment.h"

namespace raster {

using Rgb = std::array<float, 3>;

// The luminance of the adjustments and blend modes: 0.3 R + 0.59 G + 0.11 B.
inline float lum(const Rgb& c) {
    return common::blend_luma(c[0], c[1], c[2]);
}
// Adds l - Lum(c) to each channel, then pulls the colour back into 0..1 around l.
Rgb set_lum(const Rgb& c, float l);
Rgb clip_color(const Rgb& c);

// Hue in degrees (any value, taken modulo 360), saturation and lightness clamped to 0..1.
Rgb hsl_to_rgb(float h, float s, float l);

// One pixel through any adjustment; the table-driven kinds are compiled for rgb first.
Rgb adjust_rgb(const records::Adjustment& a, const Rgb& pixel);

// The shadows-highlights formula with the luminance L taken from elsewhere (a blurred copy).
Rgb shadows_highlights_with(const records::adjust::ShadowsHighlights& a, const Rgb& pixel, float L);

namespace detail {
// The formula kinds one by one; adjust_rgb dispatches to these.
Rgb apply_formula(const records::adjust::BrightnessContrast& a, Rgb p);
Rgb apply_formula(const records::adjust::HueSaturation& a, Rgb p);
// Hue/saturation with what depends on the settings alone worked out once, for runs of pixels;
// gives the same bits as the settings themselves. Keeps a reference to them.
struct HueSaturationPlan {
    explicit HueSaturationPlan(const records::adjust::HueSaturation& settings);
    const records::adjust::HueSaturation* a;
    float saturation, lightness;  // the factors where no hue range applies
    Rgb colour{};                 // colorize: the colour before luminance and lightness
    float colour_lum = 0;
};
Rgb apply_formula(const HueSaturationPlan& plan, Rgb p);
Rgb apply_formula(const records::adjust::Vibrance& a, Rgb p);
Rgb apply_formula(const records::adjust::ColorBalance& a, Rgb p);
Rgb apply_formula(const records::adjust::BlackWhite& a, Rgb p);
Rgb apply_formula(const records::adjust::Exposure& a, Rgb p);
Rgb apply_formula(const records::adjust::Threshold& a, Rgb p);
Rgb apply_formula(const records::adjust::GradientMap& a, Rgb p);
Rgb apply_formula(const records::adjust::PhotoFilter& a, Rgb p);
Rgb apply_formula(const records::adjust::ChannelMixer& a, Rgb p);
Rgb apply_formula(const records::adjust::SelectiveColor& a, Rgb p);
Rgb apply_formula(const records::adjust::ReplaceColor& a, Rgb p);
Rgb apply_formula(const records::adjust::ShadowsHighlights& a, Rgb p);
}  // namespace detail

}  // namespace raster
