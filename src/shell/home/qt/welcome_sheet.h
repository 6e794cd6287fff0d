#pragma once
// The first-run welcome over the start screen: how to start (simple or advanced), language and
// appearance (applied and stored at once), then Start or Skip. It keeps no state: the start
// mode is the start screen's, language and appearance are the preferences'.
#include <QWidget>
#include <functional>
#include <string>

#include "shell/preferences.h"

namespace shell::home::qt {

// The shell's fields of the held preferences, the defaults when none are held.
shell::ShellPreferences held_shell_fields();
// Changes the shell's fields of the held preferences: applied at once and stored.
void edit_shell_fields(const std::function<void(shell::ShellPreferences&)>& edit);

class WelcomeSheet : public QWidget {
  public:
    struct Props {
        std::string app_name;
        std::string craft;
        bool advanced_selected = false;
        std::function<void(bool advanced)> on_choose_start;
        std::function<void(bool started)> on_finish;
    };
    // Covers `parent` (the start screen) and follows its size.
    WelcomeSheet(Props props, QWidget* parent);

    void set_advanced_selected(bool on);
    // The craft word follows the UI language; the next rebuild shows it.
    void set_craft(std::string craft) { props_.craft = std::move(craft); }
    // Rebuilds the texts and choices from the preferences (after a language change).
    void rebuild();

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool focusNextPrevChild(bool next) override;

  private:
    Props props_;
    QWidget* sheet_ = nullptr;
};

}  // namespace shell::home::qt
