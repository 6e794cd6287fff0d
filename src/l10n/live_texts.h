#pragma once
// Names the live-layer and layer-style operations give the layers they make.
#include "l10n/l10n.h"

#define L10N_LIVE_TEXTS(X)                                                                     \
    X(text_layer, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                  \
    X(shape_layer, "Shape", "Form", "Forme", "Forma", "Alakzat", "Tvar", "Formă")              \
    X(drop_shadow, "Drop shadow", "Schlagschatten", "Ombre portée", "Sombra paralela",         \
      "Vetett árnyék", "Vrhnutý tieň", "Umbră aruncată")                                       \
    X(inner_shadow, "Inner shadow", "Schatten nach innen", "Ombre interne", "Sombra interior", \
      "Belső árnyék", "Vnútorný tieň", "Umbră interioară")                                     \
    X(outer_glow, "Outer glow", "Schein nach außen", "Lueur externe", "Resplandor exterior",   \
      "Külső ragyogás", "Vonkajšia žiara", "Strălucire exterioară")                            \
    X(raised_edge, "Raised edge", "Erhabene Kante", "Bord en relief", "Borde en relieve",      \
      "Kiemelt perem", "Vystúpený okraj", "Margine în relief")                                 \
    X(outline, "Outline", "Kontur", "Contour", "Contorno", "Körvonal", "Obrys", "Contur")      \
    X(colour_over, "Colour over", "Farbüberlagerung", "Incrustation de couleur",               \
      "Superposición de color", "Színátfedés", "Prekrytie farbou", "Suprapunere de culoare")   \
    X(gradient_over, "Gradient over", "Verlaufsüberlagerung", "Incrustation de dégradé",       \
      "Superposición de degradado", "Színátmenet-átfedés", "Prekrytie prechodom",              \
      "Suprapunere de degrade")

namespace l10n {
L10N_DECLARE_GROUP(LiveTexts, L10N_LIVE_TEXTS);
extern const Table<LiveTexts> live_table;
inline const LiveTexts& live() {
    return live_table.current();
}
}  // namespace l10n
