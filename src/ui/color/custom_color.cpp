/*
 * Joins a round swatch button, a popover and a colour picker into one control. A click asks the
 * popover to open; its open-change callback then loads the caller's colour into the picker or
 * closes it, and refresh() copies the picker's open state back to the popover and the swatch. An
 * applied colour goes only to the change callback, so the swatch keeps its old colour until the
 * caller passes the new one to set_color().
 */
#include "ui/color/custom_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "common/qt/qstring.h"
#include "l10n/color_texts.h"
#include "ui/color/color_picker.h"
#include "ui/components/popover.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::color {
Trigger::Trigger(const QString& id, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(id);
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // No tooltip while the popover is open: it would cover the picker.
    ui::components::set_tip(
        this,
        [this] {
            return Tip{label_text().toStdString(), {}, {}, {}};
        },
        [this] { return !selected_; });
    refresh();
}

void Trigger::set_color(std::optional<Rgb> c) {
    color_ = c;
    refresh();
}

void Trigger::set_selected(bool on) {
    selected_ = on;
    refresh();
}

QString Trigger::label_text() const {
    if (color_) return QStringLiteral("#") + QString::fromStdString(hex_upper(*color_));
    const auto t = l10n::color().custom_color;
    return common::qt::qs(t);
}

void Trigger::refresh() {
    setAccessibleName(label_text());
    update();
}

void Trigger::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ring = selected_ ? theme_color(QStringLiteral("foreground")) : QColor(0, 0, 0, 0);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // The ring covers the outer 2 px and the dot starts at 4, which leaves a 2 px gap between
    // them.
    const QRectF dot(4, 4, 14, 14);
    p.setPen(QPen(swatch_edge(), 1));
    if (color_) {
        p.setBrush(QColor(color_->r, color_->g, color_->b));
    } else {
        QLinearGradient g(dot.topLeft(), dot.bottomRight());
        g.setColorAt(0, QColor::fromHslF(0.12f, 0.95f, 0.55f));
        g.setColorAt(1, QColor::fromHslF(0.75f, 0.80f, 0.55f));
        p.setBrush(g);
    }
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the edge inside the 14 px
    // dot.
    p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
}

void Trigger::changeEvent(QEvent* e) {
    // The accessible name is stored text, so without a colour it would stay in the old language.
    if (e->type() == QEvent::LanguageChange) refresh();
    QAbstractButton::changeEvent(e);
}

CustomColor::CustomColor(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id + QStringLiteral("-control"));
    // As wide as its swatch: in a sheet row it sits at the row's start.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    trigger_ = new Trigger(id, this);
    row->addWidget(trigger_);
    popover_ = new components::Popover(id + QStringLiteral("-popover"), trigger_);
    picker_ = new ColorPicker;
    popover_->set_content(picker_);
    // The popover shows exactly while the picker is open.
    popover_->set_forced_open(false);
    popover_->set_on_open_change([this](bool open) { open_change(open); });
    picker_->set_on_apply([this](Rgb c) {
        // The call runs on a copy, so the callback may replace on_change_ through set_on_change()
        // without destroying itself while it runs.
        if (auto f = on_change_) f(c);
    });
    // Apply and Cancel change the picker's state from inside it; this refresh passes that on to
    // the popover and the ring.
    picker_->set_on_open_changed([this] { refresh(); });
    connect(trigger_, &QAbstractButton::clicked, this, [this] { popover_->request_open(); });
}

void CustomColor::set_color(Rgb c) {
    color_ = c;
    refresh();
}

void CustomColor::set_blank(bool blank) {
    // Blank changes only the swatch: color_ is kept, and the picker still opens with it.
    blank_ = blank;
    refresh();
}

void CustomColor::open_change(bool open) {
    // Every opening starts from the caller's colour; edits not applied are dropped.
    if (open)
        picker_->open_with(color_);
    else
        picker_->close_picker();
    refresh();
}

void CustomColor::refresh() {
    trigger_->set_color(blank_ ? std::nullopt : std::optional<Rgb>(color_));
    popover_->set_forced_open(picker_->is_open());
    trigger_->set_selected(picker_->is_open() || popover_->is_open());
}

}  // namespace ui::color
