#pragma once
// The element ids (objectName) set by the editor's popups, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the caller
// gives. tests/integration/element_ids.sh checks each against the code here.

namespace corvel_app::editor::tasks::qt::ids {

// The rich tooltip of the tools and buttons: the card, its title, key and description.
inline constexpr const char* tooltip_card[] = {"tooltip-card", "card-title", "card-key",
                                               "card-description"};

}  // namespace corvel_app::editor::tasks::qt::ids
