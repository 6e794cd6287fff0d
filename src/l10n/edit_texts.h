#pragma once
// Why an edit of the picture was refused, and the texts the image operations give new layers.
#include "l10n/l10n.h"

#include "l10n/edit_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(EditTexts, L10N_EDIT_TEXTS);
extern const Table<EditTexts> edit_table;
inline const EditTexts& edit() {
    return edit_table.current();
}
}  // namespace l10n
