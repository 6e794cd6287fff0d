#pragma once
// The thirty filters by kind number and stable id, the one list of them. The filter catalogue
// (corvel_app/ops/filters) keys its rows by these kinds; the AI tool table, which sits below the
// catalogue, names the ids to assistants from here. Qt-free and without other state.
#include <array>
#include <cstdint>
#include <string_view>

namespace records::filters {

using FilterKind = std::uint8_t;  // 0 to 29
inline constexpr FilterKind filter_count = 30;
inline constexpr FilterKind unknown_filter = 255;

// The filters by name; a kind number is the filter's place in this list.
enum class Filter : FilterKind {
    gaussian_blur,
    box_blur,
    motion_blur,
    radial_blur,
    lens_blur,
    tilt_shift,
    unsharp_mask,
    smart_sharpen,
    high_pass,
    add_noise,
    reduce_noise,
    median,
    find_edges,
    emboss,
    glow,
    soft_darken,
    comic,
    solarize,
    vignette,
    twirl,
    pinch,
    wave,
    glass,
    offset,
    mosaic,
    crystallize,
    pointillize,
    color_halftone,
    clouds,
    lens_flare,
};
static_assert(FilterKind(Filter::lens_flare) + 1 == filter_count);

constexpr FilterKind kind_of(Filter f) {
    return FilterKind(f);
}

// The stable ids in kind order: what the AI tool, recorded actions and stored steps name.
inline constexpr std::array<std::string_view, filter_count> filter_ids = {
    "gaussian_blur", "box_blur",     "motion_blur",    "radial_blur", "lens_blur",
    "tilt_shift",    "unsharp_mask", "smart_sharpen",  "high_pass",   "add_noise",
    "reduce_noise",  "median",       "find_edges",     "emboss",      "glow",
    "soft_darken",   "comic",        "solarize",       "vignette",    "twirl",
    "pinch",         "wave",         "glass",          "offset",      "mosaic",
    "crystallize",   "pointillize",  "color_halftone", "clouds",      "lens_flare"};

// The kind whose stable id equals `id` byte for byte, else unknown_filter.
FilterKind filter_kind_from_id(std::string_view id);

}  // namespace records::filters
