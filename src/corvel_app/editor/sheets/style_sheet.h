#pragma once
// The layer style sheet: seven effects of the active layer, previewed in the background after
// every change and applied as layers of their own (one step) on Apply.
#include "corvel_app/editor/sheets/sheet.h"
#include "corvel_app/ops_live/layer_style_settings.h"

namespace corvel_app::editor::sheets {

// The switch ids of the effects in `StyleEffect` order: "fx-shadow", "fx-inner", "fx-glow",
// "fx-bevel", "fx-outline", "fx-colour", "fx-gradient".
std::string_view style_effect_id(ops::StyleEffect which);
// The effect's name in the current UI language.
std::string_view style_effect_name(ops::StyleEffect which);
// The label of a value of `style_values` ("opacity" → "Opacity" …).
std::string_view style_value_label(std::string_view id);

class StyleSheet final : public Sheet {
  public:
    explicit StyleSheet(std::weak_ptr<Editor> editor);

    SheetKind kind() const override { return SheetKind::layer_style; }
    std::string title() const override;
    void start() override { refresh_preview(); }
    void confirm(Editor& editor) override;

    const ops::StyleEffects& effects() const { return effects_; }
    bool working() const { return preview_.working(); }
    void toggle(ops::StyleEffect which);
    void set_value(ops::StyleEffect which, std::size_t index, double value);
    void set_colour(ops::StyleEffect which, ops::Rgb colour, bool second = false);

  private:
    void refresh_preview();
    tasks::StepOperation operation() const;

    ops::StyleEffects effects_ = ops::StyleEffects::sheet_defaults();
    LivePreview preview_;
};

}  // namespace corvel_app::editor::sheets
