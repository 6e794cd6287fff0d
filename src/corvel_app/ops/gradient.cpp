/*
 * Paints a colour ramp into a layer's pixels or mask. gradient_fill settles the rectangle and the
 * target plane, make_gradient_context works out once what all tiles share, and run_tile_pass calls
 * the kernel on the tiles, with the selection and any transparency lock handed to the pass and not
 * to the kernel.
 */
#include "corvel_app/ops/gradient.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::ops {

GradientContext make_gradient_context(const GradientSpec& spec, std::size_t channels) {
    GradientContext c;
    c.x0 = spec.x0;
    c.y0 = spec.y0;
    c.dx = spec.x1 - spec.x0;
    c.dy = spec.y1 - spec.y0;
    // A click without a drag has length 0; the floor keeps the divisions by l2 and l finite.
    c.l2 = std::max(c.dx * c.dx + c.dy * c.dy, 1e-9);
    c.l = std::sqrt(c.l2);
    c.kind = spec.kind;
    c.channels = channels;
    c.colour_channels = channels > 1 ? channels - 1 : 1;
    // A colour shorter than the target reads 0 in its missing channels.
    c.main = spec.main;
    // Only ever lengthens, so the kernel can read colour_channels values without a bounds check.
    c.main.resize(std::max(c.colour_channels, c.main.size()), 0.0f);
    if (!spec.fade_out) {
        c.second = spec.second;
        c.second->resize(std::max(c.colour_channels, c.second->size()), 0.0f);
    }
    // clamp would let NaN through, so it is turned into 0 first.
    c.opacity = std::isnan(spec.opacity) ? 0.0f : std::clamp(spec.opacity, 0.0f, 1.0f);
    return c;
}

void gradient_fill_kernel(FloatBuffer& samples, TileKey key, const GradientContext& ctx) {
    const std::size_t c = samples.channels;
    if (c == 0) return;
    const Rect tr = key.rect();
    const float o = ctx.opacity;
    const float* main = ctx.main.data();
    const float* second = ctx.second ? ctx.second->data() : nullptr;
    const std::size_t k = std::min(ctx.colour_channels, c > 1 ? c - 1 : std::size_t(1));
    std::vector<float> colour(k);
    for (std::size_t row = 0; row < samples.height; ++row) {
        // Measured from pixel centres, hence the 0.5.
        const double py = double(tr.y0) + double(row) + 0.5 - ctx.y0;
        float* p = samples.data.data() + row * samples.width * c;
        for (std::size_t col = 0; col < samples.width; ++col, p += c) {
            const double px = double(tr.x0) + double(col) + 0.5 - ctx.x0;
            double t;
            switch (ctx.kind) {
                case GradientKind::radial:
                    t = std::sqrt(px * px + py * py) / ctx.l;
                    break;
                case GradientKind::reflected:
                    t = std::fabs((px * ctx.dx + py * ctx.dy) / ctx.l2);
                    break;
                default:
                    // The pixel's projection on the line as a share of its length: 25 along a drag
                    // of 100 gives 2500 / 10000 = 0.25.
                    t = (px * ctx.dx + py * ctx.dy) / ctx.l2;
                    break;
            }
            const float tf = float(std::clamp(t, 0.0, 1.0));
            if (c == 1) {
                const float s0 = second ? second[0] : main[0];
                const float v = main[0] + (s0 - main[0]) * tf;
                p[0] = (v - p[0]) * o + p[0];
                continue;
            }
            for (std::size_t i = 0; i < k; ++i)
                colour[i] = second ? main[i] + (second[i] - main[i]) * tf : main[i];
            // When fading out, the weight falls instead of the colour changing: opacity 0.8 a
            // quarter of the way along gives 0.6.
            const float w = second ? o : (1.0f - tf) * o;
            const float a = p[c - 1];
            const float a2 = (1.0f - w) * a + w;
            // Colours are stored unweighted by alpha, so the mix is divided by the new alpha: 1 at
            // alpha 0.5 under 0 at weight 0.5 gives 0.25 / 0.75, about 0.33. Zero alpha would
            // divide by zero and gives 0.
            for (std::size_t i = 0; i < k; ++i)
                p[i] = a2 > 0.0f ? (p[i] * a * (1.0f - w) + colour[i] * w) / a2 : 0.0f;
            p[c - 1] = a2;
        }
    }
}

EditResult<Rect> gradient_fill(Document& doc, const GradientSpec& spec) {
    const Rect pic = picture_rect(doc);
    Rect rect = pic;
    if (spec.selection) {
        // A selection that reads 1 where it stores nothing selects the whole picture.
        rect = coverage_bounds(*spec.selection, pic).intersect(pic);
        if (rect.empty()) rect = Rect{};
    }
    bool keep_alpha = false;
    if (!spec.edit_mask) {
        const raster::Layer* l = raster::find_layer_by_id(doc, spec.layer_id);
        keep_alpha = l && l->locks.transparency;
    }
    // Asked before the empty rectangle returns, so a locked layer is refused even when the
    // selection covers nothing.
    TiledImage* target = LUMARA_TRY(paint_target(doc, spec.layer_id, spec.edit_mask));
    if (rect.empty()) return Rect{};
    const GradientContext ctx = make_gradient_context(spec, target->samples_per_pixel());
    const TiledImage* coverage = spec.selection ? &*spec.selection : nullptr;
    *target = run_tile_pass(*target, rect, coverage, keep_alpha, [&](FloatBuffer& b, TileKey key) {
        gradient_fill_kernel(b, key, ctx);
    });
    return rect;
}

}  // namespace corvel_app::ops
