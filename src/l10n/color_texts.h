#pragma once
// The colour controls' texts: the custom-colour swatch, the picker's rows and its Apply button.
#include "l10n/l10n.h"

#include "l10n/color_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ColorTexts, L10N_COLOR_TEXTS);
extern const Table<ColorTexts> color_table;
inline const ColorTexts& color() {
    return color_table.current();
}
}  // namespace l10n
