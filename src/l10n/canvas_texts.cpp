/*
 * Provides the table canvas() indexes with the current UI language.
 */
#include "l10n/canvas_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(CanvasTexts, L10N_CANVAS_TEXTS, canvas_table);
}  // namespace l10n
