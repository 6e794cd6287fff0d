/*
 * Holds one status message with the time it ends, checked against the clock whenever it is read,
 * and passes refused edits on as notices.
 */
#include "corvel_app/editor/notices.h"

namespace corvel_app::editor {

void StatusPart::show_status_message(std::string text, std::chrono::milliseconds lasting) {
    message_ = std::move(text);
    until_ = clock_.now() + lasting;
    changes_.announce(ChangeKind::status);
}

std::optional<std::string> StatusPart::current_status_message() const {
    // At exactly until_ the message already counts as gone.
    if (message_ && clock_.now() < until_) return message_;
    return std::nullopt;
}

std::optional<Instant> StatusPart::status_message_until() const {
    if (!message_) return std::nullopt;
    return until_;
}

void show_refusal(DocumentEditing& editing, std::string_view message) {
    editing.notice({std::string(message), true, {}, {}});
}

void show_refusal(DocumentEditing& editing, ops::EditRefusal refusal) {
    sticky_refusal(editing, ops::edit_refusal_text(refusal));
}

}  // namespace corvel_app::editor
