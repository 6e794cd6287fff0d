#pragma once
// The element ids (objectName) set by the window's chrome, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace ui::chrome::ids {

// TitleBar.
inline constexpr const char* title_bar[] = {"title-bar", "title-bar-drag", "title-bar-leading",
                                            "title-bar-trailing"};
// CaptionButtons.
inline constexpr const char* caption_buttons[] = {"minimize", "maximize", "close",
                                                  "caption-buttons"};
// MenuStrip: one button, or one per menu in the full form.
inline constexpr const char* menu_strip[] = {"app-menu", "app-menu<n>", "menu-strip",
                                             "app-menu-popup"};
// DocTitle.
inline constexpr const char* doc_title[] = {"doc-title", "doc-status", "doc-title-row"};

}  // namespace ui::chrome::ids
