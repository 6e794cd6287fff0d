#pragma once
// The element ids (objectName) set by the start screen and the welcome, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace shell::home::qt::ids {

// StartScreen: navigation, search, task and New cards, recent files, samples, search hits, the
// strip of open pictures.
inline constexpr const char* start_screen[] = {"nav-<label>",      "nav-settings",
                                               "start-search",     "task-<key>",
                                               "preset-<key>",     "recent<n>",
                                               "recent-all",       "clear-recent",
                                               "open-file",        "recent-empty",
                                               "sample-<key>",     "hit<n>",
                                               "search-none",      "templates-empty",
                                               "start-doc-tabs",   "start-screen",
                                               "start-nav",        "start-nav-border",
                                               "start-main",       "start-header",
                                               "app-mark",         "start-drop-highlight",
                                               "start-home",       "start-tasks",
                                               "start-new",        "start-recent",
                                               "recent-empty-box", "context-menu-<n>",
                                               "search-results"};
// WelcomeSheet.
inline constexpr const char* welcome[] = {
    "welcome",       "welcome-sheet",       "welcome-skip",          "new",
    "pro",           "welcome-language",    "welcome-language-menu", "welcome-appearance",
    "welcome-start", "welcome-language-<n>"};

}  // namespace shell::home::qt::ids
