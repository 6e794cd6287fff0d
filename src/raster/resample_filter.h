#pragma once
// The interpolation filters of resizing and warping, numbered as stored.
#include <cstdint>

namespace raster {

enum class ResampleFilter : std::uint8_t { nearest = 0, bilinear = 1, bicubic = 2, lanczos3 = 3 };

}  // namespace raster
