#pragma once
// The colour controls' texts: the custom-colour swatch, the picker's rows and its Apply button.
#include "l10n/l10n.h"

// clang-format off
#define L10N_COLOR_TEXTS(X)                                                                       \
    X(custom_color, "Custom colour", "Eigene Farbe", "Couleur personnalisée",                     \
      "Color personalizado", "Egyéni szín", "Vlastná farba", "Culoare personalizată")             \
    X(recently_used, "Recently used", "Zuletzt verwendet", "Utilisées récemment",                 \
      "Usados recientemente", "Legutóbb használt", "Nedávno použité", "Utilizate recent")         \
    X(apply, "Apply", "Anwenden", "Appliquer", "Aplicar", "Alkalmaz", "Použiť", "Aplică")         \
    X(hue, "Hue", "Farbton", "Teinte", "Tono", "Színárnyalat", "Odtieň", "Nuanță")                \
    X(saturation, "Saturation", "Sättigung", "Saturation", "Saturación", "Telítettség",           \
      "Sýtosť", "Saturație")                                                                      \
    X(brightness, "Brightness", "Helligkeit", "Luminosité", "Brillo", "Fényerő", "Jas",           \
      "Luminozitate")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(ColorTexts, L10N_COLOR_TEXTS);
extern const Table<ColorTexts> color_table;
inline const ColorTexts& color() {
    return color_table.current();
}
}  // namespace l10n
