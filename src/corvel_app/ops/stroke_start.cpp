/*
 * Builds a changed copy of the paint target for the Replace colour and tone brushes. Both entry
 * points first check their input and return the target unchanged where the brush does not apply.
 * Otherwise they hand a per-pixel function to one shared pass, which works the stored tiles in
 * batches on the worker pool and puts the results into the copy.
 */
#include "corvel_app/ops/stroke_start.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/luma.h"
#include "corvel_app/ops/tile_ops.h"

namespace corvel_app::ops {

namespace {

float luminance(const float* p, unsigned n) {
    return n >= 3 ? common::rec709_luma(p[0], p[1], p[2]) : p[0];
}

// Every stored tile of the target changed pixel by pixel into a copy that shares the rest.
TiledImage per_stored_tile(const TiledImage& target, const std::function<void(float*)>& pixel) {
    TiledImage out = target;
    const std::vector<TileKey> keys = target.tile_coords();
    const std::size_t c = target.samples_per_pixel();
    // `pixel` runs on several workers at once, so it may only read what it captures. The puts into
    // `out` happen one by one on the calling thread.
    run_in_batches<FloatBuffer>(
        keys.size(),
        [&](std::size_t i) {
            FloatBuffer b = read_tile(target, keys[i]);
            for (std::size_t p = 0; p < raster::tile_pixels; ++p) pixel(b.data.data() + p * c);
            return b;
        },
        [&](std::size_t i, FloatBuffer&& b) { out.put_tile(keys[i].col, keys[i].row, b.data); });
    return out;
}

}  // namespace

TiledImage prepare_colour_replace_result(const TiledImage& target, std::vector<float> colour,
                                         raster::ColourMode mode) {
    if (colour.size() < 3 || mode != raster::ColourMode::rgb || target.samples_per_pixel() < 3)
        return target;
    const float r = colour[0], g = colour[1], b = colour[2];
    const float lc = common::rec709_luma(r, g, b);
    return per_stored_tile(target, [&](float* p) {
        // The same shift on all three channels moves the colour to the pixel's brightness. Pure
        // red (luma 0.2126) over a 0.5 gray gives d = 0.2874 and the result (1, 0.287, 0.287); the
        // clamp on red leaves it a little darker than the gray.
        const float d = luminance(p, 3) - lc;
        p[0] = std::clamp(r + d, 0.0f, 1.0f);
        p[1] = std::clamp(g + d, 0.0f, 1.0f);
        p[2] = std::clamp(b + d, 0.0f, 1.0f);
    });
}

TiledImage prepare_tone_brush_result(const TiledImage& target, bool more_colour, std::uint8_t range,
                                     raster::ColourMode mode, ToneBrush brush) {
    const unsigned n = std::min(raster::colour_channels(mode), target.samples_per_pixel());
    if (brush == ToneBrush::colour_strength && n < 3) return target;
    if (brush > ToneBrush::colour_strength) return target;
    const float k = more_colour ? 1.6f : 0.3f;
    return per_stored_tile(target, [&](float* p) {
        const float L = luminance(p, n);
        if (brush == ToneBrush::colour_strength) {
            for (unsigned i = 0; i < 3; ++i) p[i] = std::clamp((p[i] - L) * k + L, 0.0f, 1.0f);
            return;
        }
        float w;
        switch (range) {
            case 0:
                w = std::clamp(1 - 2 * L, 0.0f, 1.0f);
                break;
            case 1:
                w = 1 - std::min(2 * std::fabs(L - 0.5f), 1.0f);
                break;
            default:
                w = std::clamp(2 * (L - 0.5f), 0.0f, 1.0f);
                break;
        }
        // Tones outside the range still get a fifth of the effect. Lightening shadows on a gray of
        // 0.8 has w = 0 and m = 0.2, so it rises to 0.82.
        const float m = std::max(w, 0.2f);
        for (unsigned i = 0; i < n; ++i)
            p[i] = brush == ToneBrush::lighten ? std::min(p[i] + (1 - p[i]) * 0.5f * m, 1.0f)
                                               : p[i] * (1 - 0.5f * m);
    });
}

}  // namespace corvel_app::ops
