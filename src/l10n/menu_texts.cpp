/*
 * Defines menu_table, the extern table that menu() reads from.
 */
#include "l10n/menu_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(MenuTexts, L10N_MENU_TEXTS, menu_table);
}  // namespace l10n
