/*
 * Builds a column of rows from a list of entries and lets mouse or keys run one row's action. The
 * menu keeps the keyboard's place as an index; key presses, set_current and the show event hand it
 * to move_to, which shifts the highlight and scrolls. Each row holds its own copy of the action
 * and draws its background and icon itself, while child widgets show the label and key cap. An
 * action may delete the menu with its rows, so after running one the code returns without touching
 * a member.
 */
#include "ui/components/menu.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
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
        // Of the 9 pixels of height, 4 stay free above the line and 4 below it.
        p.fillRect(QRect(0, 4, width(), 1), to_qcolor(current_ui_palette()[pal::divider]));
    }
};
}  // namespace

Menu::Menu(std::vector<MenuEntry> entries, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)) {
    setMinimumWidth(min_width);
    setMaximumWidth(max_width);
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Separators get no place in rows_, so an index into rows_ is not an index into entries_: for
    // A, separator, B the row of B is 1 while its entry is 2.
    for (const auto& e : entries_) {
        if (e.separator)
            col->addWidget(new SeparatorLine(this));
        else {
            rows_.push_back(new MenuRow(e, this));
            col->addWidget(rows_.back());
        }
    }
    col->addStretch(1);
}

std::string Menu::current_id() const {
    if (current_ < 0) return {};
    return rows_[std::size_t(current_)]->objectName().toStdString();
}

void Menu::set_current(const std::string& id) {
    const QString name = QString::fromStdString(id);
    // A disabled row is passed over even when its id matches, so asking for one clears the
    // highlight like an unknown id does.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->objectName() == name && !rows_[i]->is_disabled()) {
            move_to(int(i));
            return;
        }
    move_to(-1);
}

void Menu::move_to(int row) {
    // Moving to the row that is already current is allowed: it goes off and on again, and the
    // scrolling below still happens, which showEvent relies on.
    if (current_ >= 0) rows_[std::size_t(current_)]->set_current(false);
    current_ = row;
    if (row < 0) return;
    MenuRow* r = rows_[std::size_t(row)];
    r->set_current(true);
    // A list cut to a short window scrolls: the row the keys reach is brought into view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(r, 0, 0);
            break;
        }
}

void Menu::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shown inside a scrolling card: the current row is in view from the start.
    if (current_ >= 0) move_to(current_);
}

void Menu::keyPressEvent(QKeyEvent* e) {
    // Shift is not in this mask, so Shift+Down still walks the rows, while Ctrl+Down goes to the
    // base class.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    const int n = int(rows_.size());
    const auto enabled = [&](int i) { return !rows_[std::size_t(i)]->is_disabled(); };
    // The nearest enabled row from `from` on in `step`'s direction, or -1.
    const auto seek = [&](int from, int step) {
        // A start outside the list ends at once with -1: with 3 rows and the last one current,
        // Down seeks from 3 and the caller keeps the old row, so the walk does not wrap round.
        for (int i = from; i >= 0 && i < n; i += step)
            if (enabled(i)) return i;
        return -1;
    };
    int to = -2;
    switch (e->key()) {
        case Qt::Key_Down:
            to = seek(current_ + 1, 1);
            if (to < 0) to = current_;
            break;
        case Qt::Key_Up:
            // With no current row Up enters from the bottom; seeking from current_ - 1 would start
            // at -2 and find nothing. Down needs no such case, as -1 + 1 is the first row.
            to = current_ < 0 ? seek(n - 1, -1) : seek(current_ - 1, -1);
            if (to < 0) to = current_;
            break;
        case Qt::Key_Home:
            to = seek(0, 1);
            break;
        case Qt::Key_End:
            to = seek(n - 1, -1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Accepted before the action runs, because nothing may follow choose() but the return.
            e->accept();
            if (current_ >= 0) rows_[std::size_t(current_)]->choose();  // may delete this menu
            return;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
    e->accept();
    // Still negative when the menu has no enabled row to go to: the key is used up and the
    // highlight stays as it was.
    if (to >= 0) move_to(to);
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
    // The left margin of 34 is 8 before the icon, 16 for it and 10 after it. paintEvent draws at
    // the same 8 and 16, so change them together; rows without an icon keep the slot, which lines
    // up the labels.
    row->setContentsMargins(8 + 16 + 10, 0, 8, 0);  // the icon slot is painted
    row->setSpacing(10);
    auto* label = new FitLabel(QStringLiteral("label"), this);
    label->setFont(font());
    label->set_text(QString::fromStdString(e.label));
    label->set_color_role(danger_ ? pal::danger : pal::primary_text);
    label->setMinimumWidth(0);
    // Mouse events pass through the label, and through the key cap below, to the row, which alone
    // tracks hover and press.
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

void MenuRow::set_current(bool on) {
    current_ = on;
    update();
}

void MenuRow::choose() {
    if (disabled_ || !action_) return;
    auto run = action_;  // the action may close the menu and delete this row
    run();
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiPalette& pal = current_ui_palette();
    // Pressed wins over hover, and the keyboard's row looks like a hovered one, so two rows can be
    // lit while the pointer rests on another.
    if (!disabled_ && (hovered_ || pressed_ || current_)) {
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
    // The pressed look is reset before the action runs, since this row may not exist afterwards.
    pressed_ = false;
    update();
    // Qt keeps sending the mouse to the pressed row while the button is down, so a release can
    // arrive from outside it; that one cancels the click.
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
