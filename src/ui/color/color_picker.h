#pragma once
// The colour picker's view: a saturation/brightness field, a hue strip, the hex box, three
// rows, the recently used colours and Cancel / Apply. The state is a ColorPickerModel; the view
// only draws it and calls it.
#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/core/color_picker_model.h"

class QLabel;
class QHBoxLayout;

namespace ui::components {
class Slider;
class Button;
}  // namespace ui::components

namespace ui::color {

// The edge of a colour dot or square, which keeps it apart from the card in either mode (the
// picker's swatches and the custom colour's).
QColor swatch_edge();

class ColorPicker : public QWidget {
  public:
    explicit ColorPicker(QWidget* parent = nullptr);

    ColorPickerModel& model() { return model_; }
    void open_with(Rgb c);
    void close_picker();
    bool is_open() const { return model_.open(); }
    // Called once per Apply, after the picker closed and the colour went first in the list.
    void set_on_apply(std::function<void(Rgb)> f) { on_apply_ = std::move(f); }
    // Told whenever the open flag may have changed (Apply, Cancel).
    void set_on_open_changed(std::function<void()> f) { on_open_changed_ = std::move(f); }

    void apply();
    void cancel();
    void pick_recent(Rgb c);

    QLineEdit* hex_input() const { return hex_; }
    // Brings every child up to date with the model; `rewrite_hex` also sets the hex text.
    void refresh(bool rewrite_hex = false);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    friend class DragSurface;
    friend class PickerField;
    friend class HueStrip;
    void on_hex_edited(const QString& text);
    void changed_by_pointer();
    void rebuild_recent();
    ColorPickerModel model_;
    std::function<void(Rgb)> on_apply_;
    std::function<void()> on_open_changed_;
    QWidget* field_ = nullptr;
    QWidget* hue_ = nullptr;
    QWidget* swatch_ = nullptr;
    QLineEdit* hex_ = nullptr;
    components::Slider* h_ = nullptr;
    components::Slider* s_ = nullptr;
    components::Slider* b_ = nullptr;
    QLabel* rgb_ = nullptr;
    QWidget* recent_box_ = nullptr;
    QLabel* recent_label_ = nullptr;
    QHBoxLayout* recent_row_ = nullptr;
    std::vector<QWidget*> recent_swatches_;
    components::Button* cancel_ = nullptr;
    components::Button* apply_ = nullptr;
};

}  // namespace ui::color
