#pragma once
// The preferences as the views change them (a folded section, the inspector's width): the record
// the editor last read, the window's road that stores a change, and the change signal. Built by
// the hub over its copy of the preferences and its hooks; it never reaches the hub. UI thread
// only.
#include <functional>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/preferences_editing.h"
#include "shell/preferences.h"

namespace corvel_app::editor {

class PreferencesPart final : public PreferencesEditing {
  public:
    // `kept` is the hub's copy of the preferences, which the window's road brings up to date
    // after every stored change; all three outlive the part.
    PreferencesPart(shell::Preferences& kept, const EditorHooks& hooks, ChangeSignal& changes)
        : kept_(kept), hooks_(hooks), changes_(changes) {}
    PreferencesPart(const PreferencesPart&) = delete;
    PreferencesPart& operator=(const PreferencesPart&) = delete;

    const shell::Preferences& current_preferences() const override { return kept_; }
    // Through the window's road when it has one (`EditorHooks::change_preferences`), else on the
    // kept copy alone.
    void change_preferences(const std::function<void(shell::Preferences&)>& change) override;
    void toggle_panel_section_fold(std::uint32_t mask, bool open) override;

  private:
    shell::Preferences& kept_;
    const EditorHooks& hooks_;
    ChangeSignal& changes_;
};

}  // namespace corvel_app::editor
