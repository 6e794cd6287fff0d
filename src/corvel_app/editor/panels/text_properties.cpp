/*
 * Turns a text layer's stored spec into plain values that a panel can show. The spec that
 * layer_text_spec reads from a layer is what the other two functions take, one for slider rows and
 * one for colour bytes. None of them keeps state or changes the layer.
 */
#include "corvel_app/editor/panels/text_properties.h"

#include <algorithm>
#include <cmath>

#include "l10n/text_panel_texts.h"

namespace corvel_app::editor::panels {

std::vector<TextSliderRow> text_slider_rows(const records::TextSpec& spec,
                                            const raster::Document* picture) {
    const auto& t = l10n::text_panel();
    // A picture 60 wide still gives the box slider a maximum of 100, and one 3000 wide gives 3000.
    const double box_max = picture ? std::max(100.0, double(picture->width)) : 1000.0;
    return {
        {TextField::size, "text-size", t.size, "px", 4, 600, 48, 1, 0, {}, false, spec.size},
        {TextField::tracking,
         "text-tracking",
         t.letter_spacing,
         {},
         -200,
         800,
         0,
         1,
         0,
         {},
         true,
         spec.tracking},
        {TextField::leading,
         "text-leading",
         t.line_height,
         {},
         0,
         4,
         0,
         0.01,
         2,
         t.line_height_hint,
         true,
         spec.leading},
        {TextField::box_width, "text-box", t.box_width, "px", 0, box_max, 0, 1, 0, t.box_width_hint,
         true, spec.width.value_or(0)},
    };
}

std::array<std::uint8_t, 3> text_colour_bytes(const records::TextSpec& spec) {
    std::array<std::uint8_t, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        // NaN or infinity becomes 0 here, so lround gets a finite number. A part of 0.5 gives
        // 127.5, which rounds to 128.
        const float c = std::isfinite(spec.color[i]) ? std::clamp(spec.color[i], 0.0f, 1.0f) : 0;
        out[i] = std::uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
    }
    return out;
}

std::optional<records::TextSpec> layer_text_spec(const raster::Layer& layer) {
    auto extra = records::read_layer_extra(layer.kept_blocks);
    if (!extra || !extra->text) return std::nullopt;
    return std::move(extra->text);
}

}  // namespace corvel_app::editor::panels
