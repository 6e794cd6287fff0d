/*
 * Measures, paints and runs a push button. Setters store a value, then either call refresh(),
 * which reads the label again and renews the tooltip, or ask for a layout or a repaint themselves.
 * The size hints and paintEvent() count an icon as 16 pixels and its gap to the label as 6, so
 * these numbers must change together. Mouse and keys both end in clicked(), which runs the stored
 * handler.
 */
#include "ui/components/button.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/components/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::components {
namespace {

struct Metrics {
    int height;
    int padding;
    TypeStyle style;
};

// Small takes the default branch, as would a value outside the enum. The height is that of the
// painted box; the size hints add ring_room around it.
Metrics metrics(ButtonSize s) {
    switch (s) {
        case ButtonSize::Medium:
            return {32, 12, type_styles::body_medium};
        case ButtonSize::Large:
            return {40, 16, type_styles::body_medium};
        default:
            return {28, 10, type_styles::small};
    }
}

// The constructor sets this as the widget's font, and both sizeHint() and paintEvent() measure
// with font(), so the reserved width and the drawn text agree.
QFont label_font(ButtonSize s) {
    TypeStyle st = metrics(s).style;
    st.weight = 500;
    return ui_font(st);
}

// Source-over of `top` on `bottom`, keeping the lower alpha.
QColor blend(const QColor& bottom, const QColor& top) {
    // White at alpha 0.1 over black gives 0 * 0.9 + 1 * 0.1 = 0.1 in each channel.
    const double a = top.alphaF();
    if (a >= 1) return top;
    if (a <= 0) return bottom;
    QColor c = QColor::fromRgbF(float(bottom.redF() * (1 - a) + top.redF() * a),
                                float(bottom.greenF() * (1 - a) + top.greenF() * a),
                                float(bottom.blueF() * (1 - a) + top.blueF() * a));
    c.setAlphaF(bottom.alphaF());
    return c;
}

QColor scaled_alpha(QColor c, double f) {
    c.setAlphaF(float(c.alphaF() * f));
    return c;
}

}  // namespace

ButtonColours button_colours(ButtonVariant v) {
    const UiPalette& pal = current_ui_palette();
    auto c = [&](int i) { return to_qcolor(pal[i]); };
    switch (v) {
        case ButtonVariant::Primary:
            return {c(pal::accent), c(pal::text_on_accent), c(pal::accent_hover),
                    c(pal::accent_pressed)};
        case ButtonVariant::Secondary:
            // paintEvent() paints the hover or pressed colour in place of the background, not over
            // it, so the overlay is mixed into the surface here.
            return {c(pal::raised_surface), c(pal::primary_text),
                    blend(c(pal::raised_surface), c(pal::hover_overlay)),
                    blend(c(pal::raised_surface), c(pal::pressed_overlay))};
        case ButtonVariant::Ghost:
            // With no surface of its own, the bare overlay is the whole fill.
            return {QColor(0, 0, 0, 0), c(pal::primary_text), c(pal::hover_overlay),
                    c(pal::pressed_overlay)};
        case ButtonVariant::Danger:
            return {c(pal::danger), c(pal::white), scaled_alpha(c(pal::danger), 0.9),
                    scaled_alpha(c(pal::danger), 0.8)};
    }
    return {};
}

Button::Button(const QString& id, ButtonVariant variant, ButtonSize size, QWidget* parent)
    : QAbstractButton(parent), variant_(variant), size_(size) {
    setObjectName(id);
    // Tab reaches it; a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(label_font(size));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    track_input_kind();
    // The handler is looked up at the click, so it may be set or replaced later; an empty one is
    // skipped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (on_click_) on_click_();
    });
}

void Button::set_label(std::function<QString()> label) {
    label_ = std::move(label);
    refresh();
}

void Button::set_icon_path(const QString& svg_path) {
    icon_ = svg_path;
    updateGeometry();
    update();
}

void Button::set_icon_trailing(bool on) {
    // The icon takes the same width on either side, so a repaint is enough.
    icon_trailing_ = on;
    update();
}

void Button::set_shortcut(std::optional<std::string> keystroke) {
    shortcut_ = std::move(keystroke);
    refresh();
}

void Button::set_tip(std::optional<std::function<Tip()>> tip) {
    tip_ = std::move(tip);
    refresh();
}

void Button::set_full_width(bool on) {
    full_width_ = on;
    setSizePolicy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void Button::set_variant(ButtonVariant v) {
    variant_ = v;
    update();
}

std::optional<Tip> Button::effective_tip() const {
    std::optional<Tip> t;
    // The optional can be set and still hold an empty function, and calling that would throw.
    if (tip_ && *tip_) t = (*tip_)();
    if (shortcut_) {
        // A shortcut alone makes a tip with the label as its text; a tip that brings its own
        // shortcut keeps it.
        if (!t)
            t = Tip{text().toStdString(), std::nullopt, shortcut_, std::nullopt};
        else if (!t->shortcut)
            t->shortcut = shortcut_;
    }
    return t;
}

void Button::refresh() {
    if (label_) setText(label_());
    setAccessibleName(text());
    if (tip_ || shortcut_) {
        // The callback builds the tip from the members as they are when it runs. value_or covers
        // an empty tip function with no shortcut, where effective_tip() has nothing to give.
        ui::components::set_tip(this, [this] { return effective_tip().value_or(Tip{}); });
    } else {
        setToolTip({});
    }
    updateGeometry();
    update();
}

QSize Button::sizeHint() const {
    const Metrics m = metrics(size_);
    // A medium button with a 50 pixel label and an icon needs 2 * 12 + 50 + 22 = 96, then 8 of
    // ring room: 104 wide and 32 + 8 = 40 high.
    qreal w = 2 * m.padding + std::ceil(QFontMetricsF(font()).horizontalAdvance(text()));
    if (!icon_.isEmpty()) w += text().isEmpty() ? 16 : 16 + 6;
    return QSize(int(std::ceil(w)) + 2 * ring_room, m.height + 2 * ring_room);
}

QSize Button::minimumSizeHint() const {
    // A full-width button may be squeezed below its label, which paintEvent() then elides.
    if (full_width_) return QSize(2 * ring_room, metrics(size_).height + 2 * ring_room);
    return sizeHint();
}

void Button::paintEvent(QPaintEvent*) {
    const Metrics m = metrics(size_);
    const ButtonColours c = button_colours(variant_);
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity stays on the painter, so it fades the shadow, fill, icon and text below alike.
    if (!isEnabled()) p.setOpacity(0.4);
    const QRectF box = QRectF(rect()).adjusted(ring_room, ring_room, -ring_room, -ring_room);
    // The focus ring takes the place of the secondary button's shadow; the two are not drawn
    // together.
    if (focus_visible(this)) {
        paint_focus_ring(p, box, 6);
    } else if (variant_ == ButtonVariant::Secondary) {
        if (pal.dark) {
            paint_spread(p, box, 6, 1, QColor::fromRgbF(1, 1, 1, 0.06f));
        } else {
            paint_spread(p, box.translated(0, 1), 6, 1, QColor::fromRgbF(0, 0, 0, 0.03f));
            paint_spread(p, box, 6, 1, QColor::fromRgbF(0, 0, 0, 0.05f));
        }
    }
    QColor bg = c.background;
    if (isEnabled()) {
        if (isDown())
            bg = c.pressed;
        else if (underMouse())
            bg = c.hover;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(box, 6, 6);

    const QFontMetricsF fm(font());
    const qreal inner = box.width() - 2 * m.padding;
    qreal icon_w = icon_.isEmpty() ? 0 : (text().isEmpty() ? 16 : 22);
    QString label = text();
    qreal text_w = fm.horizontalAdvance(label);
    // Happens when the layout gives less than sizeHint() asked for. The width is measured again
    // because the shortened label still has to be centred.
    if (text_w > inner - icon_w) {
        label = fm.elidedText(label, Qt::ElideRight, std::max<qreal>(0, inner - icon_w));
        text_w = fm.horizontalAdvance(label);
    }
    // Icon, gap and label are centred as one group: with a 96 wide box at 4, a 50 wide label and
    // an icon, x is 4 + (96 - 72) / 2 = 16 and a label after the icon starts at 38.
    qreal x = box.left() + (box.width() - (icon_w + text_w)) / 2;
    auto draw_icon = [&](qreal at) {
        const QPixmap pm = icon_pixmap(icon_, c.text, 16, devicePixelRatioF());
        if (!pm.isNull()) p.drawPixmap(QPointF(at, box.center().y() - 8), pm);
    };
    if (!icon_.isEmpty() && !icon_trailing_) {
        draw_icon(x);
        x += icon_w;
    }
    p.setPen(c.text);
    p.setFont(font());
    // The spare pixel keeps a fractional text width from clipping the last glyph.
    p.drawText(QRectF(x, box.top(), text_w + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               label);
    if (!icon_.isEmpty() && icon_trailing_) draw_icon(x + text_w + (text().isEmpty() ? 0 : 6));
}

void Button::keyPressEvent(QKeyEvent* e) {
    const bool act =
        e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    // With a modifier the key is ignored below, and so goes on to the parent widget.
    if (act && !has_modifier(e->modifiers())) {
        e->accept();
        // Auto-repeat repeats the action, as holding Enter should.
        if (isEnabled()) click();
        return;
    }
    e->ignore();
}

void Button::keyReleaseEvent(QKeyEvent* e) {
    // Space acts on the press; the base class would click a second time on the release.
    e->ignore();
}

void Button::changeEvent(QEvent* e) {
    // The label function is asked again here, which is how the text follows a change of language.
    if (e->type() == QEvent::LanguageChange) refresh();
    if (e->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(e);
}

void Button::enterEvent(QEnterEvent* e) {
    // paintEvent() picks the hover fill from underMouse(), so entering and leaving must each cause
    // a repaint.
    update();
    QAbstractButton::enterEvent(e);
}

void Button::leaveEvent(QEvent* e) {
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace ui::components
