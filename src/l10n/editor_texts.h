#pragma once
// Texts of the editor's tabs and prompts.
#include "l10n/l10n.h"

#include "l10n/editor_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(EditorTexts, L10N_EDITOR_TEXTS);
extern const Table<EditorTexts> editor_table;
inline const EditorTexts& editor() {
    return editor_table.current();
}
}  // namespace l10n
