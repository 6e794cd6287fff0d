#pragma once
// The first-run welcome over the start screen and the start screen's own four-step tour.
#include "l10n/l10n.h"

#include "l10n/welcome_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(WelcomeTexts, L10N_WELCOME_TEXTS);
extern const Table<WelcomeTexts> welcome_table;
inline const WelcomeTexts& welcome() {
    return welcome_table.current();
}
}  // namespace l10n
