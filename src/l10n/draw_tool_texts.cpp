/*
 * Generates the drawing tools' records; draw_tools() selects one by language.
 */
#include "l10n/draw_tool_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(DrawToolTexts, L10N_DRAW_TOOL_TEXTS, draw_tool_table);
}  // namespace l10n
