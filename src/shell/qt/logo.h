#pragma once
// The logo at icon sizes: the SVG drawn once into a 1024 px master, resampled with Lanczos-3
// weights along each axis, and sharpened at the smallest sizes.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>

#include "common/result.h"

class QSvgRenderer;

namespace shell::qt {

// size x size RGBA pixels, premultiplied, rows top to bottom; the document fits the square and
// is centred on its shorter side. Sizes of 0 or above max_icon_size fail with
// "icon size must not be zero".
inline constexpr std::uint32_t max_icon_size = 16384;
common::Result<std::vector<std::uint8_t>> icon_render(QSvgRenderer& svg, std::uint32_t size);

// Per output index 0..count-1: (source index, weight) pairs over a 1024-sample source, weights
// divided by the sum over every candidate (dropped border indices included).
std::vector<std::vector<std::pair<std::int64_t, float>>> logo_lanczos3_weights(std::size_t count,
                                                                               float scale,
                                                                               float offset);

// One pass of a three-tap filter over an n x n RGBA float image; edges repeat.
std::vector<float> logo_three_tap_filter(std::size_t n, float w0, float w1, float w2,
                                         const std::vector<float>& src, int dx, int dy);

// The logo SVG at `size` px (1..1024), or "the logo is empty" / a parse failure.
common::Result<QImage> render_logo(std::string_view svg_text, int size);

// Stores the logo SVG once per process; later calls leave the first text in place.
void set_logo_svg(std::string_view svg_text);
std::string_view logo_svg();

}  // namespace shell::qt
