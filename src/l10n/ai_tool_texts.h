#pragma once
// What the AI tools show the user: the approval view's summaries and the history labels of the
// changes assistants make.
#include "l10n/l10n.h"

// clang-format off
#define L10N_AI_TOOL_TEXTS(X)                                                                     \
    X(crop_to, "Crop to {size}", "Zuschneiden auf {size}", "Recadrer à {size}",                   \
      "Recortar a {size}", "Körbevágás erre: {size}", "Orezať na {size}", "Decupează la {size}") \
    X(step_label, "{step} (AI)", "{step} (KI)", "{step} (IA)", "{step} (IA)", "{step} (MI)",      \
      "{step} (UI)", "{step} (IA)")                                                               \
    X(step_crop, "Crop", "Zuschneiden", "Recadrer", "Recortar", "Körbevágás", "Orezanie",         \
      "Decupare")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(AiToolTexts, L10N_AI_TOOL_TEXTS);
extern const Table<AiToolTexts> ai_tool_table;
inline const AiToolTexts& ai_tool_texts() {
    return ai_tool_table.current();
}
}  // namespace l10n
