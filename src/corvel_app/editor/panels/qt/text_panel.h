#pragma once
// The text properties of the active text layer: the text box, its colour, its size and, in
// Advanced mode, letter spacing, line height and box width. Every control calls one operation
// of its parts for the layer the panel shows; the panel itself only keeps the panels view part's
// text box (`PanelsViewPart::text_input`), which it makes from the layer's text whenever the
// part dropped it.
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "corvel_app/editor/panels/qt/panel_view.h"
#include "corvel_app/editor/panels/text_properties.h"

class QPlainTextEdit;

namespace ui::color {
class CustomColor;
}
namespace ui::components {
class Section;
class Slider;
}  // namespace ui::components

namespace corvel_app::editor::panels::qt {

class TextPanel : public PanelView {
  public:
    explicit TextPanel(PanelParts parts, QWidget* parent = nullptr);
    // Shows `layer` when it is a text layer, else hides; sliders and colour follow the layer's
    // spec every time, the text box only when it is made again.
    void refresh(const raster::Layer* layer);
    QPlainTextEdit* text_box() const { return box_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void fit_box_height();
    QRect traced_;  // the place last written to the debug log
    std::optional<std::uint32_t> layer_id_;
    ui::components::Section* section_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    ui::color::CustomColor* colour_ = nullptr;
    std::array<ui::components::Slider*, 4> sliders_{};
};

// Asks for the Text tool's style update after the current event when an option changed since
// the last render; the update applies the options to the active text layer.
void schedule_text_style_update(const PanelParts& parts, QObject* context);

}  // namespace corvel_app::editor::panels::qt
