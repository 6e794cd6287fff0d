/*
 * Provides the single definition of layers_panel_table, which layers_panel() reads.
 */
#include "l10n/layers_panel_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(LayersPanelTexts, L10N_LAYERS_PANEL_TEXTS, layers_panel_table);
}  // namespace l10n
