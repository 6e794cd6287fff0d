#include "corvel_app/editor/qt/editor_view.h"

#include <QMainWindow>
#include <QVBoxLayout>
#include <chrono>
#include <map>
#include <string_view>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"

namespace corvel_app::editor::qt {
namespace {

namespace names = commands::names;
using shell::keymap::Command;

Instant now() {
    return std::chrono::steady_clock::now();
}

}  // namespace

EditorView::EditorView(std::shared_ptr<Editor> editor, QWidget* parent)
    : QWidget(parent), editor_(std::move(editor)) {
    setObjectName(QStringLiteral("editor"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // Empty slots carry their ids until the canvas and start screen views fill them.
    canvas_slot_ = new QWidget(this);
    canvas_slot_->setObjectName(QStringLiteral("canvas"));
    // The canvas takes the keys of the picture (ctrl-z, the tool letters); a text field never
    // sits on its path, so it keeps its own editing keys.
    canvas_slot_->setFocusPolicy(Qt::StrongFocus);
    shell::qt::set_key_context(canvas_slot_, shell::keymap::CorvelCanvas.data());
    start_slot_ = new QWidget(this);
    start_slot_->setObjectName(QStringLiteral("start-screen"));
    // The window's frame (title bar, workspace, status bar) places the two slots.
    frame_ = new chrome::qt::EditorFrame(editor_, canvas_slot_, start_slot_, this);
    col->addWidget(frame_);
    register_handlers();
    refresh();
}

void EditorView::refresh() {
    frame_->refresh();
    if (editor_->focus_canvas_pending && editor_->current_tab()) {
        editor_->focus_canvas_pending = false;
        canvas_slot_->setFocus(Qt::OtherFocusReason);
    }
    update();
}

void EditorView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

void EditorView::register_handlers() {
    std::weak_ptr<Editor> weak = editor_;
    std::map<std::string_view, shell::qt::CommandHandler> handlers;
    handlers[names::Undo] = [weak](const Command&) {
        if (auto e = weak.lock()) e->undo_redo(true, now());
    };
    handlers[names::Redo] = [weak](const Command&) {
        if (auto e = weak.lock()) e->undo_redo(false, now());
    };
    // ctrl-w: the shown document closes (asking first when it has changes); with none shown the
    // window closes through the quit questions.
    handlers[shell::keymap::shell_commands::CloseDocument] = [weak](const Command&) {
        auto e = weak.lock();
        if (!e) return;
        if (e->active_tab)
            e->close_document_tab(*e->active_tab);
        else
            shell::qt::shell_host()->request_quit();
    };
    // Every command of the vocabulary ends here; one whose work is not built yet does nothing,
    // so a key or menu item never falls through to another window's handler.
    for (const auto& entry : commands::vocabulary())
        handlers.try_emplace(entry.name, [](const Command&) {});
    auto& dispatcher = shell::qt::CommandDispatcher::instance();
    for (auto& [name, handler] : handlers) dispatcher.on_widget(this, name, std::move(handler));
}

}  // namespace corvel_app::editor::qt
