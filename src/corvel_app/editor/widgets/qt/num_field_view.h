#pragma once
// The editor's number field on Qt: a line edit with an optional label before the number and a
// unit after it, as wide as its widest expected number. Enter and the loss of focus each commit
// once; typing alone commits nothing.
//
// A value refresh must cost about what QLabel::setText does, and QLineEdit lays its text out at
// every setText. So while the box is not in use a new number is only kept and painted (laid out
// when painted, as a label does); the line edit takes it the moment it is used: focus, a click,
// a key, a context menu, a drop, or a caller asking for input().
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "corvel_app/editor/widgets/num_field.h"

class QLabel;

namespace corvel_app::editor::widgets::qt {

class NumFieldView : public QWidget {
  public:
    // `id` names the box; the wrapper is "<id>-field".
    NumFieldView(const QString& id, QWidget* parent = nullptr);

    void set_value(std::optional<double> value);
    void set_decimals(unsigned decimals);
    void set_label(std::optional<std::function<QString()>> label);
    void set_unit(std::optional<QString> unit);
    // A number whose text decides the width; none lets the field fill its row (64 px at least).
    void set_width_sample(std::optional<double> sample);
    void set_on_change(std::function<void(double)> f);
    // Escape in the box drops what was typed (the box shows the value again and its loss of
    // focus reports nothing), then runs this, which takes the key; without it the key goes on
    // to the box's parents (a sheet closes on it).
    void set_on_escape(std::function<void()> f) { on_escape_ = std::move(f); }
    // Enter in the box commits what was typed, then, when the box took the entry, runs this
    // (a sheet presses its default button with it); a refused entry runs nothing.
    void set_on_enter(std::function<void()> f) { on_enter_ = std::move(f); }
    // Drops what was typed into the box, as Escape does, and leaves the focus where it is.
    void discard_typing();

    // The box, its text brought up to the number shown.
    QLineEdit* input() const;
    // What the box shows: the typed text while it is being edited, else the value's number.
    QString text() const;
    const NumState& state() const { return state_; }
    // Rewrites the box from the value unless it is focused, and recomputes the width.
    void refresh();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    class Box;

    // The box's text from the value (unless focused), nothing else. `at_once` writes the line
    // edit itself even while the box is not in use.
    void sync_text(bool at_once);
    // The fixed width from the label, unit and sample texts, measured only when one of them
    // (or the fonts) changed since the last measure.
    void fit_width();

    NumState state_;
    std::optional<double> value_;
    unsigned decimals_ = 0;
    std::optional<std::function<QString()>> label_;
    std::optional<QString> unit_;
    std::optional<double> sample_;
    Box* input_ = nullptr;
    QLabel* label_view_ = nullptr;
    QLabel* unit_view_ = nullptr;
    QColor muted_;
    std::function<void()> on_escape_;
    std::function<void()> on_enter_;
    // What the width was last measured from: label, unit and sample texts; empty: not measured.
    std::optional<std::array<QString, 3>> measured_;
};

}  // namespace corvel_app::editor::widgets::qt
