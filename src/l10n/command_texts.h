#pragma once
// Step labels and notices of the Edit, Image, Select, Layer and View commands.
#include "l10n/l10n.h"

#define L10N_COMMAND_TEXTS(X)                                                                      \
    X(mirror_layer, "Mirror layer", "Ebene spiegeln", "Miroir du calque", "Reflejar capa",         \
      "Réteg tükrözése", "Zrkadlenie vrstvy", "Oglindire strat")                                   \
    X(delete_pixels, "Delete", "Löschen", "Supprimer", "Eliminar", "Törlés", "Odstránenie",        \
      "Ștergere")                                                                                  \
    X(arrange, "Arrange", "Anordnen", "Disposition", "Organizar", "Elrendezés", "Usporiadanie",    \
      "Aranjare")                                                                                  \
    X(merge_down, "Merge down", "Nach unten zusammenfügen", "Fusionner avec le calque inférieur",  \
      "Combinar hacia abajo", "Egyesítés lefelé", "Zlúčenie nadol", "Îmbinare în jos")             \
    X(merge_visible, "Merge visible", "Sichtbare zusammenfügen", "Fusionner les calques visibles", \
      "Combinar visibles", "Láthatók egyesítése", "Zlúčenie viditeľných", "Îmbinare vizibile")     \
    X(flatten, "Flatten", "Auf eine Ebene reduzieren", "Aplatissement", "Acoplar",                 \
      "Egyesítés egy rétegre", "Zlúčenie do jednej vrstvy", "Aplatizare")                          \
    X(turn_into_pixels, "Turn into pixels", "In Pixel umwandeln", "Conversion en pixels",          \
      "Convertir en píxeles", "Képpontokká alakítás", "Premena na pixely",                         \
      "Transformare în pixeli")                                                                    \
    X(group, "Group", "Gruppe", "Groupe", "Grupo", "Csoport", "Skupina", "Grup")                   \
    X(select_all, "Select all", "Alles auswählen", "Tout sélectionner", "Seleccionar todo",        \
      "Az összes kijelölése", "Vybrať všetko", "Selectare totală")                                 \
    X(invert_selection, "Invert selection", "Auswahl umkehren", "Inverser la sélection",           \
      "Invertir selección", "Kijelölés megfordítása", "Obrátenie výberu", "Inversare selecție")    \
    X(reselect, "Reselect", "Erneut auswählen", "Resélectionner", "Volver a seleccionar",          \
      "Újbóli kijelölés", "Opätovný výber", "Reselectare")                                         \
    X(change_colours, "Change colours", "Farben ändern", "Modification des couleurs",              \
      "Cambiar colores", "Színek módosítása", "Zmena farieb", "Schimbare culori")                  \
    X(crop, "Crop", "Zuschneiden", "Recadrage", "Recortar", "Körbevágás", "Orezanie", "Decupare")  \
    X(trim, "Trim", "Ränder abschneiden", "Rognage", "Recortar bordes", "Szélek levágása",         \
      "Orezanie okrajov", "Tăiere margini")                                                        \
    X(guide, "Guide", "Hilfslinie", "Repère", "Guía", "Segédvonal", "Vodiaca čiara", "Ghidaj")     \
    X(applying, "Applying {step}…", "{step} wird angewendet…", "Application de {step}…",           \
      "Aplicando {step}…", "{step} alkalmazása…", "Používa sa {step}…", "Se aplică {step}…")       \
    X(pasted, "Pasted", "Eingefügt", "Collé", "Pegado", "Beillesztve", "Vložené", "Lipit")         \
    X(no_clipboard_picture, "There is no picture on the clipboard.",                               \
      "In der Zwischenablage ist kein Bild.", "Le presse-papiers ne contient aucune image.",       \
      "No hay ninguna imagen en el portapapeles.", "A vágólapon nincs kép.",                       \
      "Schránka neobsahuje žiadny obrázok.", "Nu există nicio imagine în clipboard.")

namespace l10n {
L10N_DECLARE_GROUP(CommandTexts, L10N_COMMAND_TEXTS);
extern const Table<CommandTexts> command_table;
inline const CommandTexts& command_texts() {
    return command_table.current();
}
}  // namespace l10n
