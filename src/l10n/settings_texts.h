#pragma once
// The settings window's own texts beyond the shell table: the General, Appearance, AI Connect,
// On-device models and About pages, the editor's Canvas and Performance pages, and the notice
// for a HEIC picture that lacks its system decoder.
#include "l10n/l10n.h"

#include "l10n/settings_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(SettingsTexts, L10N_SETTINGS_TEXTS);
extern const Table<SettingsTexts> settings_table;
inline const SettingsTexts& settings_texts() {
    return settings_table.current();
}
}  // namespace l10n
