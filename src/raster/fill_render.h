#pragma once
// Fill layers over a pixel rect (solid colour, five gradient shapes, patterns), one colour laid
// over a rect of an image, and the coverage a layer's masks let through.
#include <optional>
#include <span>
#include <vector>

#include "raster/document.h"
#include "raster/fill.h"
#include "raster/float_buffer.h"

namespace raster {

// Straight colour: n colour channels and alpha, rect.width() x rect.height() pixels, for a
// document of W x H pixels. Colour values a stop, solid colour or pattern lacks read as 0.
FloatBuffer render_gradient_fill(const Fill& fill, const Rect& rect, unsigned n, std::uint32_t W,
                                 std::uint32_t H);

// Gradient parameter t (after clamping and reversing) of the pixel (x, y).
float gradient_parameter(const Gradient& g, std::int32_t x, std::int32_t y, std::uint32_t W,
                         std::uint32_t H);

// Lays colour `col` (n colour samples) over pixel `p` with coverage `o` (0 to 1]. Without
// `alpha` the colour is mixed in; with it, p[n] is the pixel's alpha and the colour goes on as
// paint over the pixel, so a half covered transparent pixel becomes the colour at half alpha.
inline void paint_colour_over(float* p, const float* col, unsigned n, bool alpha, float o) {
    if (!alpha) {
        for (unsigned c = 0; c < n; ++c) p[c] = p[c] + (col[c] - p[c]) * o;
        return;
    }
    const float a = p[n];
    const float S = (1 - o) * a + o;
    for (unsigned c = 0; c < n; ++c) p[c] = S > 0 ? (p[c] * a * (1 - o) + col[c] * o) / S : col[c];
    p[n] = S;
}

// Lays `colour` over `rect` of `image`, through `coverage` (one value per pixel of the rect,
// row-major) when given.
void fill_rect_with_colour(TiledImage& image, const std::vector<float>* coverage, const Rect& rect,
                           std::span<const float> colour);

// What the enabled layer mask (with its density) and vector mask let through over `rect`, as
// one value per pixel; none when the layer has neither.
std::optional<std::vector<float>> layer_mask_coverage(const Layer& layer, const Rect& rect);

}  // namespace raster
