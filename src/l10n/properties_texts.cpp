/*
 * Defines properties_table, whose record for the current language properties() returns.
 */
#include "l10n/properties_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(PropertiesTexts, L10N_PROPERTIES_TEXTS, properties_table);
}  // namespace l10n
