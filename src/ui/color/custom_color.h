#pragma once
// The colour control of sheets and option bars: a round swatch that opens the colour picker in
// the popover and reports the colour the user applies. The picker lives as long as the control,
// so each control keeps its own; the control never changes its colour itself.
#include <QAbstractButton>
#include <functional>
#include <optional>

#include "ui/core/color_value.h"

namespace ui::components {
class Popover;
}

namespace ui::color {

class ColorPicker;

// The 22 px swatch: the colour (or the amber-to-violet "custom" look), a ring while its
// popover is open, and the colour's hex text as its tooltip otherwise.
class Trigger : public QAbstractButton {
  public:
    Trigger(const QString& id, QWidget* parent = nullptr);
    void set_color(std::optional<Rgb> c);
    const std::optional<Rgb>& color() const { return color_; }
    void set_selected(bool on);
    bool selected() const { return selected_; }
    // "#0A00FF", or the localised "Custom colour" without a colour.
    QString label_text() const;
    void refresh();
    QSize sizeHint() const override { return QSize(22, 22); }

  protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

  private:
    std::optional<Rgb> color_;
    bool selected_ = false;
};

class CustomColor : public QWidget {
  public:
    CustomColor(const QString& id, QWidget* parent = nullptr);

    // The caller's colour: shown on the swatch (unless blank) and loaded when the picker opens.
    void set_color(Rgb c);
    void set_blank(bool blank);
    void set_on_change(std::function<void(Rgb)> f) { on_change_ = std::move(f); }

    Trigger* trigger() const { return trigger_; }
    ColorPicker* picker() const { return picker_; }
    components::Popover* popover() const { return popover_; }

    void refresh();

  private:
    void open_change(bool open);
    Rgb color_;
    bool blank_ = false;
    std::function<void(Rgb)> on_change_;
    Trigger* trigger_ = nullptr;
    ColorPicker* picker_ = nullptr;
    components::Popover* popover_ = nullptr;
};

}  // namespace ui::color
