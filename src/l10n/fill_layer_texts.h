#pragma once
// Texts of fill layers: the names of the pattern kinds a pattern layer can repeat.
#include "l10n/l10n.h"

#include "l10n/fill_layer_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(FillLayerTexts, L10N_FILL_LAYER_TEXTS);
extern const Table<FillLayerTexts> fill_layer_table;
inline const FillLayerTexts& fill_layers() {
    return fill_layer_table.current();
}
}  // namespace l10n
