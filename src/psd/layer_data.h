#pragma once
// The layer blocks that decide a record's kind, in the file's own units: adjustment settings,
// fill colours and gradients, the text of a type layer and the section kind of group records.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "psd/descriptor.h"
#include "psd/reader.h"

namespace psd {

struct PsdColour {
    enum class Space : std::uint8_t { rgb, cmyk, gray, lab };
    Space space = Space::rgb;
    std::array<double, 4> c{};  // rgb 0..1; cmyk and gray ink 0..1; lab L, a, b as stored
};

// The first of a layer's blocks with this key; none when it has none.
inline const PsdBlock* first_block(const std::vector<PsdBlock>& blocks, Key key) {
    for (const PsdBlock& b : blocks)
        if (b.key == key) return &b;
    return nullptr;
}

// How a colour stands in a colour descriptor, read and written alike: the descriptor's class,
// its keys in channel order, and what a channel value of 1 is stored as.
struct PsdColourForm {
    PsdColour::Space space;
    const char* class_id;
    std::array<const char*, 4> keys;
    std::size_t count;
    double scale;
};
inline constexpr PsdColourForm psd_colour_forms[] = {
    {PsdColour::Space::rgb, "RGBC", {"Rd  ", "Grn ", "Bl  "}, 3, 255},
    {PsdColour::Space::cmyk, "CMYC", {"Cyn ", "Mgnt", "Ylw ", "Blck"}, 4, 100},
    {PsdColour::Space::gray, "Grsc", {"Gry "}, 1, 100},
    {PsdColour::Space::lab, "LbCl", {"Lmnc", "A   ", "B   "}, 3, 1},
};

namespace psd_adjust {
struct LevelsRecord {
    std::uint16_t in_floor = 0, in_ceiling = 255, out_floor = 0, out_ceiling = 255, gamma = 100;
};
struct Levels {
    std::vector<LevelsRecord> records;  // composite first
};
struct Curve {
    unsigned channel = 0;
    std::vector<std::array<int, 2>> points;  // (input, output), 0..255
};
struct Curves {
    std::vector<Curve> curves;  // increasing channel
};
struct BrightnessContrast {
    std::int32_t brightness = 0, contrast = 0;
    bool legacy = false;
};
struct HueRange {
    std::array<std::int16_t, 4> bounds{};
    std::int16_t hue = 0, saturation = 0, lightness = 0;
};
struct HueSaturation {
    bool colorize = false;
    std::array<std::int16_t, 3> colorization{}, master{};
    std::array<HueRange, 6> ranges{};
};
struct ColorBalance {
    std::array<std::int16_t, 3> shadows{}, midtones{}, highlights{};
    bool preserve_luminosity = false;
};
struct Invert {};
struct Threshold {
    std::uint16_t level = 128;
};
struct Posterize {
    std::uint16_t levels = 4;
};
struct Exposure {
    float exposure = 0, offset = 0, gamma = 1;
};
struct Vibrance {
    std::int32_t vibrance = 0, saturation = 0;
};
struct BlackWhite {
    std::array<std::int32_t, 6> weights{};
    std::optional<std::array<double, 3>> tint;  // 0..255
};
struct PhotoFilter {
    std::array<double, 3> colour{};  // sRGB 0..1
    std::int32_t density = 0;
    bool preserve_luminosity = false;
};
struct ChannelMixer {
    bool monochrome = false;
    std::vector<std::array<std::int16_t, 5>> rows;
};
struct MapStop {
    double position = 0;
    std::array<double, 3> colour{};
};
struct GradientMap {
    bool reverse = false;
    std::vector<MapStop> stops;
};
}  // namespace psd_adjust

using PsdAdjustment =
    std::variant<psd_adjust::Levels, psd_adjust::Curves, psd_adjust::BrightnessContrast,
                 psd_adjust::HueSaturation, psd_adjust::ColorBalance, psd_adjust::Invert,
                 psd_adjust::Threshold, psd_adjust::Posterize, psd_adjust::Exposure,
                 psd_adjust::Vibrance, psd_adjust::BlackWhite, psd_adjust::PhotoFilter,
                 psd_adjust::ChannelMixer, psd_adjust::GradientMap>;

struct AdjustmentData {
    enum class Answer : std::uint8_t { none, kept, read };
    Answer answer = Answer::none;
    Key key{};
    std::optional<PsdAdjustment> adjustment;
};

AdjustmentData read_psd_adjustment_data(const std::vector<PsdBlock>& blocks);

std::optional<PsdColour> read_psd_colour(const Descriptor& d);

struct PsdColourStop {
    double position = 0;
    PsdColour colour;
};
struct PsdOpacityStop {
    double position = 0, opacity = 1;
};
std::vector<PsdColourStop> psd_colour_stops(const DescriptorList& list);
std::vector<PsdOpacityStop> psd_opacity_stops(const DescriptorList& list);

// The fill blocks as the import reads them.
std::optional<PsdColour> read_solid_fill(Bytes soco);
struct PsdGradientFill {
    std::vector<PsdColourStop> stops;
    std::optional<std::vector<PsdOpacityStop>> opacity;  // none when "Trns" is not a list
    double angle = 90, scale = 100;
    double offset_x = 0, offset_y = 0;  // percent of the canvas width and height
    bool reverse = false;
    std::uint8_t kind = 0;  // linear, radial, angle, reflected, diamond
};
std::optional<PsdGradientFill> read_gradient_fill(Bytes gdfl);

std::optional<std::string> read_type_layer_text(Bytes tysh);

struct SectionKind {
    enum class Kind : std::uint8_t { open_folder, closed_folder, divider };
    Kind kind = Kind::open_folder;
    std::optional<Key> blend;
};
std::optional<SectionKind> read_section_divider(const std::vector<PsdBlock>& blocks);

std::array<double, 3> lab_to_srgb(double l, double a, double b);

}  // namespace psd
