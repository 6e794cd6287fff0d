#pragma once
// Texts of the canvas tools: the history labels of strokes, selections and moves, and the
// notices a stroke or a press shows.
#include "l10n/l10n.h"

#define L10N_CANVAS_TOOL_TEXTS(X)                                                                         \
    X(step_paint, "Paint", "Malen", "Peinture", "Pintar", "Festés", "Maľovanie", "Pictare")               \
    X(step_remove_spots, "Remove spots", "Flecken entfernen", "Retirer les taches",                       \
      "Quitar manchas", "Foltok eltávolítása", "Odstránenie škvŕn", "Eliminare pete")                     \
    X(step_clone, "Clone", "Klonen", "Cloner", "Clonar", "Klónozás", "Klonovanie", "Clonare")             \
    X(step_replace_colour, "Replace colour", "Farbe ersetzen", "Remplacer la couleur",                    \
      "Reemplazar color", "Szín cseréje", "Nahradenie farby", "Înlocuire culoare")                        \
    X(step_paint_back, "Paint back", "Zurückmalen", "Repeindre l’original", "Repintar original",          \
      "Visszafestés", "Spätné maľovanie", "Pictare înapoi")                                               \
    X(step_erase, "Erase", "Radieren", "Gommer", "Borrar", "Radírozás", "Gumovanie", "Ștergere")          \
    X(step_soften, "Soften", "Weichzeichnen", "Adoucir", "Suavizar", "Lágyítás", "Zmäkčenie",             \
      "Estompare")                                                                                        \
    X(step_sharpen, "Sharpen", "Schärfen", "Renforcer la netteté", "Enfocar", "Élesítés",                 \
      "Zaostrenie", "Accentuare")                                                                         \
    X(step_smudge, "Smudge", "Verwischen", "Étaler", "Difuminar", "Elmosás", "Rozmazanie",                \
      "Întindere")                                                                                        \
    X(step_lighten, "Lighten", "Aufhellen", "Éclaircir", "Aclarar", "Világosítás", "Zosvetlenie",         \
      "Luminare")                                                                                         \
    X(step_darken, "Darken", "Abdunkeln", "Assombrir", "Oscurecer", "Sötétítés", "Stmavenie",             \
      "Întunecare")                                                                                       \
    X(step_colour_strength, "Colour strength", "Farbstärke", "Intensité des couleurs",                    \
      "Intensidad del color", "Színerősség", "Sýtosť farieb", "Intensitatea culorii")                     \
    X(step_select, "Select", "Auswählen", "Sélectionner", "Seleccionar", "Kijelölés", "Výber",            \
      "Selectare")                                                                                        \
    X(step_deselect, "Deselect", "Auswahl aufheben", "Désélectionner", "Deseleccionar",                   \
      "Kijelölés megszüntetése", "Zrušenie výberu", "Deselectare")                                        \
    X(step_select_by_painting, "Select by painting", "Auswahl durch Malen",                               \
      "Sélection au pinceau", "Selección pintando", "Kijelölés festéssel", "Výber maľovaním",             \
      "Selecție prin pictare")                                                                            \
    X(step_paint_selection, "Paint selection", "Auswahl malen", "Peindre la sélection",                   \
      "Pintar la selección", "Kijelölés festése", "Maľovanie výberu", "Pictarea selecției")               \
    X(step_move, "Move", "Verschieben", "Déplacer", "Mover", "Mozgatás", "Presun", "Mutare")              \
    X(step_opacity, "Opacity", "Deckkraft", "Opacité", "Opacidad", "Átlátszatlanság", "Krytie",           \
      "Opacitate")                                                                                        \
    X(step_guide, "Guide", "Hilfslinie", "Repère", "Guía", "Segédvonal", "Vodiaca čiara",                 \
      "Ghidaj")                                                                                           \
    X(step_transform, "Transform", "Transformieren", "Transformation", "Transformar",                     \
      "Átalakítás", "Transformácia", "Transformare")                                                      \
    X(step_crop, "Crop", "Zuschneiden", "Recadrage", "Recortar", "Körbevágás", "Orezanie",                \
      "Decupare")                                                                                         \
    X(clone_hint, "Hold Alt and click a good area first to choose where to copy from.",                   \
      "Halten Sie Alt gedrückt und klicken Sie zuerst auf eine gute Stelle, um zu wählen, "             \
      "woher kopiert wird.",                                                                              \
      "Maintenez Alt et cliquez d’abord sur une zone correcte pour choisir d’où copier.",                 \
      "Mantenga pulsada Alt y haga clic primero en una zona buena para elegir de dónde copiar.",          \
      "Tartsa lenyomva az Alt billentyűt, és előbb kattintson egy jó területre, hogy kiválassza, "  \
      "honnan másoljon.",                                                                                 \
      "Podržte Alt a najprv kliknite na dobré miesto, aby ste vybrali, odkiaľ sa bude kopírovať.",        \
      "Țineți apăsat Alt și faceți mai întâi clic pe o zonă bună pentru a alege de unde se "     \
      "copiază.")                                                                                         \
    X(quick_mask_hint, "In quick mask, paint with the brush, the pencil or the eraser.",                  \
      "In der Schnellmaske malen Sie mit dem Pinsel, dem Buntstift oder dem Radierer.",                   \
      "En masque rapide, peignez avec le pinceau, le crayon ou la gomme.",                                \
      "En la máscara rápida, pinte con el pincel, el lápiz o el borrador.",                               \
      "Gyorsmaszkban az ecsettel, a ceruzával vagy a radírral fessen.",                                   \
      "V rýchlej maske maľujte štetcom, ceruzkou alebo gumou.",                                           \
      "În masca rapidă, pictați cu pensula, creionul sau radiera.")                                       \
    X(outside_picture, "Nothing was painted because the stroke was outside the picture.",                 \
      "Es wurde nichts gemalt, weil der Strich außerhalb des Bildes lag.",                                \
      "Rien n’a été peint, car le trait était en dehors de l’image.",                                     \
      "No se pintó nada porque el trazo quedó fuera de la imagen.",                                       \
      "Semmi sem lett festve, mert a vonás a képen kívül volt.",                                          \
      "Nič sa nenamaľovalo, pretože ťah bol mimo obrázka.",                                               \
      "Nu s-a pictat nimic, deoarece tușa a fost în afara imaginii.")                                     \
    X(outside_selection,                                                                                  \
      "Nothing was painted because the stroke was outside the selected area. Paint inside it, "           \
      "or clear the selection.",                                                                          \
      "Es wurde nichts gemalt, weil der Strich außerhalb des ausgewählten Bereichs lag. Malen "         \
      "Sie darin oder heben Sie die Auswahl auf.",                                                        \
      "Rien n’a été peint, car le trait était en dehors de la zone sélectionnée. Peignez à "      \
      "l’intérieur ou supprimez la sélection.",                                                           \
      "No se pintó nada porque el trazo quedó fuera de la zona seleccionada. Pinte dentro de "          \
      "ella o quite la selección.",                                                                       \
      "Semmi sem lett festve, mert a vonás a kijelölt területen kívül volt. Fessen azon belül, "    \
      "vagy szüntesse meg a kijelölést.",                                                                 \
      "Nič sa nenamaľovalo, pretože ťah bol mimo vybranej oblasti. Maľujte v nej alebo zrušte "     \
      "výber.",                                                                                           \
      "Nu s-a pictat nimic, deoarece tușa a fost în afara zonei selectate. Pictați în interiorul "    \
      "ei sau anulați selecția.")                                                                         \
    X(hidden_layer,                                                                                       \
      "You painted on a layer that is turned off. Turn it on in Layers to see the "                       \
      "paint.",                                                                                           \
      "Sie haben auf einer ausgeblendeten Ebene gemalt. Blenden Sie sie unter Ebenen ein, um die "        \
      "Farbe zu sehen.",                                                                                  \
      "Vous avez peint sur un calque masqué. Affichez-le dans Calques pour voir la peinture.",            \
      "Ha pintado en una capa oculta. Actívela en Capas para ver la pintura.",                            \
      "Kikapcsolt rétegre festett. Kapcsolja be a Rétegek között, hogy lássa a festéket.",                \
      "Maľovali ste na vypnutú vrstvu. Zapnite ju vo Vrstvách, aby ste farbu videli.",                    \
      "Ați pictat pe un strat oprit. Porniți-l în Straturi pentru a vedea culoarea.")                     \
    X(covered_layer,                                                                                      \
      "“{above}” sits on top and covers what you painted. Hide it, or pick a "                        \
      "layer above it.",                                                                                  \
      "„{above}“ liegt darüber und verdeckt, was Sie gemalt haben. Blenden Sie sie aus oder "        \
      "wählen Sie eine Ebene darüber.",                                                                   \
      "« {above} » se trouve au-dessus et couvre ce que vous avez peint. Masquez-le ou "                \
      "choisissez un calque au-dessus.",                                                                  \
      "«{above}» está encima y tapa lo que ha pintado. Ocúltela o elija una capa superior.",              \
      "A(z) „{above}” felül van, és eltakarja, amit festett. Rejtse el, vagy válasszon egy "       \
      "fölötte lévő réteget.",                                                                            \
      "„{above}“ leží navrchu a zakrýva, čo ste namaľovali. Skryte ju alebo vyberte vrstvu nad " \
      "ňou.",                                                                                             \
      "„{above}” se află deasupra și acoperă ce ați pictat. Ascundeți-l sau alegeți un strat "  \
      "de deasupra.")                                                                                     \
    X(source_set, "Source set. Now paint where it should go.",                                            \
      "Quelle gesetzt. Malen Sie jetzt dort, wo sie hin soll.",                                           \
      "Source définie. Peignez maintenant là où elle doit aller.",                                        \
      "Origen fijado. Ahora pinte donde debe ir.",                                                        \
      "Forrás beállítva. Most fessen oda, ahová kerülnie kell.",                                          \
      "Zdroj nastavený. Teraz maľujte tam, kam má ísť.",                                                  \
      "Sursă setată. Acum pictați unde trebuie să ajungă.")                                               \
    X(opacity_value, "Opacity {value} %", "Deckkraft {value} %", "Opacité {value} %",                     \
      "Opacidad {value} %", "Átlátszatlanság {value} %", "Krytie {value} %",                              \
      "Opacitate {value} %")

namespace l10n {
L10N_DECLARE_GROUP(CanvasToolTexts, L10N_CANVAS_TOOL_TEXTS);
extern const Table<CanvasToolTexts> canvas_tool_table;
inline const CanvasToolTexts& canvas_tools() {
    return canvas_tool_table.current();
}
}  // namespace l10n
