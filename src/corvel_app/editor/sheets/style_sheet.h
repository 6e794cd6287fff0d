#pragma once
// The layer style sheet: seven effects of the active layer, previewed in the background after
// every change and applied as layers of their own (one step) on Apply.
#include <optional>
#include <span>
#include "corvel_app/editor/sheets/sheet.h"

#include "corvel_app/ops_live/layer_style_settings.h"
#include "ui/core/color_value.h"

namespace corvel_app::editor::sheets {

// The switch ids of the effects in `StyleEffect` order: "fx-shadow", "fx-inner", "fx-glow",
// "fx-bevel", "fx-outline", "fx-colour", "fx-gradient".
std::string_view style_effect_id(ops::StyleEffect which);
// The effect's name in the current UI language.
std::string_view style_effect_name(ops::StyleEffect which);
// The label of a value of `style_values` ("opacity" → "Opacity" …).
std::string_view style_value_label(std::string_view id);
// The label of value `index` of the effect: a shadow's size is its "Softness", a glow's and a
// raised edge's their "Size".
std::string_view style_value_label(ops::StyleEffect which, std::size_t index);
// What value `index`'s slider resets to: the value the effect starts from when turned on.
float style_reset_value(ops::StyleEffect which, std::size_t index);
// The range of value `index`'s slider as shown (percentages for opacities and depth): angles
// run -180 to 180, a drop shadow reaches 300 px away and 250 px soft, a glow 250 px; a glow, a
// raised edge and an outline are at least 1 px. Past the effect's values: 0 to 0.
struct StyleRange {
    float minimum = 0, maximum = 0;
};
StyleRange style_slider_range(ops::StyleEffect which, std::size_t index);
// The indexes of an effect's values in the order its sliders stand: an inner shadow shows its
// angle first, every other effect keeps the order of `style_values`.
std::span<const std::size_t> style_slider_order(ops::StyleEffect which);
// The sections in the order the sheet shows them: drop shadow, inner shadow, outer glow,
// outline, raised edge, colour over, gradient over.
std::span<const ops::StyleEffect> style_section_order();

// A colour control of an effect: its id and whether it sets the gradient's second colour.
struct StyleColourControl {
    std::string_view id;
    bool second = false;
};
// None for the raised edge, two for the gradient ("fx-gradient-a", "fx-gradient-b").
std::span<const StyleColourControl> style_colour_controls(ops::StyleEffect which);

class StyleSheet final : public Sheet {
  public:
    explicit StyleSheet(std::weak_ptr<SheetsHost> host);

    SheetKind kind() const override { return SheetKind::layer_style; }
    std::string title() const override;
    void start() override { refresh_preview(); }
    void confirm() override;

    const ops::StyleEffects& effects() const { return effects_; }
    bool working() const { return preview_.working(); }
    void toggle(ops::StyleEffect which);
    void set_value(ops::StyleEffect which, std::size_t index, double value);
    void set_colour(ops::StyleEffect which, ops::Rgb colour, bool second = false);
    // The effect's colour as three bytes (each channel held to 0 to 1, times 255, rounded);
    // none while the effect is off or has no such colour.
    std::optional<ui::Rgb> colour(ops::StyleEffect which, bool second = false) const;
    // A colour picked as bytes: each becomes byte / 255, while the effect is on.
    void choose_colour(ops::StyleEffect which, ui::Rgb colour, bool second = false);
    // "Working out the preview…" while a preview is computed, else what Apply makes.
    std::string note() const;

  private:
    void refresh_preview();
    tasks::StepOperation operation() const;

    ops::StyleEffects effects_ = ops::StyleEffects::sheet_defaults();
    LivePreview preview_;
};

}  // namespace corvel_app::editor::sheets
