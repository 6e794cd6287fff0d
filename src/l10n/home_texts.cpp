/*
 * Builds the start screen's records, in the language order current() expects.
 */
#include "l10n/home_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(HomeTexts, L10N_HOME_TEXTS, home_table);
}  // namespace l10n
