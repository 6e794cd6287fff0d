/*
 * Lowers red inside an ellipse, one tile at a time. A gesture becomes a box, which is clipped to
 * the picture before the ellipse is built, so a box crossing the picture's edge gives a smaller
 * ellipse, not a cut one. The kernel measures in picture coordinates, which lets each tile be
 * handled without its neighbours.
 */
#include "corvel_app/ops/red_eye.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::ops {

RedEyeContext red_eye_ellipse(const Rect& box) {
    const double l = box.x0, t = box.y0, r = box.x1, b = box.y1;
    // A box from 10 to 11 gives centre 10.5 and radius 1, so its only pixel lies exactly at the
    // centre.
    return {(l + r) * 0.5, (t + b) * 0.5, (r - l) * 0.5 + 0.5, (b - t) * 0.5 + 0.5};
}

void red_eye_kernel(FloatBuffer& samples, TileKey key, const RedEyeContext& ctx) {
    const std::size_t c = samples.channels;
    if (c < 3) return;
    const Rect tr = key.rect();
    for (std::size_t row = 0; row < samples.height; ++row) {
        // The added half moves from the pixel's corner to its centre; dividing by the radius makes
        // the ellipse a unit circle.
        const double ey = (double(tr.y0) + double(row) + 0.5 - ctx.cy) / ctx.ry;
        float* p = samples.data.data() + row * samples.width * c;
        for (std::size_t col = 0; col < samples.width; ++col, p += c) {
            const double ex = (double(tr.x0) + double(col) + 0.5 - ctx.cx) / ctx.rx;
            const double d = ex * ex + ey * ey;
            if (d > 1.0) continue;
            const float r = p[0];
            // The negated comparisons here and below also pass over NaN samples.
            if (!(r > 0.2f)) continue;
            const float m = (p[1] + p[2]) * 0.5f;
            if (!(r > m * 1.4f)) continue;
            const float w = std::clamp(1.0f - float(d), 0.0f, 1.0f);
            // At the centre red drops to 0.9 of the green and blue mean: 0.8 over a mean of 0.3
            // becomes 0.27. At d = 0.75 the root is 0.5 and red becomes 0.535, reaching no change
            // at the rim.
            p[0] = r + (0.9f * m - r) * std::sqrt(w);
        }
    }
}

static std::int32_t to_i32(double v) {
    if (std::isnan(v)) return 0;
    // Converting a double outside the 32-bit range is undefined, hence the clamp.
    return std::int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

Rect red_eye_box(raster::PointF p, raster::PointF q, float brush_size) {
    double l, t, r, b;
    if (std::hypot(q.x - p.x, q.y - p.y) < 3.0) {
        const double s = brush_size;
        l = p.x - s, t = p.y - s, r = p.x + s, b = p.y + s;
    } else {
        l = std::min(p.x, q.x), r = std::max(p.x, q.x);
        t = std::min(p.y, q.y), b = std::max(p.y, q.y);
    }
    // Rounding outwards keeps partly touched pixels: 2.3 to 5.1 becomes 2 to 6.
    return {to_i32(std::floor(l)), to_i32(std::floor(t)), to_i32(std::ceil(r)),
            to_i32(std::ceil(b))};
}

EditResult<Rect> remove_red_eye(Document& doc, std::uint32_t layer_id, const Rect& box) {
    if (doc.mode != raster::ColourMode::rgb) return common::err(EditRefusal::nothing_to_change);
    const Rect clipped = box.intersect(picture_rect(doc));
    if (clipped.empty()) return common::err(EditRefusal::nothing_to_change);
    TiledImage* target = LUMARA_TRY(paint_target(doc, layer_id, false));
    const RedEyeContext ctx = red_eye_ellipse(clipped);
    *target = run_tile_pass(*target, clipped, nullptr, false,
                            [&](FloatBuffer& b, TileKey key) { red_eye_kernel(b, key, ctx); });
    return clipped;
}

}  // namespace corvel_app::ops
