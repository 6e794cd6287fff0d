#pragma once
// The rows of the adjustment settings: one label per setting of every adjustment kind, and the
// label of the steps the properties panel's adjustment controls make.
#include "l10n/l10n.h"

#include "l10n/adjust_row_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(AdjustRowTexts, L10N_ADJUST_ROW_TEXTS);
extern const Table<AdjustRowTexts> adjust_row_table;
inline const AdjustRowTexts& adjust_rows() {
    return adjust_row_table.current();
}
}  // namespace l10n
