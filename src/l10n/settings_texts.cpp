/*
 * Defines settings_table, whose current record is reached through settings_texts().
 */
#include "l10n/settings_texts.h"

namespace l10n {

L10N_DEFINE_TABLE(SettingsTexts, L10N_SETTINGS_TEXTS, settings_table);

}  // namespace l10n
