#pragma once
// The editor's questions as window-modal message boxes, opened without blocking the event loop.
#include <QPointer>
#include <QWidget>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::qt {

class QtPrompt final : public PromptPort {
  public:
    // `window` is asked for at each question, so the prompt follows the window it belongs to.
    explicit QtPrompt(std::function<QWidget*()> window) : window_(std::move(window)) {}
    void ask(PromptRequest request,
             std::function<void(std::optional<std::size_t>)> answer) override;

  private:
    std::function<QWidget*()> window_;
};

}  // namespace corvel_app::editor::qt
