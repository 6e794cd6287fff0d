#pragma once
// The hue wheel's six sectors, shared by every conversion from a hue to red, green and blue.
#include <array>
#include <cmath>

namespace common {

// The red, green and blue of a hue sector (0 red to yellow … 5 magenta to red; others as 5)
// before the lightness is added: the sector's strongest channel gets `c`, the next one `x`.
template <class T>
constexpr std::array<T, 3> hue_sector_rgb(int sector, T c, T x) {
    switch (sector) {
        case 0:
            return {c, x, T(0)};
        case 1:
            return {x, c, T(0)};
        case 2:
            return {T(0), c, x};
        case 3:
            return {T(0), x, c};
        case 4:
            return {x, T(0), c};
        default:
            return {c, T(0), x};
    }
}

// A hue in degrees brought into [0, 360).
inline float wrap_degrees(float h) {
    const float r = std::fmod(h, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

}  // namespace common
