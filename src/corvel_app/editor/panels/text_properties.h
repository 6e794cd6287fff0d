#pragma once
// What the text properties panel shows for one text layer: its colour as bytes and one slider
// row per number field, values from the spec passed in (so undo shows at once). No Qt.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "raster/document.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::panels {

enum class TextField : std::uint8_t { size, tracking, leading, box_width };

struct TextSliderRow {
    TextField field = TextField::size;
    std::string_view id;     // the control's element id
    std::string_view label;  // in the UI language of the moment the rows were built
    std::string_view unit;   // "" or "px"
    double minimum = 0, maximum = 0, reset = 0, step = 1;
    unsigned decimals = 0;
    std::string_view hint;  // the tooltip's text, empty without one
    bool advanced = false;  // shown in Advanced mode only
    double value = 0;
};

// Size; then, Advanced only, letter spacing, line height and box width (0 without a box, its
// maximum the picture's width but at least 100, and 1000 without a picture).
std::vector<TextSliderRow> text_slider_rows(const records::TextSpec& spec,
                                            const raster::Document* picture);

// The spec's colour as bytes: each part clamped to 0 to 1, times 255, rounded.
std::array<std::uint8_t, 3> text_colour_bytes(const records::TextSpec& spec);

// The text spec of a live text layer, none for any other layer.
std::optional<records::TextSpec> layer_text_spec(const raster::Layer& layer);

}  // namespace corvel_app::editor::panels
