/*
 * Defines tour_table, whose current record tour() returns by reference.
 */
#include "l10n/tour_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(TourTexts, L10N_TOUR_TEXTS, tour_table);
}  // namespace l10n
