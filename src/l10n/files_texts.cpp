/*
 * Backs files() with seven records whose slots come from one list.
 */
#include "l10n/files_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(FilesTexts, L10N_FILES_TEXTS, files_table);
}  // namespace l10n
