#pragma once
// A one-line label that never wraps: cut with "…" when it does not fit, with the full text as
// its tooltip, and optionally hidden altogether below a width. It decides at once on a change
// of width, text or font. A label given more lines (`set_max_lines`) wraps at words into them
// first, and is cut on its last line only when the text needs more.
#include <QStringList>
#include <QWidget>
#include <optional>

#include "ui/core/choice_keys.h"

namespace ui::components {

class FitLabel : public QWidget {
  public:
    FitLabel(const QString& id, QWidget* parent = nullptr);

    void set_text(const QString& text);
    const QString& text() const { return text_; }
    void set_hide_below(std::optional<float> px);
    void set_color_role(int palette_entry);
    void set_alignment(Qt::Alignment a);
    // Up to `lines` lines (at least 1, the default); the label is as high as that many lines.
    void set_max_lines(int lines);
    int max_lines() const { return max_lines_; }
    // The lines the text takes at the label's width (1 when it fits on one line).
    int lines_needed() const { return lines_needed_; }

    const FitFlags& flags() const { return flags_; }
    // The full text shows as the tooltip only while the label is cut and not hidden.
    bool tip_active() const { return flags_.overflowing && !flags_.hidden; }
    // What is drawn now: the text, its cut form, or nothing when hidden; wrapped lines are
    // joined by "\n".
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

  private:
    void refit();
    void measure();
    // The text broken at words into lines of the label's width, at most `max_lines_` of them
    // (the last one cut when more were needed); `needed` receives how many it takes.
    QStringList wrapped_lines(int* needed) const;
    QString text_;
    std::optional<float> hide_below_;
    int color_role_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    FitFlags flags_;
    double text_width_ = 0;
    int max_lines_ = 1;
    int lines_needed_ = 1;
};

}  // namespace ui::components
