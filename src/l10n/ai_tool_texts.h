#pragma once
// What the AI tools show the user: the approval view's summaries and the labels of a call's
// arguments, and the history labels of the changes assistants make.
#include "l10n/l10n.h"

#include "l10n/ai_tool_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(AiToolTexts, L10N_AI_TOOL_TEXTS);
extern const Table<AiToolTexts> ai_tool_table;
inline const AiToolTexts& ai_tool_texts() {
    return ai_tool_table.current();
}
}  // namespace l10n
