/*
 * Supplies the definition behind command_extra(); the records are const once built.
 */
#include "l10n/command_extra_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(CommandExtraTexts, L10N_COMMAND_EXTRA_TEXTS, command_extra_table);
}  // namespace l10n
