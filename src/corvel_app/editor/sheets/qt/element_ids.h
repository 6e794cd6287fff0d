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
inline constexpr const char* export_body[] = {"export-format", "export-quality",     "export-scale",
                                              "export-matte",  "export-matte-row",   "export-size",
                                              "export-sheet",  "export-format-label"};
// The New picture sheet.
inline constexpr const char* new_body[] = {"new-name", "new-size-<k>", "new-w",
                                           "new-h",    "new-bg",       "new-sheet"};
// Select by colour and Load selection.
inline constexpr const char* selection_bodies[] = {
    "range-<k>", "range-hint",  "range-tol",  "range-invert",  "load-source-<k>",
    "load-how",  "range-sheet", "load-sheet", "load-how-label"};
// The command palette, the keyboard shortcuts and the fonts.
inline constexpr const char* list_bodies[] = {"palette-search", "command-<k>",  "palette-none",
                                              "shortcut-list",  "shortcut-<k>", "shortcuts-done",
                                              "font-search",    "font-list",    "font-<k>",
                                              "palette-sheet",  "font-sheet",   "shortcut-sheet"};

// SheetHost: the layer over the window, the card, the sign that a sheet works.
inline constexpr const char* sheet_host[] = {"sheet-host", "sheet", "sheet-working"};
// The adjustment, filter and refine sheets: the root, a tab where a sheet has several, the body of
// a sheet without settings, "as a layer".
inline constexpr const char* adjust_bodies[] = {"adj-sheet",   "adj-sheet-t<n>", "adj-sheet-none",
                                                "as-layer",    "filter-sheet",   "filter-t<n>",
                                                "filter-none", "refine-sheet"};
// The image and canvas size sheets: the root, the size now, keep proportions, the anchor and its
// cells.
inline constexpr const char* size_body[] = {"num-sheet", "size-now", "keep", "anchor",
                                            "anchor-<n>"};
// The colour, fill and layer style sheets.
inline constexpr const char* small_bodies[] = {"colour-sheet", "colour-current", "colour-hex",
                                               "colour-rgb",   "colour-done",    "fill-sheet",
                                               "fill-hint",    "style-sheet",    "style-body"};
}  // namespace corvel_app::editor::sheets::qt::ids
