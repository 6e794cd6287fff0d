#pragma once
// The patch tool: the selected area replaced by the pixels at a displaced position, shifted in
// colour to meet the area's edge and blended in by the selection's softness.
#include <cstdint>
#include <vector>

#include "corvel_app/ops/tile_ops.h"
#include "raster/document.h"

namespace corvel_app::ops {

// The largest working rectangle patched (the content-aware fill's bound): the patch holds
// several float copies of it on the UI thread.
inline constexpr std::uint64_t max_patch_pixels = 40'000'000;

// The mean of target minus source per channel over the area's edge pixels: partly selected
// pixels, and fully selected ones on the rectangle's border or beside an unselected pixel.
std::vector<float> patch_colour_offset(const FloatBuffer& target, const FloatBuffer& source,
                                       const FloatBuffer& mask);

// The patched samples of the working rectangle.
FloatBuffer patch_blend(const FloatBuffer& target, const FloatBuffer& source,
                        const FloatBuffer& mask, const std::vector<float>& offset);

// The source offset from press P to release Q: P - Q, rounded half away from zero.
struct PatchOffset {
    std::int32_t dx = 0, dy = 0;
};
PatchOffset patch_offset(raster::PointF p, raster::PointF q);

// Patches the layer's pixels (never its mask) inside the selection from the pixels at
// (dx, dy) from it; returns the working rectangle.
EditResult<Rect> patch_area(Document& doc, std::uint32_t layer_id, const TiledImage& selection,
                            std::int32_t dx, std::int32_t dy);

}  // namespace corvel_app::ops
