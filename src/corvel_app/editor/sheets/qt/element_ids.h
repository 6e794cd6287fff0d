#pragma once
// The element ids (objectName) set by the sheets, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::sheets::qt::ids {

// SheetDialog: the title and the button row.
inline constexpr const char* sheet_dialog[] = {"sheet-title", "sheet-ok", "sheet-cancel"};
// Bodies that reuse the panels' widgets.
inline constexpr const char* bodies[] = {"sheet-curve", "fx-shadow-colour"};
// The Export sheet.
inline constexpr const char* export_body[] = {"export-format", "export-quality",   "export-scale",
                                              "export-matte",  "export-matte-row", "export-size"};
// The New picture sheet.
inline constexpr const char* new_body[] = {"new-name", "new-size-<k>", "new-w", "new-h", "new-bg"};
// Select by colour and Load selection.
inline constexpr const char* selection_bodies[] = {"range-<k>",    "range-hint",      "range-tol",
                                                   "range-invert", "load-source-<k>", "load-how"};
// The command palette, the keyboard shortcuts and the fonts.
inline constexpr const char* list_bodies[] = {"palette-search", "command-<k>",  "palette-none",
                                              "shortcut-list",  "shortcut-<k>", "shortcuts-done",
                                              "font-search",    "font-list",    "font-<k>"};

}  // namespace corvel_app::editor::sheets::qt::ids
