#pragma once
// The adjustment menu: eighteen entries, each a kind of adjustment with neutral starting values.
// The menu's order is its own (entry 17, "Remove colour", is a hue-saturation with saturation
// -100), not the order of the adjustment kinds.
#include <array>
#include <cstdint>
#include <string_view>

#include "records/adjust/adjustment.h"

namespace corvel_app::editor {

// An entry of the adjustment menu, 0 to 17; the data of "corvel::OpenAdjustment".
using AdjustmentChoice = std::uint8_t;
inline constexpr AdjustmentChoice adjustment_choice_count = 18;

// Each entry's id, in menu order: the element id of its menu entries and inspector buttons, and
// the name the AI tools' answers give it.
inline constexpr std::array<std::string_view, adjustment_choice_count> adjustment_ids{
    "brightness_contrast",
    "levels",
    "curves",
    "exposure",
    "vibrance",
    "hue_saturation",
    "color_balance",
    "black_white",
    "photo_filter",
    "channel_mixer",
    "invert",
    "posterize",
    "threshold",
    "gradient_map",
    "selective_color",
    "shadows_highlights",
    "replace_color",
    "desaturate"};

// The entry's menu name in the current UI language (an entry past 17 names entry 0).
std::string_view adjustment_display_name(AdjustmentChoice choice);

// The entry's adjustment with its neutral starting values (the Parts'
// `Adjustment::default_for_kind`; an entry past 17 gives entry 0's).
records::Adjustment adjustment_default_for_kind(AdjustmentChoice choice);

// The hue's (degrees, any turn) fully saturated colour at chroma `c`, lifted by (1 - c): a colour
// of full value.
records::Triple hue_triple(float hue, float c);

// A gradient map rebuilt from its four settings: dark hue (degrees), dark strength (percent),
// light hue, light strength. The dark colour is kept deep (a quarter of its value, times its
// strength), the light one at full value; the stops become exactly these two.
records::adjust::GradientMap gradient_map_from_settings(const std::array<float, 4>& settings,
                                                        bool reverse);

}  // namespace corvel_app::editor
