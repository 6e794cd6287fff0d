/*
 * Defines text_panel_table, the extern table that text_panel() reads from.
 */
#include "l10n/text_panel_texts.h"

namespace l10n {
L10N_DEFINE_TABLE(TextPanelTexts, L10N_TEXT_PANEL_TEXTS, text_panel_table);
}  // namespace l10n
