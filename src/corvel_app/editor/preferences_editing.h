#pragma once
// What a view's own change of the preferences needs of the hub (a folded section, the
// inspector's width): the preferences as the editor last read them, the road that changes them,
// and the section folds, which announce themselves. The preferences part implements it
// (editor/preferences_part.h); a handler that only changes the preferences takes this, so a test
// drives it on a fake. UI thread only.
#include <cstdint>
#include <functional>

#include "corvel_app/editor/change_signal.h"
#include "shell/preferences.h"

namespace corvel_app::editor {

class PreferencesEditing {
  public:
    virtual const shell::Preferences& current_preferences() const = 0;
    // Runs `change` where the preferences are kept: through the window's road when it has one
    // (which reads the stored preferences afresh, so two changes in a row both land, stores them
    // and brings them back to the editor), else on the editor's own copy alone.
    virtual void change_preferences(const std::function<void(shell::Preferences&)>& change) = 0;
    // The section bound to `mask` (one bit of the preferences' `folded`) was opened (the bit
    // cleared) or folded (set), through `change_preferences`, so two toggles in a row land; the
    // window is told.
    virtual void toggle_panel_section_fold(std::uint32_t mask, bool open) = 0;

    virtual ~PreferencesEditing() = default;
};

}  // namespace corvel_app::editor
