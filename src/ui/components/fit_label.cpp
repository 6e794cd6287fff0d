/*
 * Shows text in the width it is given: whole, wrapped to a maximum number of lines, cut with an
 * ellipsis, or not at all. measure caches the one-line width, refit turns that and the widget's
 * width into flags_ and lines_needed_, and painting reads these through shown_text. Whatever
 * changes the text or font must therefore call measure before refit, and updateGeometry after,
 * since the size hints depend on both.
 */
#include "ui/components/fit_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {

FitLabel::FitLabel(const QString& id, QWidget* parent)
    : QWidget(parent), color_role_(pal::primary_text) {
    setObjectName(id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The tip reads text_ when it is asked for, so it gives the full current text even where the
    // label shows a cut one.
    set_tip(
        this,
        [this] {
            return Tip{text_.toStdString(), {}, {}, {}};
        },
        [this] { return tip_active(); });
}

void FitLabel::set_text(const QString& text) {
    if (text == text_) return;
    text_ = text;
    measure();
    refit();
    updateGeometry();
}

void FitLabel::set_hide_below(std::optional<float> px) {
    hide_below_ = px;
    // The limit does not affect the text's width, so no new measurement is needed.
    refit();
}

void FitLabel::set_color_role(int palette_entry) {
    color_role_ = palette_entry;
    update();
}

void FitLabel::set_alignment(Qt::Alignment a) {
    align_ = a;
    update();
}

void FitLabel::set_max_lines(int lines) {
    // Zero or a negative number becomes one line.
    max_lines_ = std::max(1, lines);
    measure();
    refit();
    updateGeometry();
}

// Returns at most max_lines_ lines but goes on counting past them, so the caller learns whether
// the text fits. With a maximum of 2 and text that wraps into 3, needed is 3, and the second line
// is cut from last_start onwards.
QStringList FitLabel::wrapped_lines(int* needed) const {
    QStringList lines;
    QTextLayout layout(text_, font());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opt);
    const qreal w = std::max(1, width());
    int count = 0, last_start = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        ++count;
        if (count <= max_lines_) {
            lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
            last_start = line.textStart();
        }
        // A word longer than the line overflows it: it counts as not fitting.
        if (line.naturalTextWidth() > w + 0.5) count = std::max(count, max_lines_ + 1);
    }
    layout.endLayout();
    if (needed) *needed = count;
    if (count > max_lines_ && !lines.isEmpty()) {
        // The last shown line runs on with the rest of the text and is cut with "…".
        const QString rest = text_.mid(last_start).trimmed();
        lines.last() = QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, w);
    }
    return lines;
}

void FitLabel::measure() {
    // One shaping per text or font; a width change only compares.
    text_width_ = QFontMetricsF(font()).horizontalAdvance(text_);
}

void FitLabel::refit() {
    FitFlags next = fit_label_flags(text_width_, width(), hide_below_);
    int lines = 1;
    // Wrapping is tried only when one line is too narrow and the label is not hidden. Text that
    // then fits within max_lines_ no longer counts as overflowing: with a maximum of 2, text
    // needing 2 lines clears the flag and leaves lines at 2.
    if (max_lines_ > 1 && next.overflowing && !next.hidden) {
        wrapped_lines(&lines);
        next.overflowing = lines > max_lines_;
    }
    const bool changed = next != flags_ || lines != lines_needed_;
    lines_needed_ = lines;
    flags_ = next;
    if (changed) update();
}

QString FitLabel::shown_text() const {
    if (flags_.hidden) return {};
    // Must come before the overflow test: wrapped_lines has already cut its last line, and eliding
    // the whole text here would lose the wrapping.
    if (lines_needed_ > 1) return wrapped_lines(nullptr).join(QLatin1Char('\n'));
    if (!flags_.overflowing) return text_;
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    // Rounded up so a fractional width does not cut the text. The height reserves max_lines_ lines
    // even when fewer are used, so it stays the same as the text changes.
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))),
                 int(std::ceil(fm.height() + (max_lines_ - 1) * fm.lineSpacing())));
}

QSize FitLabel::minimumSizeHint() const {
    const QFontMetricsF fm(font());
    // The small width lets a layout squeeze the label below its text, which is when cutting or
    // wrapping sets in.
    return QSize(20, int(std::ceil(fm.height() + (max_lines_ - 1) * fm.lineSpacing())));
}

void FitLabel::paintEvent(QPaintEvent*) {
    const QString s = shown_text();
    if (s.isEmpty()) return;
    QPainter p(this);
    p.setPen(to_qcolor(current_ui_palette()[color_role_]));
    p.setFont(font());
    if (lines_needed_ > 1) {
        // The wrapped lines as one block, placed by the alignment, each line aligned alike.
        const QStringList lines = s.split(QLatin1Char('\n'));
        const QFontMetricsF fm(font());
        // The last line adds its height without the leading: with height 16 and spacing 18, two
        // lines make 34, and centred in 44 px they start at 5.
        const qreal block = fm.height() + (lines.size() - 1) * fm.lineSpacing();
        qreal y = align_ & Qt::AlignBottom    ? height() - block
                  : align_ & Qt::AlignVCenter ? (height() - block) / 2
                                              : 0;
        // Only the horizontal part is kept, as y already places the block vertically.
        const int h_align = int(align_ & Qt::AlignHorizontal_Mask);
        for (const QString& line : lines) {
            p.drawText(QRectF(0, y, width(), fm.height()),
                       h_align | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += fm.lineSpacing();
        }
        return;
    }
    p.drawText(rect(), int(align_) | Qt::TextSingleLine, s);
}

void FitLabel::resizeEvent(QResizeEvent*) {
    // A new width leaves the text's own width as it was, so the cached measurement still holds.
    refit();
}

void FitLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) {
        measure();
        refit();
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

}  // namespace ui::components
