#pragma once
// The element ids (objectName) set by the colour views, for the tests, scripts and guides that
// find their controls. A part in angle brackets stands for a number, a key or an id the
// caller gives. tests/integration/element_ids.sh checks each against the code here.

namespace ui::color::ids {

// ColorPicker.
inline constexpr const char* color_picker[] = {"color-field",      "color-hue",     "color-hex",
                                               "color-h",          "color-s",       "color-b",
                                               "color-recent-<k>", "color-cancel",  "color-apply",
                                               "color-picker",     "color-preview", "color-rgb"};
// CustomColor: the trigger carries the control's id, the card.
inline constexpr const char* custom_color[] = {"<id>-popover"};

}  // namespace ui::color::ids
