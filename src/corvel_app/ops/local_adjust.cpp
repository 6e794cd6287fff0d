/*
 * Turns one of three local settings into an adjustment record and runs it over the stored tiles of
 * a pixel plane. Shadows and highlights are handed to the raster library as one image operation,
 * while the other two are compiled and applied pixel by pixel in a tile pass whose result replaces
 * the target. Both routes stop early when no stored pixel can be affected.
 */
#include "corvel_app/ops/local_adjust.h"

#include "corvel_app/ops/tile_ops.h"
#include "raster/adjust.h"

namespace corvel_app::ops {

records::Adjustment local_to_adjustment(const Local& local) {
    if (const auto* s = std::get_if<LocalSelectiveColor>(&local))
        return records::adjust::SelectiveColor{s->family, s->cmyk};
    if (const auto* s = std::get_if<LocalShadowsHighlights>(&local))
        return records::adjust::ShadowsHighlights{s->shadows, s->highlights};
    // With the first two alternatives ruled out, this get can only throw on a valueless variant.
    const auto& r = std::get<LocalReplaceColor>(local);
    return records::adjust::ReplaceColor{r.hue, r.tolerance, r.shift, r.saturation, r.brightness};
}

void apply_local_adjustment(raster::TiledImage& target, const Local& local,
                            const raster::TiledImage* selection, raster::ColourMode mode) {
    if (mode != raster::ColourMode::rgb) return;
    const records::Adjustment adjustment = local_to_adjustment(local);
    const Rect stored = stored_tiles_rect(target);
    if (std::holds_alternative<LocalShadowsHighlights>(local)) {
        if (stored.empty()) return;
        raster::apply_adjustment_to_image(target, selection, stored, adjustment, mode);
        return;
    }
    const Rect rect = selection ? coverage_bounds(*selection, stored) : stored;
    // The pass works on three colour samples per pixel, so a plane with fewer is left alone.
    if (rect.empty() || target.samples_per_pixel() < 3) return;
    target = run_tile_pass(target, rect, selection, false, [&](FloatBuffer& b, TileKey) {
        // Compiled once per tile: the same tables for every pixel, none shared between workers.
        const raster::CompiledAdjustment c = raster::compile_adjustment(adjustment, mode);
        const std::size_t ch = b.channels;
        for (std::size_t i = 0; i < b.width * b.height; ++i)
            raster::apply_compiled_adjustment(b.data.data() + i * ch, 3, c, mode);
    });
}

}  // namespace corvel_app::ops
