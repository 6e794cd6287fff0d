#include "corvel_app/editor/actions_part.h"

#include <string>

#include "l10n/actions_texts.h"
#include "l10n/inspector_texts.h"

namespace corvel_app::editor {
namespace {

// The History tab's Actions list shows the actions, the recording and the rename.
constexpr ChangeKinds actions_shown = ChangeKind::history;

}  // namespace

ActionsPart::ActionsPart(ActionsServices services)
    : changes_(services.changes), store_(std::move(services.store)), toasts_(services.toasts) {
    actions_ = store_.load();
}

std::optional<std::vector<actions::Step>> ActionsPart::steps_to_play(std::size_t index) const {
    if (index >= actions_.size()) return std::nullopt;
    return actions::clone_steps(actions_[index].steps);
}

void ActionsPart::start_recording() {
    recording_.emplace();
    step_limit_told_ = false;
    toast(std::string(l10n::inspector().recording_started), false);
    announce();
}

const actions::Action* ActionsPart::stop_recording() {
    // The list is full: the steps stay recorded until one action is deleted, rather than lost.
    if (recording_ && !recording_->empty() && actions_.size() >= actions::max_actions) {
        toast(std::string(l10n::actions().action_limit), true);
        return nullptr;
    }
    std::vector<actions::Step> steps =
        recording_ ? std::move(*recording_) : std::vector<actions::Step>{};
    recording_.reset();
    const actions::FinishedRecording finished =
        actions::finish_recording(actions_, std::move(steps));
    const actions::Action* added = nullptr;
    if (finished.kind != actions::FinishedRecording::Kind::added) {
        toast(std::string(l10n::actions().nothing_recorded), false);
    } else {
        added = &actions_.back();
        if (save())
            toast(l10n::fill_placeholders(l10n::actions().saved_action, {{"name", finished.name}}),
                  false);
    }
    announce();
    return added;
}

void ActionsPart::record_step(actions::Step step) {
    if (!recording_) return;
    if (actions::record_step(*recording_, std::move(step), store_.rule()) ==
        actions::RecordStep::limit_reached) {
        // Said once a recording: each refused step after it would only say it again.
        if (!step_limit_told_) toast(std::string(l10n::actions().step_limit), true);
        step_limit_told_ = true;
        return;
    }
    // The Stop button counts the steps.
    announce();
}

void ActionsPart::begin_rename(std::size_t index) {
    if (index >= actions_.size()) return;
    renaming_ = index;
    announce();
}

void ActionsPart::rename(std::size_t index, std::string_view text) {
    renaming_.reset();
    // Trimmed and cut as the store keeps names; the same name again is nothing to save.
    const std::string before = index < actions_.size() ? actions_[index].name : std::string();
    if (actions::rename_action(actions_, index, text) && actions_[index].name != before) save();
    announce();
}

void ActionsPart::remove(std::size_t index) {
    if (!actions::delete_action(actions_, index)) return;
    if (renaming_ && *renaming_ >= index) renaming_.reset();
    save();
    announce();
}

void ActionsPart::remove_step(std::size_t action, std::size_t step) {
    const std::size_t count = actions_.size();
    if (!actions::delete_step(actions_, action, step)) return;
    // Its last step took the action with it.
    if (actions_.size() != count && renaming_ && *renaming_ >= action) renaming_.reset();
    save();
    announce();
}

bool ActionsPart::save() {
    const common::Status<> saved = store_.save(actions_);
    if (!saved) {
        toast(l10n::fill_placeholders(l10n::inspector().actions_not_saved,
                                      {{"reason", saved.error()}}),
              true);
        return false;
    }
    if (std::string moved = store_.take_set_aside_message(); !moved.empty())
        toast(std::move(moved), true);
    return true;
}

void ActionsPart::toast(std::string text, bool sticky) {
    if (toasts_) toasts_->show(ToastRequest{std::move(text), sticky, {}, {}});
}

void ActionsPart::announce() {
    changes_.announce(actions_shown);
}

}  // namespace corvel_app::editor
