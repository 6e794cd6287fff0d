/*
 * Defines start_task_table, whose current record start_tasks() returns by reference.
 */
#include "l10n/start_task_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(StartTaskTexts, L10N_START_TASK_TEXTS, start_task_table);
}  // namespace l10n
