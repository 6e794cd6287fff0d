#pragma once
// Texts of the canvas area: the navigator's tooltip.
#include "l10n/l10n.h"

#define L10N_CANVAS_TEXTS(X)                                                                            \
    X(navigator, "Navigator", "Navigator", "Navigateur", "Navegador", "Navigátor", "Navigátor",         \
      "Navigator")                                                                                      \
    X(navigator_description,                                                                            \
      "The whole picture with a frame around what you see. Click or drag in it to move the "            \
      "view.",                                                                                          \
      "Das ganze Bild mit einem Rahmen um das, was Sie sehen. Klicken oder ziehen Sie darin, "          \
      "um die Ansicht zu verschieben.",                                                                 \
      "L’image entière avec un cadre autour de ce que vous voyez. Cliquez ou faites glisser "        \
      "dedans pour déplacer la vue.",                                                                   \
      "La imagen completa con un marco alrededor de lo que ve. Haga clic o arrastre en ella "           \
      "para mover la vista.",                                                                           \
      "A teljes kép, keretben azzal, amit lát. Kattintson vagy húzzon benne a nézet "               \
      "mozgatásához.",                                                                                  \
      "Celý obrázok s rámikom okolo toho, čo vidíte. Kliknutím alebo ťahaním v ňom posuniete " \
      "zobrazenie.",                                                                                    \
      "Întreaga imagine, cu un cadru în jurul a ceea ce vedeți. Faceți clic sau trageți în ea "   \
      "pentru a muta vederea.")

namespace l10n {
L10N_DECLARE_GROUP(CanvasTexts, L10N_CANVAS_TEXTS);
extern const Table<CanvasTexts> canvas_table;
inline const CanvasTexts& canvas() {
    return canvas_table.current();
}
}  // namespace l10n
