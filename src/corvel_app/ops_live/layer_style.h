#pragma once
// Layer styles baked into ordinary layers: effects behind the layer become pixel layers below
// it, effects on it become layers above it clipped to it. Each is named after its effect and
// the layer and carries the "effect" mark in its layer record.
#include <array>
#include <cstdint>
#include <optional>

#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "raster/float_buffer.h"

namespace corvel_app::ops {

using Rgb = std::array<float, 3>;

struct ShadowEffect {
    Rgb colour{0, 0, 0};
    float opacity = 0.55f, angle = 120, distance = 12, size = 16;
};
struct GlowEffect {
    Rgb colour{1, 0.9f, 0.5f};
    float opacity = 0.8f, size = 20;
};
struct RaisedEdgeEffect {
    float size = 10, depth = 0.6f, angle = 120;
};
struct OutlineEffect {
    Rgb colour{1, 1, 1};
    float width = 6;
};
struct ColourOverEffect {
    Rgb colour{0.23f, 0.51f, 0.96f};
    float opacity = 1;
};
struct GradientOverEffect {
    Rgb a{1, 0.78f, 0.45f}, b{0.95f, 0.42f, 0.55f};
    float angle = 90, opacity = 1;
};

// What the style sheet hands over; an absent effect is off.
struct StyleEffects {
    std::optional<ShadowEffect> drop_shadow;
    std::optional<ShadowEffect> inner_shadow;
    std::optional<GlowEffect> outer_glow;
    std::optional<RaisedEdgeEffect> raised_edge;
    std::optional<OutlineEffect> outline;
    std::optional<ColourOverEffect> colour_over;
    std::optional<GradientOverEffect> gradient_over;
    // The sheet's start: the drop shadow on with its values, the others off.
    static StyleEffects sheet_defaults();
    // The values each effect gets when the sheet turns it on.
    static ShadowEffect inner_shadow_defaults() { return {{0, 0, 0}, 0.5f, 120, 6, 10}; }
};

// Nothing changes on a refusal.
EditStatus apply_layer_style_effects(const StyleEffects& effects, raster::Document& doc,
                                     std::optional<std::uint32_t> layer_id);

// Pieces of the effects, open for tests.
std::uint32_t style_margin(const StyleEffects& effects);
// The whole-pixel offset of a shadow at `angle` degrees and `distance`.
std::array<int, 2> shadow_offset(float angle, float distance);
raster::FloatBuffer layer_alpha_mask(const raster::TiledImage& image, const raster::Rect& rect);
raster::FloatBuffer shift_mask(const raster::FloatBuffer& mask, int dx, int dy);

}  // namespace corvel_app::ops
