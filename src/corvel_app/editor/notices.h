#pragma once
// What the editor tells the user in passing: toasts (sticky ones for refused edits) and the
// status bar's short reports, which last a few seconds on the editor's clock, so a test's
// clock decides when one is gone. UI thread only.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::editor {

// A short report of what an operation just did, shown in the status bar for
// `status_message_for` or until another replaces it; the read in progress
// (`FilesPart::status_text`) shows in its place meanwhile. Built by the hub with its change
// signal and clock.
inline constexpr std::chrono::seconds status_message_for{4};
class StatusPart {
  public:
    StatusPart(ChangeSignal& changes, const ClockPort& clock) : changes_(changes), clock_(clock) {}
    StatusPart(const StatusPart&) = delete;
    StatusPart& operator=(const StatusPart&) = delete;

    // Shows `text` for `lasting`, announced as a change of the status bar.
    void show_status_message(std::string text,
                             std::chrono::milliseconds lasting = status_message_for);
    // The message while its time runs, else none.
    std::optional<std::string> current_status_message() const;
    // When the message shown goes; none without one.
    std::optional<Instant> status_message_until() const;

  private:
    ChangeSignal& changes_;
    const ClockPort& clock_;
    std::optional<std::string> message_;
    Instant until_{};
};

// The refusal of an edit as a sticky toast.
void show_refusal(DocumentEditing& editing, std::string_view message);
// The refusal's text as a sticky toast, and every view shown again, so the control that asked
// shows what stayed.
void show_refusal(DocumentEditing& editing, ops::EditRefusal refusal);

}  // namespace corvel_app::editor
