#pragma once
// The element ids (objectName) set by the main window, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace shell::qt::ids {

// The sign of an open under way.
inline constexpr const char* opening_indicator[] = {"opening-indicator", "opening-spinner",
                                                    "opening-name"};

// MainWindow: the window, the editor's root and body, the update message.
inline constexpr const char* main_window[] = {"main-window", "editor-root", "editor-body",
                                              "update-message"};
}  // namespace shell::qt::ids
