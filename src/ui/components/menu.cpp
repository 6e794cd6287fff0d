#include "ui/components/menu.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/assets.h"
#include "ui/components/fit_label.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"

namespace ui::components {

namespace {
class SeparatorLine : public QWidget {
  public:
    explicit SeparatorLine(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 4, width(), 1), to_qcolor(current_ui_palette()[pal::divider]));
    }
};
}  // namespace

Menu::Menu(std::vector<MenuEntry> entries, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)) {
    setMinimumWidth(min_width);
    setMaximumWidth(max_width);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const auto& e : entries_) {
        if (e.separator)
            col->addWidget(new SeparatorLine(this));
        else
            col->addWidget(new MenuRow(e, this));
    }
    col->addStretch(1);
}

MenuRow::MenuRow(const MenuEntry& e, QWidget* parent)
    : QWidget(parent),
      action_(e.action),
      icon_(e.icon ? QString::fromStdString(*e.icon) : QString()),
      danger_(e.danger),
      disabled_(e.disabled) {
    setObjectName(QString::fromStdString(e.id));
    setAccessibleName(QString::fromStdString(e.label));
    setFixedHeight(Menu::row_height);
    setFont(ui_font(type_styles::body));
    if (!disabled_) setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8 + 16 + 10, 0, 8, 0);  // the icon slot is painted
    row->setSpacing(10);
    auto* label = new FitLabel(QStringLiteral("label"), this);
    label->setFont(font());
    label->set_text(QString::fromStdString(e.label));
    label->set_color_role(danger_ ? pal::danger : pal::primary_text);
    label->setMinimumWidth(0);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    if (e.shortcut) {
        auto* cap =
            new Kbd(QString::fromStdString(format_keystroke(*e.shortcut)), std::nullopt, this);
        cap->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(cap, 0);
    }
    if (disabled_) {
        // The whole row, label and key cap included, at 40 %; it takes no clicks.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.4);
        setGraphicsEffect(fade);
    }
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiPalette& pal = current_ui_palette();
    if (!disabled_ && (hovered_ || pressed_)) {
        p.setPen(Qt::NoPen);
        p.setBrush(to_qcolor(pal[pressed_ ? pal::pressed_overlay : pal::hover_overlay]));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    if (!icon_.isEmpty()) {
        const QColor c = to_qcolor(pal[danger_ ? pal::danger : pal::secondary_text]);
        const QPixmap pm = icon_pixmap(icon_, c, 16, devicePixelRatioF());
        p.drawPixmap(QPoint(8, (height() - 16) / 2), pm);
    }
}

void MenuRow::mousePressEvent(QMouseEvent* e) {
    // The press stays here, so keyboard focus does not move to the popover.
    e->accept();
    if (disabled_ || e->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void MenuRow::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (disabled_ || e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint()) && action_) {
        auto run = action_;  // the action may close the menu and delete this row
        run();
    }
}

void MenuRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void MenuRow::leaveEvent(QEvent*) {
    hovered_ = false;
    pressed_ = false;
    update();
}

}  // namespace ui::components
