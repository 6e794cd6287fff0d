#include "ui/components/tooltip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "common/log.h"
#include "ui/components/compositing.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/popover_placement.h"
#include "ui/core/text_format.h"

namespace ui::components {

namespace {
QLabel* styled_label(const QString& text, const TypeStyle& style, const QColor& color,
                     const char* id, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(id));
    l->setFont(ui_font(style));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}
}  // namespace

Kbd::Kbd(const QString& text, std::optional<QColor> tint, QWidget* parent)
    : QLabel(text, parent), tint_(tint) {
    setObjectName(QStringLiteral("kbd"));
    TypeStyle s = type_styles::small;
    s.line_height = 18;
    s.weight = 500;
    setFont(ui_font(s));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(5, 0, 5, 0);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Kbd::sizeHint() const {
    return QSize(qCeil(fontMetrics().horizontalAdvance(text())) + 10, 18);
}

void Kbd::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QColor bg = to_qcolor(pal[pal::sunken_fill]);
    QColor fg = to_qcolor(pal[pal::secondary_text]);
    if (tint_) {
        bg = *tint_;
        bg.setAlphaF(tint_->alphaF() * 0.2);
        fg = *tint_;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect(), 4, 4);
    p.setPen(fg);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

TipView::TipView(Tip tip, QWidget* parent) : QWidget(parent), tip_(std::move(tip)) {
    setObjectName(QStringLiteral("tip"));
    const UiPalette& pal = current_ui_palette();
    width_ = qRound(tip_width(tip_, [](const std::string& t, float size, float weight) {
        return measure_text_width(QString::fromStdString(t), size, weight, 0);
    }));
    setFixedWidth(width_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(11, 9, 11, 9);
    col->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* title = styled_label(QString::fromStdString(tip_.title), type_styles::title,
                               to_qcolor(pal[pal::primary_text]), "tip-title", this);
    // A title longer than the widest card wraps like the lines under it, never cut.
    title->setWordWrap(true);
    title->setMinimumWidth(0);
    row->addWidget(title, 1);
    if (tip_.shortcut) {
        auto* k =
            new Kbd(QString::fromStdString(format_keystroke(*tip_.shortcut)), std::nullopt, this);
        k->setObjectName(QStringLiteral("tip-kbd"));
        row->addWidget(k, 0);
    }
    col->addLayout(row);
    if (tip_.description) {
        col->addSpacing(3);
        auto* d = styled_label(QString::fromStdString(*tip_.description), type_styles::small,
                               to_qcolor(pal[pal::secondary_text]), "tip-description", this);
        d->setWordWrap(true);
        col->addWidget(d);
    }
    if (auto line = tip_also_called_line(tip_)) {
        col->addSpacing(4);
        auto* a = styled_label(QString::fromStdString(*line), type_styles::small,
                               to_qcolor(pal[pal::tertiary_text]), "tip-also-called", this);
        a->setWordWrap(true);
        col->addWidget(a);
    }
    // The wrapped lines set the height: every line shows whole at the card's width.
    height_ = col->totalHeightForWidth(width_);
    setFixedHeight(height_);
}

QRect TipView::card_rect() const {
    return rect().adjusted(room_, room_, -room_, -room_);
}

void TipView::cast_shadow(bool on) {
    room_ = on ? shadow_room : 0;
    setContentsMargins(room_, room_, room_, room_);
    setFixedSize(width_ + 2 * room_, height_ + 2 * room_);
}

void TipView::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(card_rect());
    // The hairline of the card: white in the dark mode, black in the light one.
    if (!testAttribute(Qt::WA_TranslucentBackground) && isWindow()) {
        // Opaque: the window is cut to the card, and a firmer edge stands in for the blend; the
        // corners are drawn over what lies under them.
        p.fillRect(rect(), to_qcolor(pal[pal::raised_surface]));
        backdrop_.paint(p, card_rect().topLeft());
        paint_opaque_card(p, card_rect(), radius, to_qcolor(pal[pal::strong_border]),
                          to_qcolor(pal[pal::raised_surface]));
        return;
    }
    if (room_ > 0) {
        // The same soft shadow as the popovers' and menus': layers growing outwards, a little
        // lower than the card.
        const QColor shadow = to_qcolor(pal[pal::shadow]);
        p.setPen(Qt::NoPen);
        for (int i = room_; i >= 1; --i) {
            QColor c = shadow;
            c.setAlphaF(float(shadow.alphaF() * 0.14 * (1.0 - double(i) / (room_ + 1))));
            p.setBrush(c);
            p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 8 + i, 8 + i);
        }
    }
    p.setPen(QPen(pal.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15), 1));
    p.setBrush(to_qcolor(pal[pal::raised_surface]));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void TipView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isWindow() && !testAttribute(Qt::WA_TranslucentBackground))
        setMask(rounded_region_covering(card_rect(), radius));
    else
        clearMask();
}

void TipView::take_backdrop(const QWidget* below) {
    // The window's own place: a hidden one's mapToGlobal is not yet where it will show.
    backdrop_.take(below, QRect(geometry().topLeft() + card_rect().topLeft(), card_rect().size()),
                   radius);
}

namespace {
QPointer<QWidget>& tip_window() {
    static QPointer<QWidget> w;
    return w;
}

class TipFilter : public QObject {
  public:
    TipFilter(QWidget* owner, std::function<Tip()> make, std::function<bool()> active = {})
        : QObject(owner), make_(std::move(make)), active_(std::move(active)) {
        setObjectName(QString::fromLatin1(name));
    }
    static constexpr const char* name = "lumara-tip-filter";
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::ToolTip && (!active_ || active_())) {
            delete tip_window().data();
            auto* popup = new TipView(make_());
            popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
            // Made afresh for each tip, so it follows a compositor that came or went.
            popup->cast_shadow(prepare_floating_window(popup));
            popup->setAttribute(Qt::WA_DeleteOnClose);
            popup->adjustSize();
            // The card, not its shadow, stands just below the control, or above it where the
            // screen ends, and always whole inside the window and 8 px from its edges, as the
            // popovers do (a card wider than the window, inside the screen).
            const QRect control(w->mapToGlobal(QPoint(0, 0)), w->size());
            const QWidget* top = w->window();
            const QRect window =
                QRect(top->mapToGlobal(QPoint(0, 0)), top->size()).adjusted(8, 8, -8, -8);
            QScreen* screen = w->screen();
            const QRect area = screen ? screen->availableGeometry() : window;
            const PopoverPlacement at =
                place_popover({control.x(), control.y(), control.width(), control.height()},
                              popup->card_rect().width(), popup->card_rect().height(),
                              {window.x(), window.y(), window.width(), window.height()},
                              {area.x(), area.y(), area.width(), area.height()}, 6);
            popup->move(QPoint(at.x, at.y) - popup->card_rect().topLeft());
            if (!popup->testAttribute(Qt::WA_TranslucentBackground)) popup->take_backdrop(w);
            popup->show();
            tip_window() = popup;
            // Scripts that photograph the real window find the card (screen coordinates, its
            // shadow left out) from this line.
            const QRect card(popup->mapToGlobal(popup->card_rect().topLeft()),
                             popup->card_rect().size());
            common::log_debug("ui::components", "tooltip " + std::to_string(card.x()) + " " +
                                                    std::to_string(card.y()) + " " +
                                                    std::to_string(card.width()) + " " +
                                                    std::to_string(card.height()));
            return true;
        }
        if (e->type() == QEvent::Leave || e->type() == QEvent::Hide ||
            e->type() == QEvent::MouseButtonPress)
            if (tip_window()) tip_window()->close();
        return false;
    }

  private:
    std::function<Tip()> make_;
    std::function<bool()> active_;
};
}  // namespace

void set_tip(QWidget* w, std::function<Tip()> tip) {
    // Found by name: the filter has no meta-object of its own for a typed search.
    for (QObject* old : w->findChildren<QObject*>(QString::fromLatin1(TipFilter::name),
                                                  Qt::FindDirectChildrenOnly))
        delete old;
    w->installEventFilter(new TipFilter(w, std::move(tip)));
}

void set_tip(QWidget* w, std::function<Tip()> tip, std::function<bool()> active) {
    clear_tip(w);
    w->installEventFilter(new TipFilter(w, std::move(tip), std::move(active)));
}

void clear_tip(QWidget* w) {
    for (QObject* old : w->findChildren<QObject*>(QString::fromLatin1(TipFilter::name),
                                                  Qt::FindDirectChildrenOnly))
        delete old;
}

bool has_tip(const QWidget* w) {
    return !w->findChildren<QObject*>(QString::fromLatin1(TipFilter::name),
                                      Qt::FindDirectChildrenOnly)
                .isEmpty();
}

QWidget* shown_tip() {
    return tip_window().data();
}

}  // namespace ui::components
