#pragma once
// Texts of the canvas tools: the history labels of strokes, selections and moves, and the
// notices a stroke or a press shows.
#include "l10n/l10n.h"

#include "l10n/canvas_tool_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(CanvasToolTexts, L10N_CANVAS_TOOL_TEXTS);
extern const Table<CanvasToolTexts> canvas_tool_table;
inline const CanvasToolTexts& canvas_tools() {
    return canvas_tool_table.current();
}
}  // namespace l10n
