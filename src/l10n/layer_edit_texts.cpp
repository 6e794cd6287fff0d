/*
 * Defines layer_edit_table, whose current record layer_edit() hands out by reference.
 */
#include "l10n/layer_edit_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(LayerEditTexts, L10N_LAYER_EDIT_TEXTS, layer_edit_table);
}  // namespace l10n
