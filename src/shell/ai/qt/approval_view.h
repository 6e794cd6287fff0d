#pragma once
// The approval view: a modal question over the main window that says which assistant asks,
// what it wants to do, on which document, and offers "Allow Once", "Allow for This Session"
// (picture changes only) and "Don’t Allow". Enter does nothing, so a key meant for the picture
// never allows a change; Escape and every other dismissal answer "Don’t Allow". The call's
// arguments stand under the summary ("ai-approval-arg-<name>" with "label" and "value"); a name
// or text too long for its place is cut with "…" at a word or character, whole in its tip.
// It stands in the sheet frame, as the sheets do.
#include <QPointer>
#include <functional>

#include "shell/ai/call_flow.h"
#include "ui/components/sheet_frame.h"

namespace shell::ai::qt {

inline constexpr int approval_width = 480;
inline constexpr std::size_t approval_preview_shown = 12;
inline constexpr int approval_indent = 48;  // the blocks under the header

class ApprovalDialog : public ui::components::SheetWindow {
  public:
    ApprovalDialog(ApprovalContent content, std::function<void(ApprovalDecision)> decide,
                   QWidget* parent);
    // Closes without answering (the call was answered another way).
    void close_quietly();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    void answer(ApprovalDecision d);
    std::function<void(ApprovalDecision)> decide_;
    bool answered_ = false;
};

// The call flow's window side on the program's main window.
class QtApprovalPort final : public ApprovalPort {
  public:
    explicit QtApprovalPort(std::function<QWidget*()> main_window);
    bool open(ApprovalContent content, std::function<void(ApprovalDecision)> decide) override;
    void close() override;
    bool has_open_dialog() override;

  private:
    std::function<QWidget*()> main_window_;
    QPointer<ApprovalDialog> dialog_;
};

}  // namespace shell::ai::qt
