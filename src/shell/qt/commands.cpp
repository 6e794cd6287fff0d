#include "shell/qt/commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace shell::qt {

namespace {
const char* const context_property = "lumaraKeyContext";
const char* const home_property = "lumaraFocusHome";

bool is_text_input(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    return false;
}

std::optional<std::string> key_name(int key, const QString& text) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, char('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return "f" + std::to_string(key - Qt::Key_F1 + 1);
    switch (key) {
        case Qt::Key_Backspace:
            return "backspace";
        case Qt::Key_Delete:
            return "delete";
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return "tab";
        case Qt::Key_Escape:
            return "escape";
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return "enter";
        case Qt::Key_Space:
            return "space";
        case Qt::Key_Up:
            return "up";
        case Qt::Key_Down:
            return "down";
        case Qt::Key_Left:
            return "left";
        case Qt::Key_Right:
            return "right";
        case Qt::Key_Home:
            return "home";
        case Qt::Key_End:
            return "end";
        case Qt::Key_PageUp:
            return "pageup";
        case Qt::Key_PageDown:
            return "pagedown";
        case Qt::Key_Comma:
            return ",";
        case Qt::Key_Period:
            return ".";
        case Qt::Key_Minus:
            return "-";
        case Qt::Key_Equal:
            return "=";
        case Qt::Key_Plus:
            return "+";
        case Qt::Key_BracketLeft:
            return "[";
        case Qt::Key_BracketRight:
            return "]";
        case Qt::Key_Semicolon:
            return ";";
        case Qt::Key_Apostrophe:
            return "'";
        case Qt::Key_Slash:
            return "/";
        case Qt::Key_Backslash:
            return "\\";
        // Shifted punctuation of a US layout names its key, the shift stays a modifier.
        case Qt::Key_BraceLeft:
            return "[";
        case Qt::Key_BraceRight:
            return "]";
        case Qt::Key_Colon:
            return ";";
        case Qt::Key_QuoteDbl:
            return "'";
        case Qt::Key_Question:
            return "/";
        case Qt::Key_Less:
            return ",";
        case Qt::Key_Greater:
            return ".";
        case Qt::Key_Underscore:
            return "-";
        default:
            break;
    }
    if (text.size() == 1 && text[0].isPrint()) return text.toLower().toStdString();
    return std::nullopt;
}
}  // namespace

std::optional<keymap::Keystroke> keystroke_from_event(const QKeyEvent& e) {
    auto name = key_name(e.key(), e.text());
    if (!name) return std::nullopt;
    keymap::Keystroke k;
    const auto m = e.modifiers();
    k.ctrl = m & Qt::ControlModifier;
    k.alt = m & Qt::AltModifier;
    k.shift = m & Qt::ShiftModifier;
    k.super = m & Qt::MetaModifier;
    // "+" is a key of its own in the bindings ("ctrl-+"), though a US layout needs shift for it.
    if (*name == "+") k.shift = false;
    k.key = std::move(*name);
    return k;
}

void set_key_context(QWidget* w, const char* context) {
    w->setProperty(context_property, QString::fromLatin1(context));
}

std::vector<std::string> key_contexts_of(QWidget* focus) {
    std::vector<std::string> out;
    const bool text = focus && is_text_input(focus);
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        const QVariant v = w->property(context_property);
        if (v.isValid()) {
            std::string c = v.toString().toStdString();
            if (!(text && c == keymap::CorvelCanvas)) out.push_back(std::move(c));
        }
        if (w->isWindow()) break;
    }
    return out;
}

void set_focus_home(QWidget* w) {
    w->setProperty(home_property, true);
}

QWidget* focus_home(const QWidget* w) {
    QWidget* window = w ? w->window() : nullptr;
    if (!window) return nullptr;
    for (QWidget* c : window->findChildren<QWidget*>())
        if (c->property(home_property).toBool() && c->window() == window && c->isVisible() &&
            c->isEnabled())
            return c;
    return nullptr;
}

bool focus_home_now(const QWidget* w) {
    QWidget* home = focus_home(w);
    if (!home) return false;
    home->setFocus(Qt::OtherFocusReason);
    return true;
}

void FocusReturn::take(QWidget* window) {
    window_ = window ? window->window() : nullptr;
    before_ = QApplication::focusWidget();
    // A window that is not active keeps the widget it will give the keys to.
    if (!before_ && window_) before_ = window_->focusWidget();
}

void FocusReturn::give_back() {
    QPointer<QWidget> before = before_, window = window_;
    before_ = nullptr;
    if (!window) return;
    // A question or dialog that opened in the card's place keeps the keys; a modal window the
    // keys go back to is no such one.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal->isVisible() && modal != window)
        return;
    QWidget* target =
        before && before->isVisible() && before->isEnabled() && before->window() == window
            ? before.data()
            : focus_home(window);
    // The widget that held the keys is gone (a body built again meanwhile): the one the window
    // gives them to now.
    if (!target && window->isVisible()) target = window->focusWidget();
    if (!target) return;
    // Without a window manager nobody else makes the window active again.
    window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

CommandDispatcher& CommandDispatcher::instance() {
    static CommandDispatcher* d = new CommandDispatcher();  // process lifetime
    return *d;
}

void CommandDispatcher::on_application(std::string_view command, CommandHandler h) {
    if (!h) {
        if (auto it = app_handlers_.find(command); it != app_handlers_.end())
            app_handlers_.erase(it);
        return;
    }
    app_handlers_[std::string(command)] = std::move(h);
}

void CommandDispatcher::on_widget(QWidget* w, std::string_view command, CommandHandler h) {
    widget_handlers_.push_back({w, std::string(command), std::move(h)});
}

bool CommandDispatcher::dispatch(const Command& c, QWidget* focus) {
    if (!focus) focus = QApplication::focusWidget();
    if (!focus) focus = QApplication::activeWindow();
    std::erase_if(widget_handlers_, [](const WidgetHandler& h) { return h.widget.isNull(); });
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        for (const auto& h : widget_handlers_)
            if (h.widget == w && h.command == c.name) {
                auto handler = h.handler;  // the handler may register more handlers
                handler(c);
                return true;
            }
        if (w->isWindow()) break;
    }
    auto it = app_handlers_.find(c.name);
    if (it == app_handlers_.end()) return false;
    auto handler = it->second;
    handler(c);
    return true;
}

void CommandDispatcher::install() {
    if (installed_ || !qApp) return;
    qApp->installEventFilter(this);
    installed_ = true;
}

// A key press that the focused control and every widget above it let by (a row or a button of
// a panel that keeps the focus after a click) is the focus home's: the editor's keys, undo or a
// tool letter, keep working wherever the pointer left the focus. A text field keeps every key.
bool CommandDispatcher::pass_on_to_home(QWidget* w, QWidget* focus, QEvent* e) {
    if (passing_on_ || e->type() != QEvent::KeyPress || !w->isWindow() || focus->window() != w ||
        is_text_input(focus))
        return false;
    QWidget* home = focus_home(w);
    if (!home || home == focus || home->isAncestorOf(focus)) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const auto k = keystroke_from_event(*ke);
    if (!k) return false;
    if (auto c = keymap_.resolve(*k, key_contexts_of(home))) {
        dispatch(*c, home);
        return true;
    }
    // The home's own keys: it takes the focus with the key, so the key's release and the keys
    // after it go there too.
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(),
                   ke->count());
    passing_on_ = true;
    QCoreApplication::sendEvent(home, &copy);
    passing_on_ = false;
    if (!copy.isAccepted()) return false;
    home->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CommandDispatcher::eventFilter(QObject* watched, QEvent* e) {
    // ShortcutOverride comes first for every key press; taking it here keeps a text field from
    // acting on a key that is bound in one of its contexts.
    const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (e->type() != QEvent::ShortcutOverride && !key) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A key typed right after the one that closed a popover still reaches the popover: an X
    // server gives the keys to the window holding the keyboard until the program lets it go,
    // which a busy program does late. The user typed it at the window behind, so it goes where
    // the focus is now, and Escape then ctrl-/ opens the shortcuts as it does when typed slowly.
    // While no window is active again yet, the keys are the focused widget's of the window the
    // popover opened from. Its release goes the same way, so a held Space lets the hand go.
    if (QWidget* closed = w->window(); closed->windowType() == Qt::Popup && !closed->isVisible()) {
        if (!key) return false;
        QWidget* to = QApplication::focusWidget();
        if (!to || to->window() == closed) {
            QWidget* opener = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
            to = opener && opener->focusWidget() ? opener->focusWidget() : opener;
        }
        if (!to || to->window() == closed || !to->window()->isVisible()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(),
                       ke->count());
        QCoreApplication::sendEvent(to, &copy);
        return true;
    }
    if (e->type() == QEvent::KeyRelease) return false;
    // Where the key belongs: the focused widget; while no window is active (an X server without
    // a window manager makes none active again when a dialog closes) the widget its window
    // gives keys to; and where nothing holds the keyboard (its holder was deleted), the
    // window's focus home, which takes the focus.
    QWidget* target = w;
    bool rerouted = false;
    if (QWidget* focus = QApplication::focusWidget(); focus) {
        if (w != focus) return pass_on_to_home(w, focus, e);
    } else if (w->isWindow() && !w->focusWidget()) {
        if (QWidget* home = focus_home(w)) {
            target = home;
            rerouted = true;
        }
    } else if (w != w->window()->focusWidget()) {
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(e);
    auto k = keystroke_from_event(*ke);
    std::optional<Command> c;
    if (k) c = keymap_.resolve(*k, key_contexts_of(target));
    if (rerouted) {
        target->setFocus(Qt::OtherFocusReason);
        if (!c) {
            // The home's own keys (the canvas's tool letters), as if it had held the focus.
            if (e->type() == QEvent::KeyPress) {
                QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(),
                               ke->isAutoRepeat(), ke->count());
                QCoreApplication::sendEvent(target, &copy);
            }
            return e->type() == QEvent::KeyPress;
        }
    }
    if (!c) return false;
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();  // promise the key press to us, not to a shortcut
        return true;
    }
    dispatch(*c, target);
    return true;
}

}  // namespace shell::qt
