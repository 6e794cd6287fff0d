#pragma once
// The update check on Qt: the fetch runs on the background pool and its result is posted back
// to the main thread; the check's messages open over the window the user is looking at, so a
// message asked for from the settings window is never hidden behind it.
#include <memory>

#include "shell/update/update_check.h"

class QWidget;

namespace shell::qt {

class QtUpdateHost final : public shell::update::UpdateHost {
  public:
    void run_in_background(std::function<void()> work) override;
    void post_to_main(std::function<void()> task) override;
    void show_message(std::string message, std::string detail, std::string link) override;
};

// The window a message goes over: the active window, else the main window; none without both.
QWidget* message_parent();

// The update-check entity made by the start routine; none before.
std::shared_ptr<shell::update::Updates> update_check();
void set_update_check(std::shared_ptr<shell::update::Updates> u);

}  // namespace shell::qt
