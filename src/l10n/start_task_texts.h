#pragma once
// Texts the editor hands the start screen: its craft word and the cards of the guided tasks.
#include "l10n/l10n.h"

#include "l10n/start_task_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(StartTaskTexts, L10N_START_TASK_TEXTS);
extern const Table<StartTaskTexts> start_task_table;
inline const StartTaskTexts& start_tasks() {
    return start_task_table.current();
}
}  // namespace l10n
