/*
 * Defines welcome_table, from which welcome() takes the current language's record.
 */
#include "l10n/welcome_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(WelcomeTexts, L10N_WELCOME_TEXTS, welcome_table);
}  // namespace l10n
