#pragma once
// The approval view that asks the user before an assistant changes the picture or writes a file.
#include "l10n/l10n.h"

#include "l10n/ai_approval_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(AiApprovalTexts, L10N_AI_APPROVAL_TEXTS);
extern const Table<AiApprovalTexts> ai_approval_table;
inline const AiApprovalTexts& ai_approval_texts() {
    return ai_approval_table.current();
}
}  // namespace l10n
