#include "corvel_app/editor/preferences_part.h"

#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::editor {

void PreferencesPart::change_preferences(const std::function<void(shell::Preferences&)>& change) {
    if (hooks_.change_preferences)
        hooks_.change_preferences(change);
    else
        change(kept_);
}

void PreferencesPart::toggle_panel_section_fold(std::uint32_t mask, bool open) {
    change_preferences([mask, open](shell::Preferences& p) {
        p.folded = panels_view::folded_after_toggle(p.folded, mask, open);
    });
    // The folds are the panels' own; the preferences' observers hear nothing else moved.
    changes_.announce(ChangeKind::panels);
}

}  // namespace corvel_app::editor
