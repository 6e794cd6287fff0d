/*
 * Holds the refusal and new-layer texts that edit() returns per language.
 */
#include "l10n/edit_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(EditTexts, L10N_EDIT_TEXTS, edit_table);
}  // namespace l10n
