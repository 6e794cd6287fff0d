#pragma once
// The shell's texts: application and window menus, the general settings pages, dates, and
// the update check. The record of a language goes with the BaseTexts of the same index.
#include "l10n/base_texts.h"
#include "l10n/l10n.h"

#include "l10n/shell_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ShellTexts, L10N_SHELL_TEXTS);
extern const Table<ShellTexts> shell_table;
inline const ShellTexts& shell() {
    return shell_table.current();
}
// The twelve short month names of the current language, January first.
std::vector<std::string_view> short_month_names();
}  // namespace l10n
