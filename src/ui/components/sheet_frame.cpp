#include "ui/components/sheet_frame.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/compositing.h"
#include "ui/components/theme.h"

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
            p.drawRoundedRect(card.adjusted(-i * 2, -i + 8, i * 2, i * 3 + 8), sheet_radius + i,
                              sheet_radius + i);
        }
        p.setPen(QPen(pal.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
    } else {
        p.setPen(QPen(to_qcolor(pal[pal::strong_border]), 1));
    }
    p.setBrush(to_qcolor(pal[pal::raised_surface]));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), sheet_radius - 0.5, sheet_radius - 0.5);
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
    p.setClipRegion(dim);
    p.fillRect(rect(), to_qcolor(current_ui_palette()[pal::scrim]));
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
    // Kept inside the frame; a frame smaller than the sheet keeps its top-left corner.
    auto inside = [&](int x, int y) {
        return QPoint(std::max(frame.left(), std::min(x, frame.right() + 1 - size.width())),
                      std::max(frame.top(), std::min(y, frame.bottom() + 1 - size.height())));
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
    move(sheet_position(w->geometry(), size(), keep));
}

void SheetWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centre();
    if (QWidget* w = parentWidget(); w && !scrim_) scrim_ = new SheetScrim(w, keep_clear_);
    if (scrim_) scrim_->show();
}

void SheetWindow::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (scrim_) scrim_->hide();
}

void SheetWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (translucent_)
        clearMask();
    else
        setMask(rounded_region(rect(), sheet_radius));
}

void SheetWindow::paintEvent(QPaintEvent*) {
    if (!translucent_) return;  // the card paints itself
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint_sheet_card(p, QRectF(frame_->geometry()), true);
}

}  // namespace ui::components
