#pragma once
// What every panel view over the editor starts from: the editor, kept weakly (the window owns
// it, and a queued click may run after it has gone), and the view's element id.
#include <QString>
#include <QWidget>
#include <memory>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::panels::qt {

class PanelView : public QWidget {
  public:
    PanelView(std::weak_ptr<Editor> editor, const QString& id, QWidget* parent)
        : QWidget(parent), editor_(std::move(editor)) {
        setObjectName(id);
    }

  protected:
    std::weak_ptr<Editor> editor_;
};

}  // namespace corvel_app::editor::panels::qt
