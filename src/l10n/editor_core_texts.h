#pragma once
// Step labels of the editor's own whole-picture operations.
#include "l10n/l10n.h"

#include "l10n/editor_core_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(EditorCoreTexts, L10N_EDITOR_CORE_TEXTS);
extern const Table<EditorCoreTexts> editor_core_table;
inline const EditorCoreTexts& editor_core() {
    return editor_core_table.current();
}
}  // namespace l10n
