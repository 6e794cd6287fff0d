/*
 * Expands the actions list into the seven records actions() picks from.
 */
#include "l10n/actions_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(ActionsTexts, L10N_ACTIONS_TEXTS, actions_table);
}  // namespace l10n
