/*
 * Defines options_table, whose current record options() returns by reference.
 */
#include "l10n/options_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(OptionsTexts, L10N_OPTIONS_TEXTS, options_table);
}  // namespace l10n
