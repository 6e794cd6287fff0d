#pragma once
// The gradient tool's paint: a colour ramp along a dragged line laid into a layer's pixels or
// its mask, tile by tile, weighed by the selection.
#include <cstdint>
#include <optional>
#include <vector>

#include "corvel_app/ops/tile_ops.h"

namespace corvel_app::ops {

enum class GradientKind : std::uint8_t { linear = 0, radial = 1, reflected = 2 };

struct GradientSpec {
    std::vector<float> second;  // the document's mode; unused with fade_out
    std::vector<float> main;
    std::optional<TiledImage> selection;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // start and end, picture pixels
    std::uint32_t layer_id = 0;
    float opacity = 1;
    bool fade_out = false;
    bool edit_mask = false;
    GradientKind kind = GradientKind::linear;
};

// What every tile of one gradient reads.
struct GradientContext {
    double x0 = 0, y0 = 0, dx = 0, dy = 0, l2 = 1e-9, l = 0;
    GradientKind kind = GradientKind::linear;
    std::size_t channels = 0, colour_channels = 0;
    std::vector<float> main;
    std::optional<std::vector<float>> second;  // none: fade to see-through
    float opacity = 1;
};
GradientContext make_gradient_context(const GradientSpec& spec, std::size_t channels);

// The gradient over one tile's samples (before the coverage weighs it).
void gradient_fill_kernel(FloatBuffer& samples, TileKey key, const GradientContext& ctx);

// Paints the gradient; returns the changed rectangle, empty when a selection lies wholly
// outside the picture (nothing to commit then).
EditResult<Rect> gradient_fill(Document& doc, const GradientSpec& spec);

}  // namespace corvel_app::ops
