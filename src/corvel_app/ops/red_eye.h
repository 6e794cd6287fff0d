#pragma once
// The red-eye tool: lowers the red of strongly red pixels inside the ellipse inscribed in a box,
// fading the correction out towards the ellipse's edge.
#include <cstdint>

#include "corvel_app/ops/tile_ops.h"
#include "raster/document.h"

namespace corvel_app::ops {

struct RedEyeContext {
    double cx = 0, cy = 0, rx = 0.5, ry = 0.5;
};
// The ellipse inscribed in a (clipped) box, half a pixel larger each way so that a one-pixel
// box still holds its pixel's centre.
RedEyeContext red_eye_ellipse(const Rect& box);

void red_eye_kernel(FloatBuffer& samples, TileKey key, const RedEyeContext& ctx);

// The box a gesture works on, from press P and release Q: P +- brush size for a click (under
// 3 px of movement), else the box spanning both, widened to whole pixels.
Rect red_eye_box(raster::PointF p, raster::PointF q, float brush_size);

// Corrects the layer's pixels (never its mask) inside the box; returns the clipped box.
EditResult<Rect> remove_red_eye(Document& doc, std::uint32_t layer_id, const Rect& box);

}  // namespace corvel_app::ops
