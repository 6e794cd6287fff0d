/*
 * Each button acts on whichever top-level window holds it, and reads that window's state afresh on
 * every click and every paint, so no copy of it can go stale. The row builds the three buttons
 * once and, when shown, installs an event filter on its window. Through that filter it learns of
 * state and activation changes and repaints the buttons, which then pick their icon and dimming
 * again.
 */
#include "ui/chrome/caption_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "common/qt/qstring.h"
#include "l10n/chrome_texts.h"
#include "ui/components/assets.h"
#include "ui/components/theme.h"

namespace ui::chrome {

using common::qt::qs;

CaptionButton::CaptionButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setObjectName(kind == Kind::minimize   ? QStringLiteral("minimize")
                  : kind == Kind::maximize ? QStringLiteral("maximize")
                                           : QStringLiteral("close"));
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The window is looked up at the click, not here, because the button may still be moved into
    // another window after it is built.
    connect(this, &QAbstractButton::clicked, this, [this] {
        QWidget* w = window();
        switch (kind_) {
            case Kind::minimize:
                w->showMinimized();
                break;
            case Kind::maximize:
                w->isMaximized() ? w->showNormal() : w->showMaximized();
                break;
            case Kind::close:
                w->close();
                break;
        }
    });
}

QString CaptionButton::icon_path() const {
    switch (kind_) {
        case Kind::minimize:
            return QStringLiteral("icons/minus.svg");
        case Kind::maximize:
            return window()->isMaximized() ? QStringLiteral("icons/copy.svg")
                                           : QStringLiteral("icons/square.svg");
        // Close leaves the switch, so the return below it serves as its icon and every path
        // returns a value.
        case Kind::close:
            break;
    }
    return QStringLiteral("icons/x.svg");
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = theme_is_dark();
    QColor fg = theme_color(QStringLiteral("foreground"));
    // This scales the alpha the theme colour already has: an opaque foreground goes from 1.0 to
    // 0.45. The close button's white below replaces it, so a hovered close is not dimmed in an
    // inactive window.
    if (!window()->isActiveWindow()) fg.setAlphaF(fg.alphaF() * 0.45f);
    const bool hovered = underMouse(), pressed = isDown();
    if (kind_ == Kind::close && (hovered || pressed)) {
        p.fillRect(rect(), pressed ? QColor(0xc8, 0x3c, 0x31) : QColor(0xc4, 0x2b, 0x1c));
        fg = Qt::white;
    } else if (hovered || pressed) {
        QColor c = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        // The pressed tint is fainter than the hover one, so a press shows as the highlight easing
        // off.
        c.setAlphaF(pressed ? 0.04f : (dark ? 0.07f : 0.06f));
        p.fillRect(rect(), c);
    }
    const int s = 12;
    const QPixmap pm = icon_pixmap(icon_path(), fg, s, devicePixelRatioF());
    // Centres the icon: across 46 px it starts at (46 - 12) / 2 = 17.
    p.drawPixmap(QPoint((width() - s) / 2, (height() - s) / 2), pm);
}

CaptionButtons::CaptionButtons(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("caption-buttons"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (auto k : {CaptionButton::Kind::minimize, CaptionButton::Kind::maximize,
                   CaptionButton::Kind::close}) {
        auto* b = new CaptionButton(k, this);
        // The buttons paint an icon and hold no text, so assistive tools have only this name to
        // read out.
        b->setAccessibleName(qs(k == CaptionButton::Kind::minimize ? l10n::chrome().minimize
                                : k == CaptionButton::Kind::maximize
                                    ? l10n::chrome().maximize
                                    : l10n::chrome().close_window));
        row->addWidget(b);
    }
}

void CaptionButtons::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QWidget* w = window();
    // A row can be shown many times, and in another window than before. The filter is moved only
    // when the window differs; the pointer is null on the first show and after the old window is
    // destroyed.
    if (w == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = w;
    w->installEventFilter(this);
}

bool CaptionButtons::eventFilter(QObject* watched, QEvent* e) {
    // The maximise icon follows the window's state; every icon dims with the window.
    if (watched == watched_ &&
        (e->type() == QEvent::WindowStateChange || e->type() == QEvent::ActivationChange))
        for (QWidget* b : findChildren<QWidget*>()) b->update();
    // The base class returns false, so the window still handles the event itself.
    return QWidget::eventFilter(watched, e);
}

}  // namespace ui::chrome
