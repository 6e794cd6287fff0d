#pragma once
// "Show me" of a Learn guide on the editor: open a copy of the guide's sample, then put the
// editor where the guide begins (its tool, or the right-hand panel's tab).
#include <string_view>

#include "corvel_app/editor/editor.h"
#include "shell/learn/guides.h"

namespace corvel_app::editor {

// What the follow-up named `follow_up` changes once the sample shows; unknown names and the
// empty name change nothing.
void apply_show_me_follow_up(Editor& editor, std::string_view follow_up);

// Opens the action's sample and applies its follow-up when the picture shows.
void run_show_me(Editor& editor, const shell::learn::GuideAction& action);

}  // namespace corvel_app::editor
