/*
 * Defines canvas_tools_table, a separate object from the similarly named canvas_tool_table.
 */
#include "l10n/canvas_tools_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(CanvasToolsTexts, L10N_CANVAS_TOOLS_TEXTS, canvas_tools_table);
}  // namespace l10n
