#pragma once
// The coach marks that "Show me" of a Learn guide points with in the editor window.
#include "l10n/l10n.h"

#include "l10n/tour_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(TourTexts, L10N_TOUR_TEXTS);
extern const Table<TourTexts> tour_table;
inline const TourTexts& tour() {
    return tour_table.current();
}
}  // namespace l10n
