/*
 * Turns the AI tool row list into seven records, English first.
 */
#include "l10n/ai_tool_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(AiToolTexts, L10N_AI_TOOL_TEXTS, ai_tool_table);
}  // namespace l10n
