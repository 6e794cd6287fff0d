#pragma once
// The widget library's own texts: tour cards, tooltips, toasts, sliders, tabs and layer rows.
#include "l10n/l10n.h"

#include "l10n/ui_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(UiTexts, L10N_UI_TEXTS);
extern const Table<UiTexts> ui_table;
inline const UiTexts& ui() {
    return ui_table.current();
}
}  // namespace l10n
