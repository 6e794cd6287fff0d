/*
 * Attaches masks to layers, burns them into alpha, and computes grey planes from colour or
 * contrast. A colour range goes from the picture to its tiles to single pixels: one callback
 * computes the weights of a tile and the other stores them in the result. Burning a mask works on
 * a clone that replaces the document only at the end, so a refusal on the way leaves the caller's
 * document as it was.
 */
#include "corvel_app/ops/masks.h"

#include <algorithm>
#include <cmath>

#include "common/luma.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"

namespace corvel_app::ops {

EditStatus add_layer_mask(raster::Document& doc, std::uint32_t layer_id, MaskSource source) {
    raster::Layer* l = doc.layer_by_id_mut(layer_id);
    if (!l) return common::err(EditRefusal::choose_layer_first);
    if (l->locks.all) return common::err(EditRefusal::layer_locked);
    raster::Mask m;
    if (auto* img = std::get_if<raster::TiledImage>(&source))
        m.image = std::move(*img);
    else
        m.image = raster::TiledImage::new_mask_filled(
            doc.pool, std::holds_alternative<RevealAll>(source) ? 1.0f : 0.0f);
    m.density = 1.0f;
    m.enabled = true;
    m.linked = true;
    // A mask the layer already has is replaced without a refusal.
    l->mask = std::move(m);
    return common::ok();
}

TiledImage apply_mask_kernel(const TiledImage& pixels, const TiledImage& mask) {
    TiledImage out = pixels;
    const std::vector<TileKey> keys = pixels.tile_coords();
    const std::size_t c = pixels.samples_per_pixel();
    run_in_batches<FloatBuffer>(
        keys.size(),
        [&](std::size_t i) {
            FloatBuffer b = read_tile(pixels, keys[i]);
            const FloatBuffer m = read_tile(mask, keys[i]);
            // Alpha is the last sample of a pixel and the mask has one sample per pixel, so with
            // four channels pixel 2 multiplies index 11 by mask value 2. The colour samples stay
            // as they are.
            for (std::size_t p = 0; p < raster::tile_pixels; ++p)
                b.data[p * c + c - 1] *= m.data[p];
            return b;
        },
        [&](std::size_t i, FloatBuffer&& b) { out.put_tile(keys[i].col, keys[i].row, b.data); });
    // The result depends on the mask as much as on the pixels, so a loss recorded on the mask has
    // to follow it.
    out.carry_loss_from(mask);
    return out;
}

EditStatus apply_layer_mask(raster::Document& doc, std::uint32_t layer_id) {
    const raster::Layer* found = raster::find_layer_by_id(doc, layer_id);
    if (!found) return common::err(EditRefusal::choose_layer_first);
    if (!found->mask) return common::err(EditRefusal::nothing_to_change);
    // Rasterizing comes before the lock check below, so both must act on a clone for a refusal to
    // leave no trace.
    raster::Document work = doc.shallow_clone();
    if (!std::holds_alternative<raster::PixelContent>(found->kind))
        LUMARA_TRY(rasterize_layer(work, layer_id));
    // Looked up again in the clone, because the earlier pointer leads into the caller's document
    // and rasterizing may have changed the layer.
    raster::Layer* l = work.layer_by_id_mut(layer_id);
    if (l->locks.all) return common::err(EditRefusal::layer_locked);
    raster::TiledImage* px = l->content_image();
    const raster::Mask mask = std::move(*l->mask);
    // A moved-from optional still counts as holding a value, so the reset is what really takes the
    // mask off.
    l->mask.reset();
    // Without an extra channel the last sample is a colour, which the kernel would wrongly scale,
    // so such a plane only loses its mask.
    if (px && px->extra_channels() > 0) *px = apply_mask_kernel(*px, mask.image);
    doc = std::move(work);
    return common::ok();
}

float colour_range_width(float tolerance) {
    const float k = tolerance / 100.0f;
    // A tolerance of 40 gives 0.4, 0 gives 0.05 and 500 gives 2. The lower bound also keeps the
    // divisions by k in the weight function away from zero; NaN is tested first because clamp
    // would let it through.
    return std::isnan(k) ? 0.05f : std::clamp(k, 0.05f, 2.0f);
}

static float clamp01(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

float colour_range_weight(const ColourRangeParams& p, float r, float g, float b, float alpha) {
    // NaN samples are passed over in the comparisons.
    float mx = -INFINITY, mn = INFINITY;
    for (float v : {r, g, b})
        if (!std::isnan(v)) mx = std::max(mx, v), mn = std::min(mn, v);
    // Only when all three samples are NaN do the infinities survive, and the pixel then counts as
    // black.
    if (mx < mn) mx = mn = 0.0f;
    const float chroma = mx - mn;
    float h = 0.0f;
    // A pixel without chroma keeps hue 0, the same as red, but its saturation of 0 later brings
    // the weight of the hue ranges to 0.
    if (chroma > 0.000001f) {
        // The hue is counted in sixths of a circle from the strongest channel: (1, 0.5, 0) gives
        // 0.5, which becomes 30 degrees. Reds leaning to blue come out negative and are wrapped by
        // adding 6.
        if (mx == r) {
            h = std::fmod((g - b) / chroma, 6.0f);
            if (h < 0) h += 6.0f;
        } else if (mx == g) {
            h = (b - r) / chroma + 2.0f;
        } else {
            h = (r - g) / chroma + 4.0f;
        }
        h *= 60.0f;
    }
    const float s = mx <= 0.000001f ? 0.0f : chroma / mx;
    const float y = common::rec709_luma(r, g, b);
    const float k = p.k;
    float w = 0.0f;
    switch (p.kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            // The six hue ranges sit 60 degrees apart, from 0 for kind 1 to 300 for kind 6.
            const float centre = 60.0f * float(p.kind - 1);
            // Gives the shorter way round the circle: hue 350 against centre 0 makes 890, then
            // 170, then a distance of 10 degrees.
            float m = std::fmod(h - centre + 540.0f, 360.0f);
            if (m < 0) m += 360.0f;
            const float d = std::fabs(m - 180.0f);
            // With k = 1 the weight is full up to 30 degrees from the centre, half at 45 and zero
            // at 60. Saturation below one third fades it further.
            w = std::min(3 * s, 1.0f) * clamp01(1 - (d - 30 * k) / 30);
            break;
        }
        case 7:
            // With k = 1 the brightness part rises from 0 at 0.77 to 1 at 0.85, and the saturation
            // part falls from 1 at 0.12 to 0 at 0.22.
            w = clamp01((mx - (1 - 0.15f * k)) / 0.08f + 1) * (1 - clamp01((s - 0.12f * k) / 0.1f));
            break;
        case 8:
            w = clamp01((mx - 0.1f) / 0.05f) * clamp01((0.95f - mx) / 0.05f) *
                (1 - clamp01((s - 0.12f * k) / 0.1f));
            break;
        case 9:
            w = clamp01((0.15f * k - mx) / 0.08f + 1);
            break;
        case 10:
            // With k = 1 this climbs from 0 at luma 0.6 to 1 at 0.8; a larger k makes the ramp
            // longer, not its start earlier.
            w = clamp01((y - 0.6f) / (0.2f * k));
            break;
        case 11:
            // With k = 1 luma 0.35 to 0.65 has full weight, fading to 0 at 0.2 and 0.8.
            w = clamp01(1 - (std::fabs(y - 0.5f) - 0.15f * k) / 0.15f);
            break;
        case 12:
            w = clamp01((0.4f - y) / (0.2f * k));
            break;
        case 13: {
            float t = clamp01(1 - std::max(std::fabs(h - 22) - 12 * k, 0.0f) / 15);
            // Unfitting saturation or darkness lowers the weight without excluding the pixel; both
            // together leave 0.12 of it.
            if (s < 0.15f || s > 0.7f) t *= 0.3f;
            if (!(mx > 0.25f)) t *= 0.4f;
            w = clamp01(t);
            break;
        }
        default:
            w = 0.0f;
    }
    // Inverted before alpha is applied, so a fully transparent pixel stays unselected either way.
    if (p.invert) w = 1 - w;
    return w * std::min(std::isnan(alpha) ? 0.0f : alpha, 1.0f);
}

std::vector<float> colour_range_kernel(const TiledImage& composite, const ColourRangeParams& p,
                                       TileKey key) {
    const FloatBuffer b = read_tile(composite, key);
    const std::size_t c = b.channels;
    std::vector<float> w(raster::tile_pixels);
    for (std::size_t i = 0; i < raster::tile_pixels; ++i) {
        const float* px = b.data.data() + i * c;
        // Repeating the first sample makes saturation 0, so grey pictures can match the tonal
        // ranges but not the six hues.
        const bool grey = !p.colour || c < 4;
        const float r = px[0], g = grey ? px[0] : px[1], bl = grey ? px[0] : px[2];
        const float a = c > 1 ? px[c - 1] : 1.0f;
        w[i] = colour_range_weight(p, r, g, bl, a);
    }
    return w;
}

TiledImage colour_range_selection(const raster::Document& doc, const TiledImage& composite,
                                  const ColourRangeParams& p) {
    TiledImage out = TiledImage::new_selection(doc.pool);
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(picture_rect(doc));
    run_in_batches<std::vector<float>>(
        keys.size(), [&](std::size_t i) { return colour_range_kernel(composite, p, keys[i]); },
        [&](std::size_t i, std::vector<float>&& w) { out.put_tile(keys[i].col, keys[i].row, w); });
    out.carry_loss_from(composite);
    return out;
}

TiledImage mask_edge_contrast(const TiledImage& plane, float c) {
    TiledImage out = plane;
    const bool threshold = c >= 1.0f && c <= 1.000001f;
    for (const TileKey& key : plane.tile_coords()) {
        FloatBuffer b = read_tile(plane, key);
        // Stretching multiplies the distance from 0.5 by 4c, so c = 0.25 changes nothing within 0
        // to 1, and c = 0.5 turns 0.6 into 0.7.
        for (float& v : b.data)
            v = threshold ? (v >= 0.5f ? 1.0f : 0.0f)
                          : std::clamp((v - 0.5f) * c * 4 + 0.5f, 0.0f, 1.0f);
        out.put_tile(key.col, key.row, b.data);
    }
    return out;
}

}  // namespace corvel_app::ops
