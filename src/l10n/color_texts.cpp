/*
 * Fills one ColorTexts record per language from a single row list.
 */
#include "l10n/color_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(ColorTexts, L10N_COLOR_TEXTS, color_table);
}  // namespace l10n
