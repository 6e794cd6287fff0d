#pragma once
// Texts of fill layers: the names of the pattern kinds a pattern layer can repeat.
#include "l10n/l10n.h"

#define L10N_FILL_LAYER_TEXTS(X)                                                              \
    X(pattern_checkerboard, "Checkerboard", "Schachbrett", "Damier", "Tablero de ajedrez",    \
      "Sakktábla", "Šachovnica", "Tablă de șah")                                              \
    X(pattern_stripes, "Stripes", "Streifen", "Rayures", "Rayas", "Csíkok", "Pruhy", "Dungi") \
    X(pattern_dots, "Dots", "Punkte", "Points", "Puntos", "Pöttyök", "Bodky", "Puncte")       \
    X(pattern_grid, "Grid", "Raster", "Grille", "Cuadrícula", "Rács", "Mriežka", "Grilă")

namespace l10n {
L10N_DECLARE_GROUP(FillLayerTexts, L10N_FILL_LAYER_TEXTS);
extern const Table<FillLayerTexts> fill_layer_table;
inline const FillLayerTexts& fill_layers() {
    return fill_layer_table.current();
}
}  // namespace l10n
