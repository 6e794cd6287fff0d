#pragma once
// A float sample held to 0..1, the range of a channel in the engine's float pixels. NaN stays
// NaN, as the callers' own checks expect.
#include <algorithm>

namespace raster {

inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace raster
