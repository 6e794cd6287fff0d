/*
 * Defines the table for command_texts(), separate from the one behind command_extra().
 */
#include "l10n/command_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(CommandTexts, L10N_COMMAND_TEXTS, command_table);
}  // namespace l10n
