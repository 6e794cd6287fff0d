/*
 * Creates the tab and prompt records, one per language, for editor().
 */
#include "l10n/editor_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(EditorTexts, L10N_EDITOR_TEXTS, editor_table);
}  // namespace l10n
