#pragma once
// The on-device models' own texts: what each model is called and asks before its download, the
// language names of translation models, the size units, the download's toasts and question,
// and the toasts of Select Subject and Remove Background.
#include "l10n/l10n.h"

#include "l10n/models_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(ModelsTexts, L10N_MODELS_TEXTS);
extern const Table<ModelsTexts> models_table;
inline const ModelsTexts& models_texts() {
    return models_table.current();
}
}  // namespace l10n
