#pragma once
// The four texts shared by the window chrome and the dialogs of the widget library.
#include "l10n/l10n.h"

#include "l10n/base_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(BaseTexts, L10N_BASE_TEXTS);
extern const Table<BaseTexts> base_table;
inline const BaseTexts& base() {
    return base_table.current();
}
}  // namespace l10n
