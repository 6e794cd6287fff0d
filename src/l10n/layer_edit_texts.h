#pragma once
// Step labels of the layer edits made in one go and of the layer changes the panels queue.
#include "l10n/l10n.h"

#define L10N_LAYER_EDIT_TEXTS(X)                                                                  \
    X(cut, "Cut", "Ausschneiden", "Couper", "Cortar", "Kivágás", "Vystrihnutie", "Decupare")      \
    X(fill, "Fill", "Füllen", "Remplissage", "Relleno", "Kitöltés", "Výplň", "Umplere")           \
    X(fill_from_surroundings, "Fill from surroundings", "Aus Umgebung füllen",                    \
      "Remplir d’après les alentours", "Rellenar según el entorno", "Kitöltés a környezetből",    \
      "Výplň podľa okolia", "Umplere din împrejurimi")                                            \
    X(show_inside_below, "Show inside the layer below", "Nur in der Ebene darunter zeigen",       \
      "Afficher dans le calque inférieur", "Mostrar dentro de la capa inferior",                  \
      "Megjelenítés az alatta lévő rétegen belül", "Zobraziť vnútri vrstvy pod ňou",              \
      "Afișare în interiorul stratului de dedesubt")                                              \
    X(lock, "Lock", "Sperren", "Verrouillage", "Bloquear", "Zárolás", "Zamknutie", "Blocare")     \
    X(mask, "Mask", "Maske", "Masque", "Máscara", "Maszk", "Maska", "Mască")                      \
    X(select, "Select", "Auswählen", "Sélection", "Seleccionar", "Kijelölés", "Výber",            \
      "Selectare")                                                                                \
    X(adjust, "Adjust", "Anpassen", "Réglage", "Ajustar", "Korrekció", "Úprava", "Ajustare")      \
    X(change_fill, "Change fill", "Füllung ändern", "Modifier le remplissage", "Cambiar relleno", \
      "Kitöltés módosítása", "Zmena výplne", "Schimbare umplere")                                 \
    X(change_shape, "Change shape", "Form ändern", "Modifier la forme", "Cambiar forma",          \
      "Alakzat módosítása", "Zmena tvaru", "Schimbare formă")

namespace l10n {
L10N_DECLARE_GROUP(LayerEditTexts, L10N_LAYER_EDIT_TEXTS);
extern const Table<LayerEditTexts> layer_edit_table;
inline const LayerEditTexts& layer_edit() {
    return layer_edit_table.current();
}
}  // namespace l10n
