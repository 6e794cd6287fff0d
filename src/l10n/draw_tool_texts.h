#pragma once
// Texts of the canvas tools that fill, repair and draw paths: their history steps and names.
#include "l10n/l10n.h"

#include "l10n/draw_tool_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(DrawToolTexts, L10N_DRAW_TOOL_TEXTS);
extern const Table<DrawToolTexts> draw_tool_table;
inline const DrawToolTexts& draw_tools() {
    return draw_tool_table.current();
}
}  // namespace l10n
