#pragma once
// Texts of the recorded actions: the panel's messages, the names of the layers a replay adds,
// the history label of Play and the folder run's dialogs and report.
#include "l10n/l10n.h"

#include "l10n/actions_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ActionsTexts, L10N_ACTIONS_TEXTS);
extern const Table<ActionsTexts> actions_table;
inline const ActionsTexts& actions() {
    return actions_table.current();
}
}  // namespace l10n
