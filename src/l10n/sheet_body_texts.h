#pragma once
// Texts of the outline and move-by-numbers sheets and of the layer style sheet's sections.
#include "l10n/l10n.h"

// clang-format off
#define L10N_SHEET_BODY_TEXTS(X)                                                                  \
    X(stroke_inside, "Inside", "Innen", "Intérieur", "Dentro", "Belül", "Dnu", "Interior")        \
    X(stroke_centre, "Centre", "Mitte", "Centre", "Centro", "Középen", "Na stred", "Centru")     \
    X(stroke_outside, "Outside", "Außen", "Extérieur", "Fuera", "Kívül", "Von", "Exterior")      \
    X(outline_step, "Outline", "Kontur", "Contour", "Contorno", "Körvonal", "Obrys", "Contur")   \
    X(move_right, "Move right", "Nach rechts", "Vers la droite", "Mover a la derecha",             \
      "Jobbra mozgatás", "Posunúť doprava", "Mută la dreapta")                                    \
    X(move_down, "Move down", "Nach unten", "Vers le bas", "Mover hacia abajo",                    \
      "Lefelé mozgatás", "Posunúť nadol", "Mută în jos")                                          \
    X(effect_size, "Size", "Größe", "Taille", "Tamaño", "Méret", "Veľkosť", "Mărime")             \
    X(style_note, "Each effect is added as a layer next to this one, so you can change or remove it later.", \
      "Jeder Effekt wird als eigene Ebene neben dieser angelegt, damit Sie ihn später ändern oder entfernen können.", \
      "Chaque effet est ajouté comme calque à côté de celui-ci, pour que vous puissiez le modifier ou le supprimer plus tard.", \
      "Cada efecto se añade como una capa junto a esta, para que pueda cambiarlo o quitarlo más tarde.", \
      "Minden effektus külön rétegként kerül e mellé, így később módosíthatja vagy eltávolíthatja.", \
      "Každý efekt sa pridá ako vrstva vedľa tejto, takže ho môžete neskôr zmeniť alebo odstrániť.", \
      "Fiecare efect este adăugat ca strat lângă acesta, ca să îl puteți modifica sau elimina mai târziu.")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(SheetBodyTexts, L10N_SHEET_BODY_TEXTS);
extern const Table<SheetBodyTexts> sheet_body_table;
inline const SheetBodyTexts& sheet_bodies() {
    return sheet_body_table.current();
}
}  // namespace l10n
