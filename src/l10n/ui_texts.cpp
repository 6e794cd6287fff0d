/*
 * Defines ui_table, the one table that the accessor ui() reads.
 */
#include "l10n/ui_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(UiTexts, L10N_UI_TEXTS, ui_table);
}  // namespace l10n
