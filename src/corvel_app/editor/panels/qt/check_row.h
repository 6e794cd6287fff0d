#pragma once
// The panels' check row: a 26 px row with a box that shows a tick while on, then the label; a
// click, Space or Enter calls the row's action, and the row shows its ring while it holds the
// keyboard. The layers panel's Advanced controls, the mask rows and the adjustments' switches
// share it. The label is read where it is drawn, so a language switch re-texts the row.
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <functional>
#include <utility>

#include "ui/components/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/layout_report.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::panels::qt {

inline QColor check_role(int r) {
    return ui::to_qcolor(ui::current_ui_palette()[r]);
}

class CheckRow : public QWidget {
  public:
    CheckRow(const QString& id, QWidget* parent) : QWidget(parent) {
        setObjectName(id);
        setFixedHeight(26);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // A label cut to fit is named whole in the row's tip; a row with a tip of its own
        // replaces this one.
        ui::components::set_tip(
            this,
            [this] {
                return ui::Tip{label().toStdString(), {}, {}, {}};
            },
            [this] { return label_cut(); });
    }
    void set_label(std::function<QString()> text) {
        label_ = std::move(text);
        updateGeometry();
        update();
    }
    QString label() const { return label_ ? label_() : QString(); }
    // The label does not fit beside the box and is drawn cut with "…".
    bool label_cut() const {
        return QFontMetricsF(ui::ui_font(ui::type_styles::small)).horizontalAdvance(label()) >
               label_rect().width() + 0.5;
    }
    bool on = false;
    std::function<void()> on_click;
    QSize sizeHint() const override {
        return {
            int(std::ceil(
                QFontMetricsF(ui::ui_font(ui::type_styles::small)).horizontalAdvance(label()))) +
                10 + 14 + 6 + 10,
            26};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring takes the row's 4 px edge, round the box and the label.
        if (ui::components::focus_visible(this))
            ui::components::paint_focus_ring(p, QRectF(rect()).adjusted(4, 4, -4, -4), 4);
        const QRectF box(10.5, 6.5, 13, 13);
        p.setPen(check_role(on ? ui::pal::accent : ui::pal::strong_border));
        p.setBrush(on ? check_role(ui::pal::accent) : Qt::transparent);
        p.drawRoundedRect(box, 3, 3);
        if (on)
            p.drawPixmap(
                11, 7,
                ui::icon_pixmap(QStringLiteral("icons/check.svg"),
                                check_role(ui::pal::text_on_accent), 12, devicePixelRatioF()));
        p.setFont(ui::ui_font(ui::type_styles::small));
        p.setPen(check_role(ui::pal::primary_text));
        const QRect r = label_rect();
        const QString text = label();
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        // A label cut short is fitted on purpose: it ends in "…" and its tip names it whole.
        ui::components::note_text_fit(this, QString(), text,
                                      p.fontMetrics().horizontalAdvance(text), r.width(), false,
                                      label_cut());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && on_click)
            on_click();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && on_click)
            return on_click();
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) updateGeometry();
        QWidget::changeEvent(e);
    }

  private:
    QRect label_rect() const { return rect().adjusted(30, 0, -10, 0); }
    std::function<QString()> label_;
};

}  // namespace corvel_app::editor::panels::qt
