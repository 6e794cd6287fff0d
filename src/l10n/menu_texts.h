#pragma once
// Labels of the editor's menu bar that the shell's texts do not already hold.
#include "l10n/l10n.h"

#include "l10n/menu_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(MenuTexts, L10N_MENU_TEXTS);
extern const Table<MenuTexts> menu_table;
inline const MenuTexts& menu() {
    return menu_table.current();
}
}  // namespace l10n
