#pragma once
// The thirty filters as data: kind number, stable id, menu group, settings and the traits the
// engine and the previews go by. The filter sheet, the Filter menu, recorded actions, the
// previews and the AI tool all read this one table.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/filters/filter_ids.h"

namespace corvel_app::ops::filters {

// The kinds and their stable ids are the low list's (records/filters/filter_ids.h), which the
// AI tool table also reads; the rows here are in the same kind order.
using records::filters::Filter;
using records::filters::filter_count;
using records::filters::FilterKind;
using records::filters::kind_of;
using records::filters::unknown_filter;

enum class FilterGroup : std::uint8_t {
    blur = 0,
    sharpen = 1,
    grain = 2,
    stylise = 3,
    distort = 4,
    pixels_and_dots = 5,
    draw = 6
};
inline constexpr std::uint8_t filter_group_count = 7;

// The settings by name. A filter's row names each of its settings once; its run reads them by
// these names, and the name also picks the label (see l10n/filter_texts.h), in this order.
enum class SettingId : std::uint8_t {
    radius,
    distance,
    angle,
    strength,
    centre_across,
    centre_down,
    blur_amount,
    band_position,
    band_width,
    amount,
    threshold,
    monochrome,
    keep_detail,
    height,
    steps,
    outlines,
    wave_height,
    wave_length,
    distortion,
    across,
    down,
    wrap_around,
    cell_size,
    dot_size,
    scale
};

// How a setting follows a picture shown reduced: a length in the picture's pixels shrinks with
// it; a percentage, an angle or an amount means the same at any size.
enum class SettingScale : std::uint8_t { fixed, picture };

struct FilterSetting {
    SettingId id;
    std::string_view unit;  // "px", "°", "%" or empty
    std::uint8_t decimals;  // 0 or 1
    float minimum, maximum, default_value;
    bool toggle;  // a check box: 0 or 1, on above 0.5
    SettingScale scale;

    std::string_view label_text() const;  // in the current UI language
};

// How a filter looks on a picture reduced 2^level times: whether it can be shown there at all,
// and which of its settings (at most two, by place) are distances in pixels that shrink with
// the picture (their scale is `picture`). Its other settings are percentages, angles or
// amounts, which mean the same on the reduced picture.
struct LevelTraits {
    bool works = false;
    std::array<std::int8_t, 2> distances{-1, -1};
};

struct AnyFilter {
    FilterKind kind = 0;
    std::vector<float> values;  // one per setting, in setting order
};

// A kind's run: it reads the settings by name and drives the engine's passes (runs.h).
struct FilterRun;
using FilterRunFn = void (*)(const FilterRun&);

// The kind whose stable id equals `id` byte for byte, else 255.
FilterKind filter_index_from_id(std::string_view id);
// Stable id ("gaussian_blur"); empty for kinds beyond the catalogue.
std::string_view filter_id(FilterKind kind);
// The name recorded actions write: the stable id, except "unsharp" and "halftone".
std::string_view filter_recorded_name(FilterKind kind);
FilterGroup filter_group(FilterKind kind);
// Does not work for kinds beyond the catalogue.
LevelTraits filter_level_traits(FilterKind kind);
// Works on red, green and blue only: Lab and CMYK pictures go through RGB for it.
bool filter_needs_rgb(FilterKind kind);
// In the current UI language.
std::string_view filter_display_name(FilterKind kind);
std::string_view filter_group_name(FilterGroup group);
// Empty for Find edges, Solarize and kinds beyond the catalogue.
std::span<const FilterSetting> filter_setting_specs(FilterKind kind);
AnyFilter filter_default_values(FilterKind kind);
// Null for kinds beyond the catalogue.
FilterRunFn filter_run(FilterKind kind);
// Exactly one value per setting: missing and non-finite values become the default, the rest
// are clamped to the setting's range.
AnyFilter clamp_filter_values(const AnyFilter& filter);

// The kinds of a group in kind order, as the Filter menu lists them.
std::vector<FilterKind> filters_in_group(FilterGroup group);

}  // namespace corvel_app::ops::filters
