#pragma once
// The program's control for one number in a range: a label row (label, reset button, value
// field) above a track. It keeps no value of its own: every change goes to `on_change` through
// the one value rule (snap, clamp, report only a change), and the caller sets the new value.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/core/slider_rules.h"
#include "ui/core/tip.h"

class QLabel;

namespace ui::components {

enum class TrackStyle : std::uint8_t { BlueToYellow = 0, GreenToMagenta = 1, Plain = 2 };

class Slider;

// The track: rail, default tick, fill and thumb; drags, a double press and arrow keys.
class SliderTrack : public QWidget {
  public:
    explicit SliderTrack(Slider* owner);
    QSize sizeHint() const override;
    bool dragging() const { return dragging_; }
    // The box the value maps onto, inside the room left for the focus ring.
    QRectF box() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    Slider* owner_;
    bool dragging_ = false;
};

// The number at the end of the label row; a click opens a text box for a typed entry, which
// Enter or leaving the box commits and Escape drops.
class SliderValueField : public QWidget {
  public:
    explicit SliderValueField(Slider* owner);
    bool is_open() const { return input_ != nullptr; }
    QLineEdit* input() const { return input_; }
    void begin_edit();
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    void commit();
    void close_edit();
    Slider* owner_;
    QPointer<QLineEdit> input_;
};

class Slider : public QWidget {
  public:
    Slider(const QString& id, QWidget* parent = nullptr);

    void set_label(std::function<QString()> label);
    void set_tip(std::optional<std::function<Tip()>> tip);
    void set_unit(std::optional<QString> unit);
    void set_range(double min, double max, double default_value, double step);
    void set_decimals(unsigned decimals);
    void set_track_style(TrackStyle s);
    void set_on_change(std::function<void(double)> f) { on_change_ = std::move(f); }
    // The caller's value, shown until the caller sets another.
    void set_value(double v);

    double value() const { return value_; }
    double min() const { return min_; }
    double max() const { return max_; }
    double default_value() const { return default_; }
    TrackStyle track_style() const { return style_; }
    const std::optional<QString>& unit() const { return unit_; }

    // The value rule's inputs as they stand now; handlers read them at the moment they run.
    // The step is made fine enough for the shown decimals (ui::slider_step).
    SliderValueCell cell() const;
    // Through the value rule to `on_change`.
    void propose(double candidate);

    // "40 %": the number with its unit.
    QString display_text() const;
    QString value_text() const;

    SliderTrack* track() const { return track_; }
    SliderValueField* field() const { return field_; }

    void refresh();

  protected:
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

  private:
    friend class SliderTrack;
    std::function<QString()> label_;
    std::optional<std::function<Tip()>> tip_;
    std::optional<QString> unit_;
    double value_ = 0, min_ = 0, max_ = 100, default_ = 0, step_ = 1;
    unsigned decimals_ = 0;
    TrackStyle style_ = TrackStyle::Plain;
    std::function<void(double)> on_change_;
    QLabel* label_view_ = nullptr;
    QWidget* reset_ = nullptr;
    SliderValueField* field_ = nullptr;
    SliderTrack* track_ = nullptr;
};

}  // namespace ui::components
