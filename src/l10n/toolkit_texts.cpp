/*
 * Defines toolkit_table, the storage behind the inline accessor toolkit().
 */
#include "l10n/toolkit_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(ToolkitTexts, L10N_TOOLKIT_TEXTS, toolkit_table);
}  // namespace l10n
