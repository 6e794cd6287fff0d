/*
 * Defines the step-label records from which editor_core() takes the current language's.
 */
#include "l10n/editor_core_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(EditorCoreTexts, L10N_EDITOR_CORE_TEXTS, editor_core_table);
}  // namespace l10n
