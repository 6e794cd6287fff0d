/*
 * Defines the inspector's table once; its header only declares it extern.
 */
#include "l10n/inspector_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(InspectorTexts, L10N_INSPECTOR_TEXTS, inspector_table);
}  // namespace l10n
