#pragma once
// The inspector's History tab: the shown picture's history rows ("history-<i>", the current one
// with "history-brush-<i>" and, past step 0, "history-delete-<i>") and the recorded actions
// (section "actions": "action-record" or "action-stop", a card per action with
// "action-name-<i>", "action-step-delete-<i>-<j>", "action-play-<i>", "action-batch-<i>",
// "action-delete-<i>", and the "batch-format" row). Rebuilt only when what it shows changed.
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "corvel_app/editor/actions_part.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history_browsing.h"
#include "corvel_app/editor/preferences_editing.h"
#include "corvel_app/editor/tab_parts.h"

class QVBoxLayout;

namespace ui::components {
class Section;
}

namespace corvel_app::editor::panels::qt {

// What the tab shows and changes: the shown tab's history, the recorded actions (with the name
// edited), the preferences (the Actions section's fold), the files part (the folder runs'
// format), the signal, the toasts and the
// shown tab's tools' record (the history brush's source), and the two roads that run an action
// as a step job (Play, a folder run). Each outlives the page (whoever builds the inspector lends
// them from the editor it holds; the calls do nothing once the editor has gone).
struct HistoryPageParts {
    HistoryBrowsing& history;
    ActionsPart& actions;
    PreferencesEditing& preferences;
    FilesPart& files;
    ChangeSignal& changes;
    ToastPort* toasts = nullptr;
    std::function<void(std::size_t action)> play_action, run_action_on_folder;
};

class HistoryPage : public QWidget {
  public:
    explicit HistoryPage(HistoryPageParts parts, QWidget* parent = nullptr);
    void refresh();

  private:
    // The shown tab's steps (none: no tab), and the recorded actions with the name being edited
    // and the folder run's format (`handlers`).
    void rebuild_rows(const DocumentTab* tab);
    void rebuild_actions(const ActionsPart& actions, const FilesPart& files);
    // The Actions list's parts: the Record or Stop button, one recorded action's card with its
    // steps and buttons, and the folder runs' format.
    QWidget* record_row(const ActionsPart& actions);
    QWidget* action_card(const actions::Action& a, std::size_t i, bool renaming);
    QWidget* batch_format_row(const FilesPart& files);
    // Runs `op` after the event that asked for it (it may rebuild the page under the click).
    void later(std::function<void()> op);
    HistoryPageParts parts_;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rows_column_ = nullptr;
    ui::components::Section* actions_ = nullptr;
    QWidget* actions_body_ = nullptr;
    QVBoxLayout* actions_column_ = nullptr;
    std::string rows_key_, actions_key_;
    std::optional<bool> actions_open_;  // as last shown, from the preferences
};

}  // namespace corvel_app::editor::panels::qt
