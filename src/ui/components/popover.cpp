#include "ui/components/popover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/log.h"
#include "ui/components/compositing.h"
#include "ui/components/program_style.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"
#include "ui/core/popover_placement.h"

namespace ui::components {

Popover::Popover(const QString& id, QWidget* trigger)
    : QWidget(trigger, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      trigger_(trigger) {
    setObjectName(id);
    // The click that closes the card must not also reach the trigger and open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* l = new QVBoxLayout(this);
    const int m = shadow_room + padding;
    l->setContentsMargins(m, m, m, m);
    // Content taller than the window scrolls inside the card, under the program's thin floating
    // bar; content that fits shows as it is.
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(id + QStringLiteral("-scroll"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setAutoFillBackground(false);
    use_overlay_scrollbars(scroller_);
    l->addWidget(scroller_);
}

void Popover::set_content(QWidget* content) {
    delete scroller_->takeWidget();
    content_ = content;
    set_see_through_content(scroller_, content);
}

void Popover::fit_content(int room) {
    if (!content_) return;
    // A widget without a layout has no size hint: its minimum (or fixed) size stands for it.
    const QSize natural = content_->sizeHint()
                              .expandedTo(content_->minimumSizeHint())
                              .expandedTo(content_->minimumSize())
                              .boundedTo(content_->maximumSize());
    scroller_->setFixedSize(natural.width(), std::max(1, std::min(natural.height(), room)));
}

void Popover::set_forced_open(std::optional<bool> open) {
    forced_ = open;
    if (!open) return;
    if (*open && !isVisible()) show_under_trigger();
    if (!*open && isVisible()) {
        hiding_on_purpose_ = true;
        hide();
        hiding_on_purpose_ = false;
    }
}

void Popover::request_open() {
    if (forced_) {
        if (on_open_change_) on_open_change_(true);
        return;
    }
    if (on_open_change_) on_open_change_(true);
    show_under_trigger();
}

namespace {

PlacementRect placement_rect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The row of buttons at the foot of the sheet the trigger stands in (its Done, Cancel, Apply),
// on the screen; empty outside a sheet. A card opened from the sheet leaves them free, so the
// sheet can always be finished.
QRect sheet_buttons(const QWidget* trigger) {
    const QWidget* card = trigger;
    while (card && !is_sheet_card(card)) card = card->parentWidget();
    if (!card) return {};
    std::vector<QRect> buttons;
    for (const QPushButton* b : card->findChildren<QPushButton*>())
        if (b->isVisible() && b != trigger && !b->isAncestorOf(trigger))
            buttons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
    if (buttons.empty()) return {};
    const auto lowest = std::max_element(buttons.begin(), buttons.end(),
                                         [](auto& a, auto& b) { return a.bottom() < b.bottom(); });
    QRect row = *lowest;
    for (const QRect& b : buttons)
        if (b.bottom() >= lowest->top() && b.top() <= lowest->bottom()) row |= b;
    return row;
}

}  // namespace

void Popover::show_under_trigger() {
    // The native window is made once, always with an alpha channel: a window made again for a
    // compositor that started later stayed invisible, as the toolkit kept painting into an image
    // of the old window's depth. Without a compositor the alpha channel does no harm: the window
    // is cut to the card and every pixel inside is painted opaque.
    if (!testAttribute(Qt::WA_WState_Created)) {
        setAttribute(Qt::WA_TranslucentBackground, true);
        create();
    }
    // A compositor that started or stopped since the last show: the card is drawn the other way.
    if (!isVisible()) {
        translucent_ = window_compositing();
        setAttribute(Qt::WA_TranslucentBackground, translucent_);
    }
    if (!trigger_) {
        fit_content(QWIDGETSIZE_MAX);
        adjustSize();
    } else {
        // The card without its shadow is what must stay whole inside the window.
        const QRect trigger(trigger_->mapToGlobal(QPoint(0, 0)), trigger_->size());
        // A sheet is a window over the main one: the main window bounds the card.
        QWidget* window = trigger_->window();
        while (window->parentWidget() && window->parentWidget()->window() != this)
            window = window->parentWidget()->window();
        const QRect window_area = window && window != this
                                      ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                                      : QRect();
        QScreen* s = trigger_->screen();
        const QRect screen = s ? s->availableGeometry() : window_area;
        // The height the user sees of the window (its part on the screen) bounds the card: a
        // taller card is cut to it, less a margin at top and bottom, and its content scrolls.
        const QRect seen = window_area.isValid() && screen.isValid()
                               ? window_area.intersected(screen)
                               : (window_area.isValid() ? window_area : screen);
        const int bound = seen.isValid() ? seen.height() : QWIDGETSIZE_MAX / 2;
        const int room = bound - 2 * window_margin - 2 * padding;
        fit_content(room);
        adjustSize();
        // The card floats over the window: it keeps a margin from each of the window's edges,
        // a cut one from the edges of the part the user sees.
        const bool cut = content_ && scroller_->height() >= room;
        const QRect bounds =
            (cut ? seen : window_area)
                .adjusted(window_margin, window_margin, -window_margin, -window_margin);
        const PopoverPlacement at =
            place_popover(placement_rect(trigger), width() - 2 * shadow_room,
                          height() - 2 * shadow_room, placement_rect(bounds),
                          placement_rect(screen), 4, placement_rect(sheet_buttons(trigger_)));
        move(at.x - shadow_room, at.y - shadow_room);
    }
    shape_window();
    take_backdrop();
    show();
    if (content_) content_->setFocus(Qt::PopupFocusReason);
    // Scripts that drive the real window check from this line that the card stands whole in
    // it (screen coordinates of the card, its shadow left out).
    const QRect card(mapToGlobal(card_rect().topLeft()), card_rect().size());
    common::log_debug("ui::components",
                      "popover " + objectName().toStdString() + " " + std::to_string(card.x()) +
                          " " + std::to_string(card.y()) + " " + std::to_string(card.width()) +
                          " " + std::to_string(card.height()));
}

QRect Popover::card_rect() const {
    return rect().adjusted(shadow_room, shadow_room, -shadow_room, -shadow_room);
}

void Popover::shape_window() {
    // An opaque window is cut to the card: the shadow's room would show as a dark frame. The
    // pixels its curve passes through stay, painted with what lies under them.
    if (translucent_)
        clearMask();
    else
        setMask(rounded_region_covering(card_rect(), radius));
}

void Popover::take_backdrop() {
    if (translucent_) {
        backdrop_.clear();
        return;
    }
    // The window's own place: a hidden one's mapToGlobal is not yet where it will show.
    const QRect card(geometry().topLeft() + card_rect().topLeft(), card_rect().size());
    backdrop_.take(trigger_ ? trigger_.data() : parentWidget(), card, radius, isVisible());
}

void Popover::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    shape_window();
    // Content that grew or shrank while open moves the lower corners.
    if (isVisible()) take_backdrop();
}

void Popover::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(card_rect());
    if (!translucent_) {
        // No compositor blends a shadow or the curve: the card alone, its corners drawn over
        // what lies under them.
        p.fillRect(rect(), to_qcolor(pal[pal::raised_surface]));
        backdrop_.paint(p, card_rect().topLeft());
        paint_opaque_card(p, card_rect(), radius, to_qcolor(pal[pal::strong_border]),
                          to_qcolor(pal[pal::raised_surface]));
        return;
    }
    // The floating shadow: soft layers growing outwards, a little lower than the card.
    const QColor shadow = to_qcolor(pal[pal::shadow]);
    for (int i = shadow_room; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(float(shadow.alphaF() * 0.12 * (1.0 - double(i) / (shadow_room + 1))));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
    }
    p.setPen(QPen(to_qcolor(pal[pal::divider]), 1));
    p.setBrush(to_qcolor(pal[pal::raised_surface]));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void Popover::mousePressEvent(QMouseEvent* e) {
    // The shadow's room is outside the card: where it is cut away nothing shows there, and a
    // press there is a press outside, which closes the card.
    if (!card_rect().contains(e->position().toPoint())) {
        e->accept();
        close();
        return;
    }
    QWidget::mousePressEvent(e);
}

void Popover::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Popover::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (hiding_on_purpose_) return;
    // Dismissed by the user (a click outside or Escape): the owner hears it and decides.
    if (on_open_change_) on_open_change_(false);
}

}  // namespace ui::components
