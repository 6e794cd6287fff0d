/*
 * Defines the file-task results' texts, which file_tasks() looks up by language.
 */
#include "l10n/file_task_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(FileTaskTexts, L10N_FILE_TASK_TEXTS, file_task_table);
}  // namespace l10n
