#pragma once
// Texts of the ends of the editor's file tasks: saving, exporting, loading a saved selection.
#include "l10n/l10n.h"

#include "l10n/file_task_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(FileTaskTexts, L10N_FILE_TASK_TEXTS);
extern const Table<FileTaskTexts> file_task_table;
inline const FileTaskTexts& file_tasks() {
    return file_task_table.current();
}
}  // namespace l10n
