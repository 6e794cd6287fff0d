#include "corvel_app/editor/preferences_part.h"

namespace corvel_app::editor {

void PreferencesPart::change_preferences(const std::function<void(shell::Preferences&)>& change) {
    if (hooks_.change_preferences)
        hooks_.change_preferences(change);
    else
        change(kept_);
}

}  // namespace corvel_app::editor
