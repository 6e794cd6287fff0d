#pragma once
// Texts of the editor window's frame: title bar, status bar, document info, chips, hints and the
// blend-mode names of its menus.
#include "l10n/l10n.h"

#include "l10n/chrome_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ChromeTexts, L10N_CHROME_TEXTS);
extern const Table<ChromeTexts> chrome_table;
inline const ChromeTexts& chrome() {
    return chrome_table.current();
}
}  // namespace l10n
