// The status bar's short reports: each lasts a few seconds on the editor's clock, so a test's
// clock decides when one is gone.
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void Editor::show_status_message(std::string text) {
    status_message = std::move(text);
    status_message_until = now() + status_message_for;
    redraw();
}

std::optional<std::string> Editor::current_status_message() {
    if (status_message && now() >= status_message_until) status_message.reset();
    return status_message;
}

}  // namespace corvel_app::editor
