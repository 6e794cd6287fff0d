#pragma once
// The element ids (objectName) set by the settings window, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the caller
// gives. tests/integration/element_ids.sh checks each against the code here.

namespace shell::settings::qt::ids {

// SettingsWindow: the window, its edge, title bar, side list, body, page heading, a card of rows,
// a chooser's menu.
inline constexpr const char* settings_window[] = {
    "settings-window", "settings-edge",     "settings-title-bar", "settings-title",
    "settings-nav",    "settings-body",     "settings-content",   "settings-heading",
    "settings-card",   "dropdown-menu:<id>"};
// The pages: About's logo and version, the assistants' status and notice, Appearance's choices.
inline constexpr const char* pages[] = {"about-logo", "about-version",    "ai-status",
                                        "ai-notice",  "appearance-<key>", "colour-scheme"};

}  // namespace shell::settings::qt::ids
