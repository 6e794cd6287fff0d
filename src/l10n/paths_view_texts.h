#pragma once
// The layers panel's Paths view: its work path row, its empty state and its buttons' tips.
#include "l10n/l10n.h"

#include "l10n/paths_view_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(PathsViewTexts, L10N_PATHS_VIEW_TEXTS);
extern const Table<PathsViewTexts> paths_view_table;
inline const PathsViewTexts& paths_view() {
    return paths_view_table.current();
}
}  // namespace l10n
