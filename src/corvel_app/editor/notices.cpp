#include "corvel_app/editor/notices.h"

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

void show_toast(const Editor& editor, ToastRequest toast) {
    if (editor.services().toasts) editor.services().toasts->show(std::move(toast));
}

std::function<void()> show_progress_toast(const Editor& editor, std::string text) {
    ToastPort* port = editor.services().toasts;
    if (!port) return {};
    const std::uint64_t id = port->show(timed_toast(std::move(text)));
    // The port outlives the editor it serves.
    return [port, id] { port->close(id); };
}

void show_status_message(Editor& editor, std::string text) {
    StatusPart& s = editor.status_part();
    s.status_message = std::move(text);
    s.status_message_until = editor.now() + status_message_for;
    editor.announce(ChangeKind::window);
}

std::optional<std::string> current_status_message(Editor& editor) {
    StatusPart& s = editor.status_part();
    if (s.status_message && editor.now() >= s.status_message_until) s.status_message.reset();
    return s.status_message;
}

void show_refusal(const Editor& editor, std::string_view message) {
    show_toast(editor, {std::string(message), true, {}, {}});
}

void show_refusal(Editor& editor, ops::EditRefusal refusal) {
    show_toast(editor, ToastRequest{std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
    // The control that asked shows what stayed.
    editor.announce(Change::everything());
}

void refuse_edit(const Editor& editor, ops::EditRefusal refusal) {
    show_toast(editor, {std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
}

}  // namespace corvel_app::editor
