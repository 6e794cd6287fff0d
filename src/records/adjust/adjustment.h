#pragma once
// The seventeen adjustment kinds with their settings, and their one JSON form.
//
// The same form serves the document record (numbers widened to doubles, so an f32 of 0.1 is
// written as 0.10000000149011612) and the recorded actions file (each f32 in its own shortest
// form, 0.1). Reading checks forms only; values and list lengths are the layer builder's and
// the engine's business.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace records {

using Triple = std::array<float, 3>;
using Quad = std::array<float, 4>;
using Six = std::array<float, 6>;

// The levels of one channel; all but gamma on the 0..1 scale.
struct LevelsChannel {
    float in_black = 0, in_white = 1, gamma = 1, out_black = 0, out_white = 1;
    bool is_identity() const {
        return in_black == 0 && in_white == 1 && gamma == 1 && out_black == 0 && out_white == 1;
    }
    bool operator==(const LevelsChannel&) const = default;
};

// One hue band: the effect rises from bounds[0] to bounds[1], is full to bounds[2] and falls
// to nothing at bounds[3] (degrees, forwards around the wheel).
struct HueRange {
    Quad bounds{};
    float hue = 0, saturation = 0, lightness = 0;
    bool operator==(const HueRange&) const = default;
};

struct MapStop {
    float position = 0;
    Triple color{};
    bool operator==(const MapStop&) const = default;
};

struct CurvePoint {
    float x = 0, y = 0;
    bool operator==(const CurvePoint&) const = default;
};
// A curve keeps at most this many points.
inline constexpr std::size_t max_curve_points = 16;

namespace adjust {
struct Levels {
    std::vector<LevelsChannel> channels;  // [0] composite, [k + 1] colour channel k
    bool operator==(const Levels&) const = default;
};
struct Curves {
    std::vector<std::vector<CurvePoint>> curves;  // [0] composite, [k + 1] colour channel k
    bool operator==(const Curves&) const = default;
};
struct BrightnessContrast {
    float brightness = 0, contrast = 0;
    bool legacy = false;
    bool operator==(const BrightnessContrast&) const = default;
};
struct HueSaturation {
    float hue = 0, saturation = 0, lightness = 0;
    bool colorize = false;
    std::vector<HueRange> ranges;
    bool operator==(const HueSaturation&) const = default;
};
struct Vibrance {
    float vibrance = 0, saturation = 0;
    bool operator==(const Vibrance&) const = default;
};
struct ColorBalance {
    Triple shadows{}, midtones{}, highlights{};  // R, G, B each
    bool preserve_luminosity = false;
    bool operator==(const ColorBalance&) const = default;
};
struct BlackWhite {
    Six weights{};  // reds, yellows, greens, cyans, blues, magentas (percent)
    std::optional<Triple> tint;
    bool operator==(const BlackWhite&) const = default;
};
struct Exposure {
    float exposure = 0, offset = 0, gamma = 1;
    bool operator==(const Exposure&) const = default;
};
struct Invert {
    bool operator==(const Invert&) const = default;
};
struct Threshold {
    float level = 0.5f;
    bool operator==(const Threshold&) const = default;
};
struct Posterize {
    std::uint32_t levels = 4;
    bool operator==(const Posterize&) const = default;
};
struct GradientMap {
    std::vector<MapStop> stops;
    bool reverse = false;
    bool operator==(const GradientMap&) const = default;
};
struct PhotoFilter {
    Triple color{};
    float density = 0;
    bool preserve_luminosity = false;
    bool operator==(const PhotoFilter&) const = default;
};
struct ChannelMixer {
    std::array<Quad, 3> rows{};  // output R, G, B: weights of R, G, B and a constant (percent)
    bool monochrome = false;
    bool operator==(const ChannelMixer&) const = default;
};
struct SelectiveColor {
    std::uint8_t family = 0;  // 0 reds .. 5 magentas, 6 whites, 7 neutrals, 8 blacks
    Quad cmyk{};              // percent
    bool operator==(const SelectiveColor&) const = default;
};
struct ReplaceColor {
    float hue = 0, tolerance = 0, shift = 0, saturation = 0, brightness = 0;
    bool operator==(const ReplaceColor&) const = default;
};
struct ShadowsHighlights {
    float shadows = 0, highlights = 0;
    bool operator==(const ShadowsHighlights&) const = default;
};
}  // namespace adjust

// The variant's index is the kind's index.
using AdjustmentVariant =
    std::variant<adjust::Levels, adjust::Curves, adjust::BrightnessContrast, adjust::HueSaturation,
                 adjust::Vibrance, adjust::ColorBalance, adjust::BlackWhite, adjust::Exposure,
                 adjust::Invert, adjust::Threshold, adjust::Posterize, adjust::GradientMap,
                 adjust::PhotoFilter, adjust::ChannelMixer, adjust::SelectiveColor,
                 adjust::ReplaceColor, adjust::ShadowsHighlights>;

// A class rather than an alias so that other modules can declare it ahead.
struct Adjustment : AdjustmentVariant {
    using AdjustmentVariant::AdjustmentVariant;
    const AdjustmentVariant& variant() const { return *this; }
    AdjustmentVariant& variant() { return *this; }
};

enum class AdjustmentKind : std::uint8_t {
    levels,
    curves,
    brightness_contrast,
    hue_saturation,
    vibrance,
    color_balance,
    black_white,
    exposure,
    invert,
    threshold,
    posterize,
    gradient_map,
    photo_filter,
    channel_mixer,
    selective_color,
    replace_color,
    shadows_highlights,
};
inline constexpr int adjustment_kind_count = 17;

inline AdjustmentKind kind_of(const Adjustment& a) {
    return AdjustmentKind(a.index());
}
// "levels", "brightness-contrast", ...
std::string_view adjustment_kind_name(AdjustmentKind kind);
// A kind name exactly as written; anything else fails with the unknown-name or wrong-type error.
common::Result<AdjustmentKind> parse_adjustment_kind(const common::Json& value);

// A setting the engine clamps: NaN reads as `nan`, everything else is brought into [lo, hi].
// The writer stores non-finite settings as this same value, so every record reads back.
float bring_into(float v, float lo, float hi, float nan);

// The document record's form: a JSON object, numbers as doubles widened from the f32.
common::Json adjustment_to_json(const Adjustment& a);
// The recorded actions file's form, written into a text being built.
void write_adjustment_json(common::JsonWriter& out, const Adjustment& a);
// Reads an adjustment object; the first error ends the read.
common::Result<Adjustment> read_adjustment_json(const common::Json& value);
// Parses strict JSON text (repeated keys refused) and reads it.
common::Result<Adjustment> read_adjustment_json_text(std::string_view text);

// The parameter records alone, as the adjustment reader and writer use them.
common::Result<LevelsChannel> read_levels_channel(const common::Json& value);
common::Result<HueRange> read_hue_range(const common::Json& value);
common::Result<MapStop> read_map_stop(const common::Json& value);
common::Json levels_channel_to_json(const LevelsChannel& c);

}  // namespace records
