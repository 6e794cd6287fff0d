/*
 * Defines canvas_tool_table, whose current record canvas_tools() returns by reference.
 */
#include "l10n/canvas_tool_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(CanvasToolTexts, L10N_CANVAS_TOOL_TEXTS, canvas_tool_table);
}  // namespace l10n
