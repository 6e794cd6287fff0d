/*
 * Defines recovery_table, the extern table behind the accessor recovery().
 */
#include "l10n/recovery_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(RecoveryTexts, L10N_RECOVERY_TEXTS, recovery_table);
}  // namespace l10n
