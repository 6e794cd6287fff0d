#pragma once
// The element ids (objectName) set by the logo and the About box, for the tests, scripts and guides
// that find their controls. A part in angle brackets stands for a number, a key or an id the caller
// gives. tests/integration/element_ids.sh checks each against the code here.

namespace ui::logo::ids {

// The brand mark.
inline constexpr const char* logo[] = {"brand-logo"};
// AboutBox: the box, its logo, name and version.
inline constexpr const char* about_box[] = {"about-box", "about-logo", "about-name",
                                            "about-version"};

}  // namespace ui::logo::ids
