/*
 * Defines live_table, from which live() takes its current record.
 */
#include "l10n/live_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(LiveTexts, L10N_LIVE_TEXTS, live_table);
}  // namespace l10n
