#pragma once
// The recorded actions the editor keeps: the store behind "actions.json", the actions read from
// it when the part is built, the steps of a recording under way and the action whose name the
// History tab edits. The roads that apply a recordable edit hand their step to `record_step`;
// the History tab records, names, plays and deletes. Built by the hub with the store, the toasts
// and the change signal; it never reaches the hub, and every change announces itself. UI thread
// only; no Qt.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "corvel_app/actions/steps.h"
#include "corvel_app/actions/store.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

struct ActionsServices {
    ChangeSignal& changes;
    // Where the actions are read from and saved (a store without a folder reads none and
    // refuses every save).
    actions::ActionsStore store;
    ToastPort* toasts = nullptr;  // none: the messages go unseen
};

class ActionsPart {
  public:
    // Reads the actions from the store: any failure to find, read or parse the file gives none.
    explicit ActionsPart(ActionsServices services);
    ActionsPart(const ActionsPart&) = delete;
    ActionsPart& operator=(const ActionsPart&) = delete;

    // ---- What the History tab shows ----
    const std::vector<actions::Action>& actions() const { return actions_; }
    // The steps recorded so far; none: not recording.
    const std::optional<std::vector<actions::Step>>& recording() const { return recording_; }
    // The action whose name is being edited; none: no rename runs.
    std::optional<std::size_t> renaming() const { return renaming_; }
    // A copy of the action's steps for Play and a folder run to apply; none past the list.
    std::optional<std::vector<actions::Step>> steps_to_play(std::size_t index) const;

    // ---- The changes; each announces itself once ----
    // A recording begins empty (one under way starts over).
    void start_recording();
    // Keeps the steps recorded as "Action {n}" (n: the count of actions plus one) and saves:
    // the new action (until the next change), or none (and the toast says so) when nothing was
    // recorded. With 200 actions kept the recording goes on, and the sticky toast asks for one
    // to be deleted first.
    const actions::Action* stop_recording();
    // While a recording runs, the step joins it, up to 500 steps; the first step past them is
    // refused with a toast (a file loaded later would keep no more). Otherwise nothing.
    void record_step(actions::Step step);
    // The History tab edits the action's name; nothing past the list.
    void begin_rename(std::size_t index);
    // Ends the rename: the text trimmed of white space at either end and cut to 100
    // characters becomes the name unless it is empty, and the list is saved when it changed.
    void rename(std::size_t index, std::string_view text);
    // Deleting ends a rename of the action deleted or of one after it, and saves.
    void remove(std::size_t index);
    // Removes the step; an action left without steps goes too.
    void remove_step(std::size_t action, std::size_t step);

    // Writes "actions.json"; a failure shows the sticky reason and answers false. The first
    // save after an unreadable file was set aside says where it went, once.
    bool save();

  private:
    void toast(std::string text, bool sticky);
    void announce();

    ChangeSignal& changes_;
    actions::ActionsStore store_;
    ToastPort* toasts_;
    std::vector<actions::Action> actions_;
    std::optional<std::vector<actions::Step>> recording_;
    std::optional<std::size_t> renaming_;
    bool step_limit_told_ = false;  // the recording under way was told of its limit
};

}  // namespace corvel_app::editor
