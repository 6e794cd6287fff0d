#pragma once
// The text properties panel, the curve editor and the steps their controls make.
#include "l10n/l10n.h"

#include "l10n/text_panel_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(TextPanelTexts, L10N_TEXT_PANEL_TEXTS);
extern const Table<TextPanelTexts> text_panel_table;
inline const TextPanelTexts& text_panel() {
    return text_panel_table.current();
}
}  // namespace l10n
