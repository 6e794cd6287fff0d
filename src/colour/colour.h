#pragma once
// Shared colour-management vocabulary: colour spaces, the D50 connection space, rendering
// intents and the errors of the colour services.
#include <cstdint>
#include <string>

#include "common/result.h"

namespace colour {

// Numbered like the raster engine's colour modes (gray 0, rgb 1, cmyk 2, lab 3).
enum class ColourSpace : std::uint8_t { gray = 0, rgb = 1, cmyk = 2, lab = 3 };

constexpr int channel_count(ColourSpace s) {
    switch (s) {
        case ColourSpace::gray:
            return 1;
        case ColourSpace::cmyk:
            return 4;
        default:
            return 3;
    }
}

// ICC numbering; absolute colorimetric is 3.
enum class RenderingIntent : std::uint8_t {
    perceptual = 0,
    relative_colorimetric = 1,
    saturation = 2,
    absolute_colorimetric = 3,
};

struct Xyz {
    float x = 0, y = 0, z = 0;
};

// The connection space's white: every conversion runs through XYZ relative to it.
inline constexpr Xyz d50_white{0.9642f, 1.0f, 0.8249f};

// Applied between the two connection stages: X' = scale_x * X + offset_x, and so on.
struct XyzAdjustment {
    float scale_x = 1, scale_y = 1, scale_z = 1;
    float offset_x = 0, offset_y = 0, offset_z = 0;
    bool is_identity() const {
        return scale_x == 1 && scale_y == 1 && scale_z == 1 && offset_x == 0 && offset_y == 0 &&
               offset_z == 0;
    }
};

// Largest accepted profile: one byte under 8 MiB.
inline constexpr std::uint64_t max_profile_bytes = 8388607;

class ColourError {
  public:
    enum class Kind : std::uint8_t {
        profile_too_large,
        profile_unreadable,
        unsupported_colour_space,
        format_mismatch,
        buffer_size_mismatch,
    };

    static ColourError profile_too_large(std::uint64_t limit) {
        return {Kind::profile_too_large, std::to_string(limit)};
    }
    static ColourError profile_unreadable(std::string library_message) {
        return {Kind::profile_unreadable, std::move(library_message)};
    }
    static ColourError unsupported_colour_space() { return {Kind::unsupported_colour_space, {}}; }
    static ColourError format_mismatch() { return {Kind::format_mismatch, {}}; }
    static ColourError buffer_size_mismatch() { return {Kind::buffer_size_mismatch, {}}; }

    Kind kind() const { return kind_; }
    std::string message() const;

  private:
    ColourError(Kind k, std::string detail) : kind_(k), detail_(std::move(detail)) {}
    Kind kind_;
    std::string detail_;
};

template <class T>
using ColourResult = common::Result<T, ColourError>;
using ColourStatus = common::Status<ColourError>;

// CIE Lab (D50) of an XYZ colour relative to D50, and back (thresholds 0.008856452, 903.2963).
void xyz_to_lab(const float xyz[3], float lab[3]);
void lab_to_xyz(const float lab[3], float xyz[3]);

}  // namespace colour
