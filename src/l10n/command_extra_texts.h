#pragma once
// Step labels and notices of the mask, selection, channel, centring and liquify commands.
#include "l10n/l10n.h"

#define L10N_COMMAND_EXTRA_TEXTS(X)                                                                       \
    X(centre, "Centre", "Zentrieren", "Centrage", "Centrar", "Középre igazítás", "Vycentrovanie",         \
      "Centrare")                                                                                         \
    X(liquify_turned_into_pixels,                                                                         \
      "The layer was turned into pixels so it can be pushed around. Undo brings the editable "            \
      "layer back.",                                                                                      \
      "Die Ebene wurde in Pixel umgewandelt, damit sie sich verschieben lässt. Rückgängig holt "       \
      "die bearbeitbare Ebene zurück.",                                                                   \
      "Le calque a été converti en pixels pour pouvoir être déformé. Annuler rétablit le calque "   \
      "modifiable.",                                                                                      \
      "La capa se ha convertido en píxeles para poder deformarla. Deshacer recupera la capa "            \
      "editable.",                                                                                        \
      "A réteg képpontokká alakult, hogy el lehessen tolni. A visszavonás visszahozza a "             \
      "szerkeszthető réteget.",                                                                           \
      "Vrstva sa premenila na pixely, aby sa dala posúvať. Späť vráti upraviteľnú vrstvu.",               \
      "Stratul a fost transformat în pixeli ca să poată fi deformat. Anularea readuce stratul "        \
      "editabil.")                                                                                        \
    X(liquify_pictures_only,                                                                              \
      "Liquify works on picture layers only. Turn this layer into pixels first (Layer, "                  \
      "Rasterize).",                                                                                      \
      "Verflüssigen wirkt nur auf Bildebenen. Wandeln Sie diese Ebene zuerst in Pixel um "               \
      "(Ebene, Rastern).",                                                                                \
      "La liquéfaction ne s’applique qu’aux calques d’image. Convertissez d’abord ce calque en " \
      "pixels (Calque, Pixelliser).",                                                                     \
      "Licuar solo funciona en capas de imagen. Convierte antes esta capa en píxeles (Capa, "            \
      "Rasterizar).",                                                                                     \
      "A folyósítás csak képrétegeken működik. Előbb alakítsa ezt a réteget képpontokká "     \
      "(Réteg, Raszterizálás).",                                                                          \
      "Skvapalnenie funguje len na obrazových vrstvách. Najprv túto vrstvu premeňte na pixely "       \
      "(Vrstva, Rastrovať).",                                                                             \
      "Lichefierea funcționează doar pe straturi de imagine. Transformați mai întâi acest strat "    \
      "în pixeli (Strat, Rasterizare).")                                                                  \
    X(liquify_hint, "Liquify: drag over the picture. Enter applies, Esc cancels.",                        \
      "Verflüssigen: Ziehen Sie über das Bild. Eingabe wendet an, Esc bricht ab.",                        \
      "Liquéfier : faites glisser sur l’image. Entrée applique, Échap annule.",                           \
      "Licuar: arrastra sobre la imagen. Intro aplica, Esc cancela.",                                     \
      "Folyósítás: húzzon a képen. Az Enter alkalmazza, az Esc elveti.",                                  \
      "Skvapalnenie: ťahajte po obrázku. Enter použije, Esc zruší.",                                      \
      "Lichefiere: trageți peste imagine. Enter aplică, Esc anulează.")                                   \
    X(quick_mask_on,                                                                                      \
      "Quick mask: paint with white to select, with black to take away. Press Q to finish.",              \
      "Schnellmaske: Mit Weiß malen wählt aus, mit Schwarz nimmt weg. Drücken Sie Q zum "              \
      "Beenden.",                                                                                         \
      "Masque rapide : peignez en blanc pour sélectionner, en noir pour retirer. Appuyez sur Q "         \
      "pour terminer.",                                                                                   \
      "Máscara rápida: pinta con blanco para seleccionar y con negro para quitar. Pulsa Q para "        \
      "terminar.",                                                                                        \
      "Gyorsmaszk: fehérrel festve kijelöl, feketével elvesz. A befejezéshez nyomja meg a Q-t.",          \
      "Rýchla maska: maľovaním bielou vyberáte, čiernou uberáte. Stlačením Q skončíte.",                  \
      "Mască rapidă: pictați cu alb pentru a selecta, cu negru pentru a elimina. Apăsați Q "         \
      "pentru a termina.")                                                                                \
    X(quick_mask_off, "Quick mask finished. The painted area is now the selection.",                      \
      "Schnellmaske beendet. Der bemalte Bereich ist jetzt die Auswahl.",                                 \
      "Masque rapide terminé. La zone peinte est maintenant la sélection.",                               \
      "Máscara rápida terminada. La zona pintada es ahora la selección.",                                 \
      "A gyorsmaszk kész. A festett terület most a kijelölés.",                                           \
      "Rýchla maska je hotová. Namaľovaná oblasť je teraz výber.",                                        \
      "Masca rapidă s-a încheiat. Zona pictată este acum selecția.")                                      \
    X(save_selection, "Save selection", "Auswahl speichern", "Enregistrement de la sélection",            \
      "Guardar selección", "Kijelölés mentése", "Uloženie výberu", "Salvare selecție")                    \
    X(saved_selection_stem, "Saved selection", "Gespeicherte Auswahl", "Sélection enregistrée",           \
      "Selección guardada", "Mentett kijelölés", "Uložený výber", "Selecție salvată")                     \
    X(selection_saved, "Selection saved as {name}. Find it under Layers, Channels.",                      \
      "Auswahl als {name} gespeichert. Sie finden sie unter Ebenen, Kanäle.",                             \
      "Sélection enregistrée sous {name}. Elle se trouve dans Calques, Couches.",                         \
      "Selección guardada como {name}. Está en Capas, Canales.",                                          \
      "A kijelölés mentve: {name}. A Rétegek, Csatornák alatt találja.",                                  \
      "Výber je uložený ako {name}. Nájdete ho vo Vrstvy, Kanály.",                                       \
      "Selecția a fost salvată ca {name}. O găsiți la Straturi, Canale.")                                 \
    X(no_selection_to_save, "There is no selection to save. Select something first.",                     \
      "Es gibt keine Auswahl zum Speichern. Wählen Sie zuerst etwas aus.",                                \
      "Il n’y a aucune sélection à enregistrer. Sélectionnez d’abord quelque chose.",                     \
      "No hay ninguna selección que guardar. Selecciona algo primero.",                                   \
      "Nincs menthető kijelölés. Előbb jelöljön ki valamit.",                                             \
      "Nie je čo uložiť. Najprv niečo vyberte.",                                                          \
      "Nu există nicio selecție de salvat. Selectați mai întâi ceva.")                                    \
    X(soft_edge, "Soft edge", "Weiche Kante", "Contour progressif", "Borde suave", "Lágy szél",           \
      "Mäkký okraj", "Margine moale")                                                                     \
    X(grow, "Grow", "Erweitern", "Dilatation", "Expandir", "Bővítés", "Rozšírenie", "Extindere")          \
    X(shrink, "Shrink", "Verkleinern", "Contraction", "Contraer", "Szűkítés", "Zúženie",                  \
      "Restrângere")                                                                                      \
    X(border, "Border", "Rand", "Bordure", "Borde", "Keret", "Okraj", "Bordură")                          \
    X(smooth, "Smooth", "Glätten", "Lissage", "Suavizar", "Simítás", "Vyhladenie", "Netezire")            \
    X(link_mask, "Link mask", "Maske verbinden", "Liaison du masque", "Vincular máscara",                 \
      "Maszk csatolása", "Prepojenie masky", "Legare mască")

namespace l10n {
L10N_DECLARE_GROUP(CommandExtraTexts, L10N_COMMAND_EXTRA_TEXTS);
extern const Table<CommandExtraTexts> command_extra_table;
inline const CommandExtraTexts& command_extra() {
    return command_extra_table.current();
}
}  // namespace l10n
