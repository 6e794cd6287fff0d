/*
 * Defines paths_view_table, which backs the inline accessor paths_view().
 */
#include "l10n/paths_view_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(PathsViewTexts, L10N_PATHS_VIEW_TEXTS, paths_view_table);
}  // namespace l10n
