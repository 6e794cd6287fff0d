#pragma once
// Applying one adjustment to pixels: compiled lookup tables for levels, curves, invert and
// posterize, the per-pixel formulas for the rest, with gray, CMYK and Lab pixels carried to
// and from red, green and blue. Only colour channels change; alpha and extras stay.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "raster/adjust_pixel.h"
#include "raster/float_buffer.h"
#include "raster/pixel_layout.h"
#include "raster/tiled_image.h"
#include "records/adjust/adjustment.h"

namespace raster {

// 4097 samples of a function on 0..1; inputs outside 0..1 read the end values.
struct Lut {
    static constexpr int size = 4097;
    std::array<float, size> v{};
    float lookup(float x) const {
        if (!(x > 0)) x = 0;  // also NaN
        if (x > 1) x = 1;
        float t = x * 4096;
        int i = std::min(int(t), 4095);
        return v[i] + (v[i + 1] - v[i]) * (t - float(i));
    }
};

struct CompiledAdjustment {
    std::optional<Lut> master;
    std::array<std::optional<Lut>, 4> per_channel;
    bool master_on_all = true;         // clear: the master applies to the first channel only
    std::optional<Lut> grey_response;  // black of cmyk documents, formula kinds only
    records::Adjustment adjustment;
    // Hue/saturation's plan, worked out once for every pixel of the pass; it owns the settings
    // it reads, so a copy of the compiled adjustment may outlive this one.
    std::shared_ptr<const detail::HueSaturationPlan> hue_saturation;
};

// A natural cubic spline through the points in their stored order (second derivatives).
struct CurveSpline {
    std::vector<records::CurvePoint> points;
    std::vector<double> m;
};
CurveSpline build_curve_spline(const std::vector<records::CurvePoint>& points);
Lut sample_curve_lut(const CurveSpline& spline);
Lut levels_lut(const records::LevelsChannel& c);

CompiledAdjustment compile_adjustment(const records::Adjustment& a, ColourMode mode);
// Changes the n colour values of one pixel (straight colour) in place.
void apply_compiled_adjustment(float* values, unsigned n, const CompiledAdjustment& c,
                               ColourMode mode);

// Straight colour, at least the mode's colour channels per pixel; compiles once.
void apply_adjustment_chunks(FloatBuffer& buffer, const records::Adjustment& a, ColourMode mode);

// The render margin shadows-highlights reads around every pixel it changes.
inline constexpr unsigned shadows_highlights_margin = 91;
unsigned adjustment_margin(const records::Adjustment& a);

// A premultiplied buffer in, straight adjusted colour out. For shadows-highlights the input is
// the wanted rect grown by the margin on every side and the result is the inner rect.
FloatBuffer apply_adjustment_to_buffer(const FloatBuffer& premultiplied,
                                       const records::Adjustment& a, ColourMode mode);

// Adjusts `image` in place inside `rect`, weighted by the selection when there is one.
void apply_adjustment_to_image(TiledImage& image, const TiledImage* selection, const Rect& rect,
                               const records::Adjustment& a, ColourMode mode);

// Stored Lab (0..1 form) to gamma-encoded sRGB and back, as the adjustments use them.
Rgb lab_to_srgb(const float* lab);
void srgb_to_lab(const Rgb& rgb, float* lab);

}  // namespace raster
