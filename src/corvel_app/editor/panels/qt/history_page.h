#pragma once
// The inspector's History tab: the active picture's history rows ("history-<i>") and the
// recorded actions ("actions").
#include <QWidget>
#include <memory>

#include "corvel_app/editor/editor.h"

class QVBoxLayout;

namespace corvel_app::editor::panels::qt {

class HistoryPage : public QWidget {
  public:
    explicit HistoryPage(std::shared_ptr<Editor> editor, QWidget* parent = nullptr);
    void refresh();

  private:
    std::weak_ptr<Editor> editor_;
};

}  // namespace corvel_app::editor::panels::qt
