#include "ui/components/sheet_frame.h"

#include <QEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "ui/components/band_fill.h"
#include "ui/components/compositing.h"
#include "ui/components/theme.h"
#include "ui/core/popover_placement.h"

namespace ui::components {

void paint_sheet_card(QPainter& p, const QRectF& card, bool shadow) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const UiPalette& pal = current_ui_palette();
    p.setPen(Qt::NoPen);
    if (shadow) {
        // Soft layers, deeper below the card than above it.
        for (int i = 6; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, pal.dark ? 26 : 10));
            draw_rounded_rect_on_this_thread(p, card.adjusted(-i * 2, -i + 8, i * 2, i * 3 + 8),
                                             sheet_radius + i, sheet_radius + i);
        }
        p.setPen(QPen(pal.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
    } else {
        p.setPen(QPen(to_qcolor(pal[pal::strong_border]), 1));
    }
    p.setBrush(to_qcolor(pal[pal::raised_surface]));
    draw_rounded_rect_on_this_thread(p, card.adjusted(0.5, 0.5, -0.5, -0.5), sheet_radius - 0.5,
                                     sheet_radius - 0.5);
    p.restore();
}

SheetCard::SheetCard(QWidget* parent, const QString& id) : QWidget(parent) {
    setObjectName(id);
    setProperty(frame_property, true);
    setAttribute(Qt::WA_StyledBackground, false);
}

void SheetCard::set_painted_below(bool on) {
    painted_below_ = on;
    update();
}

void SheetCard::paintEvent(QPaintEvent*) {
    if (painted_below_) return;
    QPainter p(this);
    paint_sheet_card(p, QRectF(rect()), false);
}

void mark_sheet_card(QWidget* w) {
    w->setProperty(SheetCard::frame_property, true);
}

bool is_sheet_card(const QWidget* w) {
    return w && w->property(SheetCard::frame_property).toBool();
}

SheetScrim::SheetScrim(QWidget* window, std::function<QRect()> keep_clear)
    : QWidget(window), keep_clear_(std::move(keep_clear)) {
    setObjectName(QStringLiteral("sheet-scrim"));
    setAttribute(Qt::WA_NoSystemBackground);
    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    raise();
}

void SheetScrim::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRegion dim(rect());
    if (keep_clear_) dim -= keep_clear_();
    // Over the canvas, the scrim is painted again in every frame of a sheet's preview.
    fill_on_this_thread(p, dim, to_qcolor(current_ui_palette()[pal::scrim]));
}

bool SheetScrim::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, e);
}

SheetWindow::SheetWindow(QWidget* window, std::function<QRect()> keep_clear)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), keep_clear_(std::move(keep_clear)) {
    setWindowModality(Qt::WindowModal);
    translucent_ = prepare_floating_window(this);
    auto* outer = new QVBoxLayout(this);
    // The sheet takes its size from fit_to_content alone, never from its layout's own resize.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    const int room = shadow_room();
    outer->setContentsMargins(room, room, room, room);
    outer->setSpacing(0);
    frame_ = new SheetCard(this);
    frame_->set_painted_below(translucent_);
    outer->addWidget(frame_);
}

SheetWindow::~SheetWindow() {
    delete scrim_.data();
}

namespace {
std::int64_t hidden_area(const QRect& sheet, const QRect& keep) {
    const QRect both = sheet.intersected(keep);
    return both.isEmpty() ? 0 : std::int64_t(both.width()) * both.height();
}
}  // namespace

QPoint sheet_position(const QRect& frame, const QSize& size, const QRect& keep_visible) {
    const QPoint centred(frame.x() + (frame.width() - size.width()) / 2,
                         frame.y() + (frame.height() - size.height()) / 2);
    const QRect keep = keep_visible.intersected(frame);
    if (keep.isEmpty()) return centred;
    const std::int64_t area = std::int64_t(keep.width()) * keep.height();
    if (2 * hidden_area(QRect(centred, size), keep) <= area) return centred;
    constexpr int gap = 12;
    // Kept inside the frame, `sheet_edge_margin` from its edges where there is room for that,
    // else centred in it; a frame smaller than the sheet keeps its top-left corner.
    auto axis = [](int v, int start, int length, int extent) {
        const int room = length - extent;
        if (room < 0) return start;
        if (room < 2 * sheet_edge_margin) return start + room / 2;
        return std::clamp(v, start + sheet_edge_margin, start + room - sheet_edge_margin);
    };
    auto inside = [&](int x, int y) {
        return QPoint(axis(x, frame.left(), frame.width(), size.width()),
                      axis(y, frame.top(), frame.height(), size.height()));
    };
    const QPoint candidates[] = {
        inside(centred.x(), keep.top() - gap - size.height()),
        inside(centred.x(), keep.bottom() + 1 + gap),
        inside(keep.left() - gap - size.width(), centred.y()),
        inside(keep.right() + 1 + gap, centred.y()),
    };
    QPoint best = centred;
    std::int64_t least = hidden_area(QRect(centred, size), keep);
    for (const QPoint& at : candidates)
        if (const std::int64_t h = hidden_area(QRect(at, size), keep); h < least)
            best = at, least = h;
    return best;
}

void SheetWindow::centre() {
    QWidget* w = parentWidget();
    if (!w) return;
    const QRect keep = keep_visible_ ? keep_visible_() : QRect();
    place(QRect(sheet_position(w->geometry(), size(), keep), size()));
}

void SheetWindow::place(const QRect& r) {
    placed_ = r.topLeft();
    has_place_ = true;
    QWindow* native = windowHandle();
    if (native && isVisible())
        native->setGeometry(r);
    else
        setGeometry(r);
}

void SheetWindow::fit_to_content() {
    if (QLayout* l = layout()) l->activate();
    QSize s = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    if (QLayout* l = layout(); l && l->hasHeightForWidth())
        s.setHeight(l->totalHeightForWidth(s.width()));
    // As tall as the content, up to the window (or the screen, without one) less a margin above
    // and below; the card's shadow may stand in that margin. Never squeezed below what the
    // controls need: a slider cut in half cannot be read.
    std::optional<int> room;
    if (const QScreen* screen = this->screen()) room = screen->availableGeometry().height();
    if (const QWidget* w = parentWidget()) room = room ? std::min(*room, w->height()) : w->height();
    if (room) {
        int cap = *room - 2 * sheet_edge_margin + 2 * shadow_room();
        if (const QLayout* l = layout()) cap = std::max(cap, l->minimumSize().height());
        s.setHeight(std::min(s.height(), cap));
    }
    s = s.expandedTo(minimumSize()).boundedTo(maximumSize());
    if (!isVisible() || !has_place_ || !parentWidget()) {
        resize(s);
        return;
    }
    put_back_ = 0;
    // The card keeps its margin from the window's edges; the shadow's room around it may stand
    // in that margin or outside the window.
    const int m = sheet_edge_margin - shadow_room();
    const QRect w = parentWidget()->geometry().adjusted(m, m, -m, -m);
    const PlacementRect at =
        place_resized_sheet({placed_.x(), placed_.y(), width(), height()}, s.width(), s.height(),
                            {w.x(), w.y(), w.width(), w.height()});
    place(QRect(at.x, at.y, at.width, at.height));
}

bool SheetWindow::event(QEvent* e) {
    const bool done = QDialog::event(e);
    // The content asked for another size (a row shown or hidden): the sheet follows it here,
    // in place, rather than by the layout's own resize of the window.
    if (e->type() == QEvent::LayoutRequest && isVisible()) fit_to_content();
    return done;
}

void SheetWindow::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // Put elsewhere while shown (beside the picture once its content is laid out): other
    // pixels lie under the corners now.
    if (isVisible()) take_backdrop(true);
    if (!isVisible() || !has_place_ || pos() == placed_) {
        put_back_ = 0;
        return;
    }
    // Moved by something other than this sheet: put it back over its window, once the window
    // system has finished reporting.
    if (put_back_ >= 3) return;
    ++put_back_;
    QPointer<SheetWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->pos() != self->placed_)
            self->place(QRect(self->placed_, self->size()));
    });
}

void SheetWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centre();
    if (QWidget* w = parentWidget(); w && !scrim_) scrim_ = new SheetScrim(w, keep_clear_);
    if (scrim_) scrim_->show();
    // Sent before the window maps: the screen still holds what lies under the card.
    take_backdrop(false);
}

void SheetWindow::take_backdrop(bool shown) {
    if (translucent_) {
        backdrop_.clear();
        return;
    }
    // The window's own place: a hidden one's mapToGlobal is not yet where it will show.
    backdrop_.take(parentWidget(), QRect(geometry().topLeft(), size()), sheet_radius, shown);
}

void SheetWindow::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (scrim_) scrim_->hide();
}

void SheetWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (translucent_) {
        clearMask();
        return;
    }
    // The pixels the curve passes through stay, painted with what lies under them.
    setMask(rounded_region_covering(rect(), sheet_radius));
    // Grown in place: the lower corners stand elsewhere now.
    if (isVisible()) take_backdrop(true);
}

void SheetWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!translucent_) {
        // Under the card's corners, which it paints itself: the window below as the user sees
        // it. A corner read from the screen before the scrim was drawn gets the scrim's dimming
        // here; one read from the window's widgets already holds it.
        backdrop_.paint(p, QPoint(0, 0));
        QWidget* w = parentWidget();
        const QRegion read = backdrop_.from_screen(QPoint(0, 0));
        if (read.isEmpty() || !w || !scrim_ || !scrim_->isVisible()) return;
        const QPoint at = w->mapToGlobal(QPoint(0, 0)) - geometry().topLeft();
        QRegion dim(QRect(at, w->size()));
        if (keep_clear_) dim -= keep_clear_().translated(at);
        p.setClipRegion(dim & read);
        p.fillRect(rect(), to_qcolor(current_ui_palette()[pal::scrim]));
        return;
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint_sheet_card(p, QRectF(frame_->geometry()), true);
}

}  // namespace ui::components
