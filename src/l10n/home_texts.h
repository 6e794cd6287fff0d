#pragma once
// The start screen's texts, and the editor's answers it shows: size presets and guide steps.
#include "l10n/l10n.h"

#include "l10n/home_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(HomeTexts, L10N_HOME_TEXTS);
extern const Table<HomeTexts> home_table;
inline const HomeTexts& home() {
    return home_table.current();
}
}  // namespace l10n
