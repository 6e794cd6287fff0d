#pragma once
// Layer masks, the selection of a colour range and the contrast of a mask around its middle.
#include <cstdint>
#include <variant>
#include <vector>

#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::ops {

struct RevealAll {};
struct HideAll {};
// Revealing, hiding, or a given grey plane (usually the selection) taken over as it is.
using MaskSource = std::variant<RevealAll, HideAll, raster::TiledImage>;

EditStatus add_layer_mask(raster::Document& doc, std::uint32_t layer_id, MaskSource source);

// The layer's pixels with every alpha multiplied by the mask (density and enabled flag not
// applied); only the tiles the pixels store are visited.
raster::TiledImage apply_mask_kernel(const raster::TiledImage& pixels,
                                     const raster::TiledImage& mask);
// The Apply mask command: the layer turned into pixels when drawn from its settings, its mask
// burnt into its alpha and taken off.
EditStatus apply_layer_mask(raster::Document& doc, std::uint32_t layer_id);

// 1 Reds ... 13 Skin tones; 0 (main colour) and others give 0.
enum class ColourRange : std::uint8_t {
    main_colour = 0,
    reds,
    yellows,
    greens,
    cyans,
    blues,
    magentas,
    whites,
    greys,
    blacks,
    highlights,
    midtones,
    shadows,
    skin_tones
};

struct ColourRangeParams {
    std::uint8_t kind = 1;
    float k = 1.0f;  // width factor, the sheet's tolerance / 100 held to 0.05 .. 2
    bool colour = true;
    bool invert = false;
};

// The sheet's tolerance as the width factor.
float colour_range_width(float tolerance);
// The weight of one straight pixel (r, g, b and alpha).
float colour_range_weight(const ColourRangeParams& p, float r, float g, float b, float alpha);
// The 256 x 256 weights of one tile of the composite.
std::vector<float> colour_range_kernel(const raster::TiledImage& composite,
                                       const ColourRangeParams& p, raster::TileKey key);
// The selection of a range over the document: a grey 8-bit plane, default 0, on its pool.
raster::TiledImage colour_range_selection(const raster::Document& doc,
                                          const raster::TiledImage& composite,
                                          const ColourRangeParams& p);

// A copy sharing every tile it does not change: 1 <= c <= 1.000001 thresholds at 0.5, any
// other c stretches around 0.5 by c x 4.
raster::TiledImage mask_edge_contrast(const raster::TiledImage& plane, float c);

}  // namespace corvel_app::ops
