/*
 * Converts single colours between the interface's RGB and a document mode's channels. Gray and RGB
 * are answered directly, without looking at the profile; other modes go through a transform
 * between the default RGB profile and the document's own, or the mode's default. The two
 * directions use the same pair of profiles, swapped.
 */
#include "corvel_app/ops/colour_convert.h"
#include "common/luma.h"

namespace corvel_app::ops {

using raster::ColourMode;

static std::optional<raster::ColourTransform> transform(ColourMode from,
                                                        const raster::SharedProfile& fp,
                                                        ColourMode to,
                                                        const raster::SharedProfile& tp) {
    auto t = raster::make_colour_transform(from, fp, to, tp, true,
                                           raster::RenderingIntent::relative_colorimetric);
    // The reason for a failure is dropped here; both callers answer with a fallback colour
    // instead.
    if (!t) return std::nullopt;
    return std::move(t).value();
}

std::vector<float> rgb_to_mode_colour(const raster::SharedProfile& profile, ColourMode mode,
                                      const RgbColour& rgb) {
    switch (mode) {
        case ColourMode::gray:
            // This does not round-trip: a pure red becomes its luma, and the way back gives a
            // neutral grey of that value.
            return {common::rec709_luma(rgb[0], rgb[1], rgb[2])};
        case ColourMode::rgb:
            return {rgb[0], rgb[1], rgb[2]};
        default:
            break;
    }
    // Sized before the conversion, which writes into it. The refill on failure clears whatever a
    // conversion that failed may have written.
    std::vector<float> out(raster::colour_channels(mode), 0.0f);
    const auto t = transform(ColourMode::rgb, raster::default_profile_for_mode(ColourMode::rgb),
                             mode, raster::profile_or_default_for_mode(profile, mode));
    if (!t || !raster::convert_colour_mode(out, rgb, *t)) std::fill(out.begin(), out.end(), 0.0f);
    return out;
}

RgbColour mode_colour_to_rgb(const raster::SharedProfile& profile, ColourMode mode,
                             const std::vector<float>& values) {
    const unsigned n = raster::colour_channels(mode);
    // Too few values give black before any element is read, for the direct cases as well.
    if (values.size() < n) return {0, 0, 0};
    switch (mode) {
        case ColourMode::gray:
            return {values[0], values[0], values[0]};
        case ColourMode::rgb:
            return {values[0], values[1], values[2]};
        default:
            break;
    }
    RgbColour out{0, 0, 0};
    const auto t = transform(mode, raster::profile_or_default_for_mode(profile, mode),
                             ColourMode::rgb, raster::default_profile_for_mode(ColourMode::rgb));
    // Just the first n values are passed on, so extra ones at the end do not affect the colour.
    if (!t || !raster::convert_colour_mode(out, std::span<const float>(values.data(), n), *t))
        return {0, 0, 0};
    return out;
}

}  // namespace corvel_app::ops
