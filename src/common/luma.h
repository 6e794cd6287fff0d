#pragma once
// The two weightings by which the program takes grey from red, green and blue. They are not
// interchangeable: blend modes and the adjustments that follow them use the first, everything
// that shows or measures brightness for people (masks from colour, grey conversion, brush
// starts, the interface's contrast) the second.
namespace common {

// 0.3 R + 0.59 G + 0.11 B: the luminosity of the colour, luminosity, hue and saturation blend
// modes, and of the adjustments and histogram built on them.
template <class T>
constexpr T blend_luma(T r, T g, T b) {
    return T(0.3) * r + T(0.59) * g + T(0.11) * b;
}

// Rec. 709: 0.2126 R + 0.7152 G + 0.0722 B.
template <class T>
constexpr T rec709_luma(T r, T g, T b) {
    return T(0.2126) * r + T(0.7152) * g + T(0.0722) * b;
}

}  // namespace common
