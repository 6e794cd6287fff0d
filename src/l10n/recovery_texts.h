#pragma once
// Texts of the recovery of unsaved work after a crash.
#include "l10n/l10n.h"

#include "l10n/recovery_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(RecoveryTexts, L10N_RECOVERY_TEXTS);
extern const Table<RecoveryTexts> recovery_table;
inline const RecoveryTexts& recovery() {
    return recovery_table.current();
}
}  // namespace l10n
