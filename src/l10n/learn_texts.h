#pragma once
// The Learn panel's own texts: the guide list, its rows and the article view.
#include "l10n/l10n.h"

#include "l10n/learn_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(LearnTexts, L10N_LEARN_TEXTS);
extern const Table<LearnTexts> learn_table;
inline const LearnTexts& learn() {
    return learn_table.current();
}
}  // namespace l10n
