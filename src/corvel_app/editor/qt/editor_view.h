#pragma once
// The editor's view inside the main window's root: the one place every editor command arrives
// (one handler per command, so a command bubbles from the focused control out to here), and the
// slots the canvas, the panels and the start screen fill.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/panels/qt/inspector.h"

namespace shell::qt {
class PenHook;
}

namespace corvel_app::editor::chrome::qt {
class EditorFrame;
}

namespace corvel_app::editor::qt {

// What the window lends the panels and the inspector of `editor`: its own parts, each call
// running only while it lives (`alive` expires with it). Tests lend their editor's the same way.
panels::qt::PanelParts panel_parts_of(const std::shared_ptr<Editor>& editor);
panels::qt::InspectorParts inspector_parts_of(const std::shared_ptr<Editor>& editor);

class EditorView final : public QWidget {
  public:
    EditorView(std::shared_ptr<Editor> editor, QWidget* parent);
    ~EditorView() override;

    // Brings the slots up to date with the editor (which tab shows, or the start screen): the
    // pieces that show a change of `kinds`.
    void refresh(ChangeKinds kinds = ChangeKinds::all());
    const std::shared_ptr<Editor>& editor() const { return editor_; }
    chrome::qt::EditorFrame* frame() const { return frame_; }

  protected:
    void showEvent(QShowEvent* e) override;
    // The window's close request asks about unsaved changes first.
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void register_handlers();

    std::shared_ptr<Editor> editor_;
    QWidget* canvas_slot_ = nullptr;
    QWidget* start_slot_ = nullptr;
    std::unique_ptr<shell::qt::PenHook> pen_hook_;
    QPointer<QWidget> watched_window_;
    chrome::qt::EditorFrame* frame_ = nullptr;
    ChangeSignal::Token change_token_;
};

}  // namespace corvel_app::editor::qt
