#pragma once
// The element ids (objectName) set by the editor's frame and its bars, for the tests, scripts and
// guides that find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::chrome::qt::ids {

// EditorFrame: the root, the title bar's controls and menus, the slots, the status bar, the colour
// chips.
inline constexpr const char* editor_frame[] = {"corvel",
                                               "home",
                                               "undo",
                                               "redo",
                                               "mode-switch",
                                               "search",
                                               "help",
                                               "export",
                                               "mode-switch-menu",
                                               "search-menu",
                                               "help-menu",
                                               "doc-tabs",
                                               "rail",
                                               "context",
                                               "canvas",
                                               "inspector",
                                               "start-screen",
                                               "help-panel",
                                               "status-bar",
                                               "status-items",
                                               "zoom-chip",
                                               "status-size",
                                               "status-layer",
                                               "status-message",
                                               "colours",
                                               "fg-chip",
                                               "bg-chip",
                                               "ai-connect-chip",
                                               "options-separator",
                                               "options-caption",
                                               "editor-body-wrapper",
                                               "start-page",
                                               "workspace",
                                               "workspace-body",
                                               "rail-holder",
                                               "workspace-centre",
                                               "status-group",
                                               "status-swatch"};
// The options bar: a control carries its option's id (tools/tool_settings.h, the mix mode's
// trigger "brush-blend" among them); the mix mode's menu and its rows.
inline constexpr const char* options_bar[] = {"brush-blend-menu", "brush-blend-<mode>", "mask-chip",
                                              "options-title"};

}  // namespace corvel_app::editor::chrome::qt::ids
