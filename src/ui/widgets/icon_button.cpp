/*
 * Implements a fixed 28 px icon button that runs its own handler or dispatches a command, and
 * keeps its tooltip in step with its state. The setters for text, tip and action store their value
 * and call refresh(), which renews the accessible name and installs or clears the tooltip, with
 * content from current_tip(). suppressed_ links the mouse handlers to this: a press sets it and
 * hides the tooltip, and leaving the button clears it.
 */
#include "ui/widgets/icon_button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"
#include "ui/components/assets.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace ui::widgets {
namespace {
QColor alpha_times(QColor c, double f) {
    // Scales the colour's own alpha instead of replacing it: 0.5 times 0.12 gives 0.06.
    c.setAlphaF(float(c.alphaF() * f));
    return c;
}

// The first key bound to `c`, in binding notation.
std::optional<std::string> key_of(const shell::keymap::Command& c) {
    for (const auto& b : shell::qt::CommandDispatcher::instance().keymap().bindings())
        if (b.command == c) return shell::keymap::keystroke_text(b.keystroke);
    return std::nullopt;
}
}  // namespace

IconButton::IconButton(const QString& id, const QString& icon_path, QWidget* parent)
    : QAbstractButton(parent), icon_(icon_path) {
    setObjectName(id);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(28, 28);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A handler takes the place of the command: with both set, the action is not dispatched
        // but still supplies the key for a plain text tooltip.
        if (on_click_) {
            on_click_();
        } else if (action_) {
            shell::qt::CommandDispatcher::instance().dispatch(*action_);
        }
    });
}

void IconButton::set_icon_path(const QString& svg_path) {
    icon_ = svg_path;
    update();
}

void IconButton::set_tooltip_text(std::optional<std::function<QString()>> text) {
    text_ = std::move(text);
    refresh();
}

void IconButton::set_tip(std::optional<std::function<Tip()>> tip) {
    tip_ = std::move(tip);
    refresh();
}

void IconButton::set_action(std::optional<shell::keymap::Command> action) {
    action_ = std::move(action);
    refresh();
}

void IconButton::set_selected(bool on) {
    selected_ = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QString());
    update();
}

std::optional<Tip> IconButton::current_tip() const {
    // The plain text wins over a rich tip, as the text carries the action's key.
    if (text_ && *text_) {
        Tip t{(*text_)().toStdString(), {}, {}, {}};
        if (action_) t.shortcut = key_of(*action_);
        return t;
    }
    if (tip_ && *tip_) return (*tip_)();
    return std::nullopt;
}

void IconButton::refresh() {
    // Without a tip the name set earlier stays.
    if (auto t = current_tip()) setAccessibleName(QString::fromStdString(t->title));
    if (!suppressed_ && ((text_ && *text_) || (tip_ && *tip_))) {
        // The closure asks current_tip() each time it is called, so the key and language are those
        // of that moment; the empty Tip covers a source that yields nothing by then.
        ui::components::set_tip(this, [this] { return current_tip().value_or(Tip{}); });
    } else {
        ui::components::clear_tip(this);
    }
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    const QColor fg = theme_color(QStringLiteral("foreground"));
    const QColor muted = theme_color(QStringLiteral("muted.foreground"));
    QColor icon = muted;
    if (!isEnabled())
        icon = alpha_times(muted, 0.45);
    else if (selected_)
        icon = fg;
    QColor bg(0, 0, 0, 0);
    if (selected_) bg = alpha_times(fg, 0.12);
    // A disabled button shows neither press nor hover, only the tint of being selected.
    if (isEnabled()) {
        if (isDown())
            bg = alpha_times(fg, 0.12);
        else if (underMouse())
            bg = alpha_times(fg, 0.07);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const QPixmap pm = icon_pixmap(icon_, icon, 16, devicePixelRatioF());
    // Centres the 16 px icon: (28 - 16) / 2 = 6.
    if (!pm.isNull()) p.drawPixmap(QPointF(6, 6), pm);
}

void IconButton::mousePressEvent(QMouseEvent* e) {
    // Stays hidden until the pointer leaves, so the tooltip does not return over whatever the
    // click brought up; testing the flag saves a repeated refresh.
    if (e->button() == Qt::LeftButton && !suppressed_) {
        suppressed_ = true;
        refresh();
    }
    QAbstractButton::mousePressEvent(e);
}

void IconButton::enterEvent(QEnterEvent* e) {
    update();
    QAbstractButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent* e) {
    if (suppressed_) {
        suppressed_ = false;
        refresh();
    }
    update();
    QAbstractButton::leaveEvent(e);
}

bool IconButton::event(QEvent* e) {
    // A disabled widget gets no mouse events, yet its press must still hide the tooltip.
    if (!isEnabled() && e->type() == QEvent::MouseButtonPress) {
        suppressed_ = true;
        refresh();
    }
    return QAbstractButton::event(e);
}

void IconButton::changeEvent(QEvent* e) {
    // The accessible name is a stored copy of the title, so it has to be set again in the new
    // language.
    if (e->type() == QEvent::LanguageChange) refresh();
    if (e->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(e);
}

}  // namespace ui::widgets
