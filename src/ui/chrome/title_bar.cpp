/*
 * Builds the caption strip from nested rows: the drag area holds the leading group, the title and
 * the trailing items, and the caption buttons stand beside it. A mouse press that no control takes
 * climbs the parents to the drag area, which asks the window system for a move and otherwise moves
 * the window itself. The setters swap the caller's widgets inside rows made once by the
 * constructor. Every show and resize also logs where the visible controls are.
 */
#include "ui/chrome/title_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "common/log.h"
#include "ui/chrome/caption_buttons.h"
#include "ui/chrome/menu_strip.h"
#include "ui/components/theme.h"
#include "ui/core/overflow_rules.h"
#include "ui/logo/logo.h"

namespace ui::chrome {

DragArea::DragArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("title-bar-drag"));
}

void DragArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    QWidget* w = window();
    ++moves_started_;
    // The window system moves the window where it can (X11 and Wayland alike); a bare X server
    // without a window manager cannot, and then the window follows the pointer itself.
    QWindow* handle = w->windowHandle();
    // There is no handle until the native window exists, and startSystemMove returns false where
    // it is unsupported; both cases fall back to moving by hand.
    manual_ = !(handle && handle->startSystemMove());
    // Screen coordinates are needed, since positions within the widget shift as the window moves.
    press_global_ = e->globalPosition().toPoint();
    window_at_press_ = w->pos();
    e->accept();
}

void DragArea::mouseMoveEvent(QMouseEvent* e) {
    if (!manual_ || !(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
    QWidget* w = window();
    if (w->isMaximized()) return;
    // Measured from the press, not from the last event, so errors cannot add up. With the window
    // at (100, 50), a press at (300, 60) and the pointer now at (320, 75), it goes to (120, 65).
    w->move(window_at_press_ + (e->globalPosition().toPoint() - press_global_));
    e->accept();
}

void DragArea::mouseReleaseEvent(QMouseEvent* e) {
    manual_ = false;
    QWidget::mouseReleaseEvent(e);
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so it neither
// starts nor counts a move.
void DragArea::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    // Without this, moving on with the button still held could drag the window just toggled.
    manual_ = false;
    QWidget* w = window();
    w->isMaximized() ? w->showNormal() : w->showMaximized();
    e->accept();
}

namespace {

// A row layout on `w`; a negative spacing keeps the style's.
QHBoxLayout* row_on(QWidget* w, QMargins margins, int spacing) {
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(margins);
    if (spacing >= 0) row->setSpacing(spacing);
    return row;
}

}  // namespace

TitleBar::TitleBar(Options options, QWidget* parent) : QWidget(parent), options_(options) {
    setObjectName(QStringLiteral("title-bar"));
    setFixedHeight(height_px);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = row_on(this, QMargins(0, 0, 0, 1), 0);  // the bottom border

    drag_ = new DragArea(this);
    auto* drag = row_on(drag_, QMargins(8, 0, 6, 0), 0);

    // The leading area takes the free width; the group inside it keeps its presses.
    auto* leading_area = new QWidget(drag_);
    auto* area = row_on(leading_area, QMargins(), -1);
    leading_ = new QWidget(leading_area);
    leading_->setObjectName(QStringLiteral("title-bar-leading"));
    // Without this attribute, a press the group's controls ignore would pass up to the drag area
    // and start a move.
    leading_->setAttribute(Qt::WA_NoMousePropagation);
    auto* group = row_on(leading_, QMargins(), 4);
    auto* logo_box = new QWidget(leading_);
    row_on(logo_box, QMargins(6, 0, 6, 0), -1)->addWidget(new ui::logo::BrandLogo(16, logo_box));
    group->addWidget(logo_box);
    if (options_.show_menus) {
        menus_ = new MenuStrip(options_.compact_menus, leading_);
        group->addWidget(menus_);
    }
    area->addWidget(leading_, 0);
    // The stretch holds the group to its own width; the rest stays bare leading_area, whose
    // presses do reach the drag area.
    area->addStretch(1);
    drag->addWidget(leading_area, 1);

    title_box_ = new QWidget(drag_);
    row_on(title_box_, QMargins(12, 0, 12, 0), -1)->setAlignment(Qt::AlignCenter);
    // Minimum makes the title's size hint its lower bound; Preferred lets the row squeeze it when
    // space is short.
    title_box_->setSizePolicy(
        options_.keep_title_width ? QSizePolicy::Minimum : QSizePolicy::Preferred,
        QSizePolicy::Preferred);
    drag->addWidget(title_box_, 0);

    trailing_ = new ui::components::OverflowRow(QStringLiteral("title-bar-trailing"), drag_);
    trailing_->set_gap(4);
    trailing_->set_occlude(true);
    // A callback, because both the window's width and the row's start change with the layout. With
    // a limit of 900 and a row starting at 600, 300 px remain.
    trailing_->set_max_width([this] {
        const QWidget* w = window();
        const float limit = title_overflow_max_width(float(w->width()));
        // The limit is a right edge in window coordinates; the row starts where it stands.
        return limit - float(trailing_->mapTo(w, QPoint(0, 0)).x());
    });
    // The same stretch factor as the leading area, so the two sides share the spare width and the
    // title takes none of it.
    drag->addWidget(trailing_, 1);

    strip->addWidget(drag_, 1);
    // A child of the bar and not of the drag area, so presses here cannot start a move.
    strip->addWidget(new CaptionButtons(this), 0);
}

void TitleBar::set_leading(std::vector<QWidget*> widgets) {
    auto* group = static_cast<QHBoxLayout*>(leading_->layout());
    // The bar owns the earlier widgets through plain pointers. The new list must not contain one
    // of them, and callers must not delete them on their own.
    for (QWidget* w : leading_widgets_) delete w;
    leading_widgets_ = std::move(widgets);
    for (QWidget* w : leading_widgets_) {
        w->setParent(leading_);
        group->addWidget(w);
        // Changing a widget's parent hides it, so it has to be shown again.
        w->show();
    }
}

void TitleBar::set_title(QWidget* title) {
    // The old title is destroyed first, so a new one must be a different widget; null just removes
    // it.
    delete title_;
    title_ = title;
    if (title) title_box_->layout()->addWidget(title);
}

void TitleBar::set_items(std::vector<ui::components::OverflowItem> items) {
    trailing_->set_items(std::move(items));
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!options_.transparent)
        p.fillRect(rect(), theme_color(QStringLiteral("title_bar.background")));
    // Drawn in the transparent form too. In a 40 px bar this is row 39, which the layout's 1 px
    // bottom margin keeps clear of child widgets.
    p.fillRect(QRect(0, height() - 1, width(), 1), theme_color(QStringLiteral("title_bar.border")));
}

void TitleBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    trace_layout();
}

void TitleBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    trace_layout();
}

void trace_layout(const QWidget* root, std::initializer_list<const char*> ids) {
    const QWidget* w = root->window();
    for (const char* id : ids) {
        // findChild looks only at descendants, so the root's own id is compared separately.
        const QWidget* c = root->objectName() == QLatin1String(id)
                               ? root
                               : root->findChild<QWidget*>(QLatin1String(id));
        if (!c || !c->isVisible()) continue;
        const QPoint at = c->mapTo(w, QPoint(0, 0));
        common::log_debug("ui::chrome", std::string("layout ") + id + " " + std::to_string(at.x()) +
                                            " " + std::to_string(at.y()) + " " +
                                            std::to_string(c->width()) + " " +
                                            std::to_string(c->height()));
    }
}

void TitleBar::trace_layout() const {
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function. Ids this bar lacks, such as "app-menu" without the compact strip, are skipped
    // there.
    ui::chrome::trace_layout(
        this, {"title-bar", "title-bar-drag", "title-bar-leading", "app-menu", "doc-title",
               "title-bar-trailing", "minimize", "maximize", "close"});
}

}  // namespace ui::chrome
