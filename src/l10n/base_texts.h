#pragma once
// The four texts shared by the window chrome and the dialogs of the widget library.
#include "l10n/l10n.h"

#define L10N_BASE_TEXTS(X)                                                                \
    X(ok, "OK", "OK", "OK", "Aceptar", "OK", "OK", "OK")                                  \
    X(cancel, "Cancel", "Abbrechen", "Annuler", "Cancelar", "Mégse", "Zrušiť", "Anulare") \
    X(close, "Close", "Schließen", "Fermer", "Cerrar", "Bezárás", "Zavrieť", "Închide")   \
    X(menu, "Menu", "Menü", "Menu", "Menú", "Menü", "Ponuka", "Meniu")

namespace l10n {
L10N_DECLARE_GROUP(BaseTexts, L10N_BASE_TEXTS);
extern const Table<BaseTexts> base_table;
inline const BaseTexts& base() {
    return base_table.current();
}
}  // namespace l10n
