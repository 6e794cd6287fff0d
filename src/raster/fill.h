#pragma once
// The content of a fill layer (rendering lives with the compositor).
#include <cstdint>
#include <variant>
#include <vector>

#include "raster/tiled_image.h"

namespace raster {

struct ColorStop {
    std::vector<float> color;  // one value per colour channel
    float position = 0.0f;     // 0..1
};

struct OpacityStop {
    float position = 0.0f;
    float opacity = 1.0f;
};

enum class GradientKind : std::uint8_t { linear = 0, radial, angle, reflected, diamond };

struct Gradient {
    std::vector<ColorStop> stops;
    std::vector<OpacityStop> opacity;
    float offset_x = 0.0f, offset_y = 0.0f;
    float angle = 0.0f;
    float scale = 100.0f;
    bool reverse = false;
    GradientKind kind = GradientKind::linear;
};

struct SolidFill {
    std::vector<float> color;
};

struct PatternFill {
    TiledImage image;
    std::uint32_t width = 0, height = 0;  // the tile to repeat
    float scale = 1.0f;
};

// Variants in the order Solid, Gradient, Pattern.
using Fill = std::variant<SolidFill, Gradient, PatternFill>;

}  // namespace raster
