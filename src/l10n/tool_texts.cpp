/*
 * Defines tool_table, from which tools() returns the current language's record.
 */
#include "l10n/tool_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(ToolTexts, L10N_TOOL_TEXTS, tool_table);
}  // namespace l10n
