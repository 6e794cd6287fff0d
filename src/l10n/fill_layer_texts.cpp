/*
 * Defines the pattern-name table; a language change alters what fill_layers() returns.
 */
#include "l10n/fill_layer_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(FillLayerTexts, L10N_FILL_LAYER_TEXTS, fill_layer_table);
}  // namespace l10n
