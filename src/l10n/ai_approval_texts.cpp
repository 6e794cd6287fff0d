/*
 * Instantiates the approval texts once, so every includer shares one table.
 */
#include "l10n/ai_approval_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(AiApprovalTexts, L10N_AI_APPROVAL_TEXTS, ai_approval_table);
}  // namespace l10n
