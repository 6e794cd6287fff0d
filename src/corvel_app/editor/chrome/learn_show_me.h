#pragma once
// "Show me" of a Learn guide on the editor: open a copy of the guide's sample, then put the
// editor where the guide begins (its tool, or the right-hand panel's tab).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/panels_view_part.h"
#include "shell/learn/guides.h"

namespace corvel_app::editor {

// One coach mark: where it points, and its texts in the current UI language.
struct CoachMark {
    std::string anchor;
    std::string title;
    std::string body;
};

// What the follow-up named `follow_up` changes once the sample shows, and the coach mark that
// points at it; unknown names and the empty name change nothing and show none. The views hear
// of the panels and the tool as one change.
std::optional<CoachMark> apply_show_me_follow_up(PanelsViewPart& panels, CanvasTools& tools,
                                                 ChangeSignal& changes, std::string_view follow_up);

// What "Show me" opens into and changes: the parts of one editor, which the files part outlives
// nothing of (it runs `opened` only while it lives, and it goes with the editor).
struct ShowMeParts {
    FilesPart& files;
    PanelsViewPart& panels;
    CanvasTools& tools;
    ChangeSignal& changes;
};

// Opens the action's sample; once it shows, applies the follow-up and hands its coach mark to
// `coach` (the window shows it a moment later, once the anchor is laid out). A follow-up with no
// coach mark of its own (the save guide's, which opens the export sheet) goes to `other`.
void run_show_me(ShowMeParts parts, const shell::learn::GuideAction& action,
                 std::function<void(const CoachMark&)> coach = {},
                 std::function<void(std::string_view follow_up)> other = {});

}  // namespace corvel_app::editor
