#pragma once
// Step labels of the layer edits made in one go and of the layer changes the panels queue.
#include "l10n/l10n.h"

#include "l10n/layer_edit_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(LayerEditTexts, L10N_LAYER_EDIT_TEXTS);
extern const Table<LayerEditTexts> layer_edit_table;
inline const LayerEditTexts& layer_edit() {
    return layer_edit_table.current();
}
}  // namespace l10n
