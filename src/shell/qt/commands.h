#pragma once
// Commands on Qt: key presses become keystrokes, the keymap turns them into commands in the
// key contexts of the focused widget's path, and the command goes to the first handler on that
// path (widgets marked with a handler) or else to the application's handler.
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/keymap/keymap.h"

class QKeyEvent;
class QWidget;

namespace shell::qt {

using keymap::Command;
using CommandHandler = std::function<void(const Command&)>;

// The keystroke of a key press; none for lone modifiers and keys without a name.
std::optional<keymap::Keystroke> keystroke_from_event(const QKeyEvent& e);

// Marks `w` as the element of a key context ("CorvelEditor", "CorvelCanvas").
void set_key_context(QWidget* w, const char* context);
// The contexts from `focus` out to its window. A text input keeps its own editing keys: from
// inside one, the canvas context does not apply.
std::vector<std::string> key_contexts_of(QWidget* focus);

// Marks `w` as where the keyboard belongs in its window while nothing there holds it (the
// editor's canvas): a key pressed then lands there, and so does the focus a closing card gives
// back when what had it is gone.
void set_focus_home(QWidget* w);
// The shown, enabled focus home of `w`'s window, or none.
QWidget* focus_home(const QWidget* w);
// Gives the keyboard to the focus home of `w`'s window; false when it has none to take it.
bool focus_home_now(const QWidget* w);

// What holds the keyboard when a sheet, prompt or card opens over a window, given back when it
// closes: the same widget while it is still shown in that window, else the window's focus home.
// Nothing is taken from another modal window that is already up in its place.
class FocusReturn {
  public:
    void take(QWidget* window);
    void give_back();

  private:
    QPointer<QWidget> window_, before_;
};

class CommandDispatcher : public QObject {
  public:
    static CommandDispatcher& instance();

    keymap::Keymap& keymap() { return keymap_; }
    // An empty handler takes the command's handler away.
    void on_application(std::string_view command, CommandHandler h);
    // A handler on `w` receives the command when `w` is on the focus path; it goes with `w`.
    void on_widget(QWidget* w, std::string_view command, CommandHandler h);

    // Delivers to the focus path of `focus` (or the active window), then to the application.
    // False when nobody took it.
    bool dispatch(const Command& c, QWidget* focus = nullptr);

    // Catches key presses application-wide (installs itself on qApp).
    void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    bool pass_on_to_home(QWidget* w, QWidget* focus, QEvent* e);
    keymap::Keymap keymap_;
    std::map<std::string, CommandHandler, std::less<>> app_handlers_;
    struct WidgetHandler {
        QPointer<QWidget> widget;
        std::string command;
        CommandHandler handler;
    };
    std::vector<WidgetHandler> widget_handlers_;
    bool installed_ = false;
    bool passing_on_ = false;  // a key handed to the focus home is on its way there
};

}  // namespace shell::qt
