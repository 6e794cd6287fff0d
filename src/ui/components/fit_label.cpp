#include "ui/components/fit_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {

FitLabel::FitLabel(const QString& id, QWidget* parent)
    : QWidget(parent), color_role_(pal::primary_text) {
    setObjectName(id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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

void FitLabel::measure() {
    // One shaping per text or font; a width change only compares.
    text_width_ = QFontMetricsF(font()).horizontalAdvance(text_);
}

void FitLabel::refit() {
    const FitFlags next = fit_label_flags(text_width_, width(), hide_below_);
    if (next == flags_) return;
    flags_ = next;
    update();
}

QString FitLabel::shown_text() const {
    if (flags_.hidden) return {};
    if (!flags_.overflowing) return text_;
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))), int(std::ceil(fm.height())));
}

QSize FitLabel::minimumSizeHint() const {
    return QSize(20, int(std::ceil(QFontMetricsF(font()).height())));
}

void FitLabel::paintEvent(QPaintEvent*) {
    const QString s = shown_text();
    if (s.isEmpty()) return;
    QPainter p(this);
    p.setPen(to_qcolor(current_ui_palette()[color_role_]));
    p.setFont(font());
    p.drawText(rect(), int(align_) | Qt::TextSingleLine, s);
}

void FitLabel::resizeEvent(QResizeEvent*) {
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
