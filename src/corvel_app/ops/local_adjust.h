#pragma once
// Selective colour, shadows and highlights and replace colour applied straight to a layer's
// pixels (never as adjustment layers), limited to the selection; RGB pictures only.
#include <array>
#include <cstdint>
#include <variant>

#include "raster/tiled_image.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::ops {

struct LocalSelectiveColor {
    std::uint8_t family = 0;
    std::array<float, 4> cmyk{};
};
struct LocalShadowsHighlights {
    float shadows = 0, highlights = 0;
};
struct LocalReplaceColor {
    float hue = 0, tolerance = 0, shift = 0, saturation = 0, brightness = 0;
};
// In this order: "selective_color", "shadows_highlights", "replace_color".
using Local = std::variant<LocalSelectiveColor, LocalShadowsHighlights, LocalReplaceColor>;

records::Adjustment local_to_adjustment(const Local& local);

// Changes `target` in place; does nothing unless `mode` is rgb.
void apply_local_adjustment(raster::TiledImage& target, const Local& local,
                            const raster::TiledImage* selection, raster::ColourMode mode);

}  // namespace corvel_app::ops
