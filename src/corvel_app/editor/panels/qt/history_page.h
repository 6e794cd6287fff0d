#pragma once
// The inspector's History tab: the shown picture's history rows ("history-<i>", the current one
// with "history-brush-<i>" and, past step 0, "history-delete-<i>") and the recorded actions
// (section "actions": "action-record" or "action-stop", a card per action with
// "action-name-<i>", "action-step-delete-<i>-<j>", "action-play-<i>", "action-batch-<i>",
// "action-delete-<i>", and the "batch-format" row). Rebuilt only when what it shows changed.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/panels/qt/panel_view.h"

namespace corvel_app::editor::handlers {
struct HandlersState;
}

class QVBoxLayout;

namespace ui::components {
class Section;
}

namespace corvel_app::editor::panels::qt {

class HistoryPage : public PanelView {
  public:
    explicit HistoryPage(std::shared_ptr<Editor> editor, QWidget* parent = nullptr);
    void refresh();

  private:
    // The shown tab's steps (none: no tab), and the recorded actions with the name being edited
    // and the folder run's format (`handlers`).
    void rebuild_rows(const DocumentTab* tab);
    void rebuild_actions(const ActionsPart& actions, const handlers::HandlersState& handlers);
    // The Actions list's parts: the Record or Stop button, one recorded action's card with its
    // steps and buttons, and the folder runs' format.
    QWidget* record_row(const ActionsPart& actions);
    QWidget* action_card(const actions::Action& a, std::size_t i,
                         const handlers::HandlersState& handlers);
    QWidget* batch_format_row(const handlers::HandlersState& handlers);
    QWidget* rows_ = nullptr;
    QVBoxLayout* rows_column_ = nullptr;
    ui::components::Section* actions_ = nullptr;
    QWidget* actions_body_ = nullptr;
    QVBoxLayout* actions_column_ = nullptr;
    std::string rows_key_, actions_key_;
    std::optional<bool> actions_open_;  // as last shown, from the preferences
};

}  // namespace corvel_app::editor::panels::qt
