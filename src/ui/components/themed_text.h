#pragma once
// A widget's text colour taken from a palette entry and kept current: set now and again after
// every change of appearance, so that a label built in light mode reads right in dark.
#include <QPalette>
#include <QWidget>

namespace ui::components {

// Sets `role` of `w`'s palette to `palette_entry` of the current mode, and follows the mode.
void set_text_role(QWidget* w, int palette_entry, QPalette::ColorRole role = QPalette::WindowText);

}  // namespace ui::components
