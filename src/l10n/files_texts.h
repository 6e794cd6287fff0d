#pragma once
// Texts of opening, saving, placing and reverting pictures in the editor.
#include "l10n/l10n.h"

#include "l10n/files_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(FilesTexts, L10N_FILES_TEXTS);
extern const Table<FilesTexts> files_table;
inline const FilesTexts& files() {
    return files_table.current();
}
}  // namespace l10n
