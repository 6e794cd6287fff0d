#pragma once
// Widths of one-line texts in the UI font, for layouts that follow their text.
#include <QFont>
#include <QString>

#include "ui/core/palette.h"

namespace ui {

// The desktop's sans-serif UI font at a type style's size and weight.
QFont ui_font(const TypeStyle& style);
// Shaped width rounded up to a whole px, + 1, + twice the side space.
float measure_text_width(const QString& text, float size_px, float weight, float side_px = 0);

}  // namespace ui
