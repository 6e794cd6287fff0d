#pragma once
// The layers panel: its view switcher, controls, toolbar and the steps its controls make.
#include "l10n/l10n.h"

#include "l10n/layers_panel_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(LayersPanelTexts, L10N_LAYERS_PANEL_TEXTS);
extern const Table<LayersPanelTexts> layers_panel_table;
inline const LayersPanelTexts& layers_panel() {
    return layers_panel_table.current();
}
}  // namespace l10n
