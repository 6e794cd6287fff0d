#pragma once
// What the editor tells the user in passing: toasts (sticky ones for refused edits) and the
// status bar's short reports, which last a few seconds on the editor's clock, so a test's
// clock decides when one is gone. UI thread only.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor {

class Editor;

// A short report of what an operation just did, shown in the status bar for
// `status_message_for` or until another replaces it; the read in progress
// (`FilesPart::status_text`) shows in its place meanwhile.
inline constexpr std::chrono::seconds status_message_for{4};
struct StatusPart {
    std::optional<std::string> status_message;
    Instant status_message_until{};
};

void show_toast(const Editor& editor, ToastRequest toast);
// A notice of work in progress ("Applying {step}…"), shown now; the returned call takes it away
// when the work ends, unless another toast has taken its place.
std::function<void()> show_progress_toast(const Editor& editor, std::string text);
void show_status_message(Editor& editor, std::string text);
// The message while its time runs, else none (an expired one is dropped).
std::optional<std::string> current_status_message(Editor& editor);
// The refusal of an edit as a sticky toast.
void show_refusal(const Editor& editor, std::string_view message);
// The refusal's text as a sticky toast, then a redraw.
void show_refusal(Editor& editor, ops::EditRefusal refusal);
// Shows a refusal as a sticky toast.
void refuse_edit(const Editor& editor, ops::EditRefusal refusal);

}  // namespace corvel_app::editor
