/*
 * Defines learn_table, the storage behind the inline accessor learn().
 */
#include "l10n/learn_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(LearnTexts, L10N_LEARN_TEXTS, learn_table);
}  // namespace l10n
