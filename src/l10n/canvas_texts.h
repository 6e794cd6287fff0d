#pragma once
// Texts of the canvas area: the navigator's tooltip.
#include "l10n/l10n.h"

#include "l10n/canvas_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(CanvasTexts, L10N_CANVAS_TEXTS);
extern const Table<CanvasTexts> canvas_table;
inline const CanvasTexts& canvas() {
    return canvas_table.current();
}
}  // namespace l10n
