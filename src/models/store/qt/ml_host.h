#pragma once
// The model store's host on Qt: tasks posted to the event loop, toasts in the window the user
// acted in (the application's toast in an editor window), a redraw of every window, and the
// download question as a window-modal message box.
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/store/store.h"

namespace models::store::qt {

// The window as the store holds it: alive while the widget exists.
WindowRef window_ref(QWidget* window);
// The widget behind a handle made by window_ref; null when gone or not one of those.
QWidget* window_widget(const WindowRef& window);

// The question ("model-download-question") at information level with the answers in the
// given order ("model-answer-0", "model-answer-1", …), the first the default and the last the
// one Escape picks; opened with open(), it answers once with the index or none.
QMessageBox* open_download_question(QWidget* parent, const QuestionRequest& question,
                                    std::function<void(std::optional<std::size_t>)> answered);

// Puts the Qt host in place (kept: catalogue, folder and agent settings stay the built-in
// ones).
void install_qt_ml_host();

}  // namespace models::store::qt
