#pragma once
// The properties of the active layer under the layers list: the shape, fill, fixed text and
// mask sections and the adjustment section's headings.
#include "l10n/l10n.h"

// clang-format off
#define L10N_PROPERTIES_TEXTS(X)                                                                  \
    X(shape, "Shape", "Form", "Forme", "Forma", "Alakzat", "Tvar", "Formă")                       \
    X(rectangle, "Rectangle", "Rechteck", "Rectangle", "Rectángulo", "Téglalap", "Obdĺžnik",      \
      "Dreptunghi")                                                                               \
    X(rounded_rectangle, "Rounded rectangle", "Abgerundetes Rechteck", "Rectangle arrondi",       \
      "Rectángulo redondeado", "Lekerekített téglalap", "Zaoblený obdĺžnik",                      \
      "Dreptunghi rotunjit")                                                                      \
    X(ellipse, "Ellipse", "Ellipse", "Ellipse", "Elipse", "Ellipszis", "Elipsa", "Elipsă")         \
    X(polygon, "Polygon", "Vieleck", "Polygone", "Polígono", "Sokszög", "Mnohouholník",           \
      "Poligon")                                                                                  \
    X(line, "Line", "Linie", "Ligne", "Línea", "Vonal", "Čiara", "Linie")                         \
    X(fill, "Fill", "Füllung", "Remplissage", "Relleno", "Kitöltés", "Výplň", "Umplere")          \
    X(outline, "Outline", "Kontur", "Contour", "Contorno", "Körvonal", "Obrys", "Contur")         \
    X(outline_width, "Outline width", "Konturbreite", "Épaisseur du contour",                     \
      "Grosor del contorno", "Körvonal vastagsága", "Šírka obrysu", "Grosimea conturului")        \
    X(sides, "Sides", "Seiten", "Côtés", "Lados", "Oldalak", "Strany", "Laturi")                  \
    X(corner_radius, "Corner radius", "Eckenradius", "Rayon des coins", "Radio de las esquinas",  \
      "Sarkok sugara", "Polomer rohov", "Raza colțurilor")                                        \
    X(text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                           \
    X(text_fixed_note, "This text came from another app and is shown as it was saved.",           \
      "Dieser Text stammt aus einer anderen App und wird so gezeigt, wie er gespeichert wurde.",  \
      "Ce texte vient d’une autre application et s’affiche tel qu’il a été enregistré.",          \
      "Este texto viene de otra aplicación y se muestra tal como se guardó.",                     \
      "Ez a szöveg egy másik alkalmazásból származik, és úgy látszik, ahogy mentették.",          \
      "Tento text pochádza z inej aplikácie a zobrazuje sa tak, ako bol uložený.",                \
      "Acest text provine din altă aplicație și se afișează așa cum a fost salvat.")              \
    X(turn_into_pixels, "Turn into Pixels", "In Pixel umwandeln", "Convertir en pixels",          \
      "Convertir en píxeles", "Átalakítás képpontokká", "Previesť na pixely",                     \
      "Transformă în pixeli")                                                                     \
    X(mask, "Mask", "Maske", "Masque", "Máscara", "Maszk", "Maska", "Mască")                      \
    X(no_mask_note, "This layer has no mask. A mask hides parts of a layer without deleting them.", \
      "Diese Ebene hat keine Maske. Eine Maske verbirgt Teile einer Ebene, ohne sie zu löschen.", \
      "Ce calque n’a pas de masque. Un masque cache des parties d’un calque sans les supprimer.", \
      "Esta capa no tiene máscara. Una máscara oculta partes de una capa sin borrarlas.",         \
      "Ennek a rétegnek nincs maszkja. A maszk elrejti a réteg egyes részeit törlés nélkül.",     \
      "Táto vrstva nemá masku. Maska skryje časti vrstvy bez ich odstránenia.",                   \
      "Acest strat nu are mască. O mască ascunde părți ale unui strat fără să le șteargă.")       \
    X(show_all, "Show all", "Alles zeigen", "Tout afficher", "Mostrar todo", "Mindent mutat",     \
      "Zobraziť všetko", "Afișează tot")                                                          \
    X(hide_all, "Hide all", "Alles verbergen", "Tout masquer", "Ocultar todo", "Mindent elrejt",  \
      "Skryť všetko", "Ascunde tot")                                                              \
    X(mask_on_note, "The mask is on: black hides, white shows.",                                  \
      "Die Maske ist aktiv: Schwarz verbirgt, Weiß zeigt.",                                       \
      "Le masque est actif : le noir cache, le blanc montre.",                                    \
      "La máscara está activa: el negro oculta, el blanco muestra.",                              \
      "A maszk be van kapcsolva: a fekete elrejt, a fehér megmutat.",                             \
      "Maska je zapnutá: čierna skrýva, biela zobrazuje.",                                        \
      "Masca este activă: negrul ascunde, albul arată.")                                          \
    X(mask_off_note, "The mask is off for now.", "Die Maske ist vorerst aus.",                    \
      "Le masque est désactivé pour l’instant.", "La máscara está desactivada por ahora.",        \
      "A maszk egyelőre ki van kapcsolva.", "Maska je zatiaľ vypnutá.",                           \
      "Masca este oprită deocamdată.")                                                            \
    X(paint_mask, "Paint the mask", "Die Maske malen", "Peindre le masque", "Pintar la máscara",  \
      "A maszk festése", "Maľovať masku", "Pictează masca")                                       \
    X(paint_mask_hint, "Brushes paint on the mask: black hides, white brings back.",              \
      "Pinsel malen auf die Maske: Schwarz verbirgt, Weiß holt zurück.",                          \
      "Les pinceaux peignent sur le masque : le noir cache, le blanc fait revenir.",              \
      "Los pinceles pintan en la máscara: el negro oculta, el blanco recupera.",                  \
      "Az ecsetek a maszkra festenek: a fekete elrejt, a fehér visszahoz.",                       \
      "Štetce maľujú na masku: čierna skrýva, biela vracia späť.",                                \
      "Pensulele pictează pe mască: negrul ascunde, albul readuce.")                              \
    X(mask_on, "Mask on", "Maske an", "Masque actif", "Máscara activa", "Maszk bekapcsolva",      \
      "Maska zapnutá", "Mască activă")                                                            \
    X(select_from_mask, "Select from mask", "Aus Maske auswählen", "Sélectionner depuis le masque", \
      "Seleccionar desde la máscara", "Kijelölés a maszkból", "Vybrať z masky",                   \
      "Selectează din mască")                                                                     \
    X(apply_mask, "Apply mask", "Maske anwenden", "Appliquer le masque", "Aplicar máscara",       \
      "Maszk alkalmazása", "Použiť masku", "Aplică masca")                                        \
    X(delete_mask, "Delete mask", "Maske löschen", "Supprimer le masque", "Eliminar máscara",     \
      "Maszk törlése", "Odstrániť masku", "Șterge masca")                                         \
    X(first_colour, "First colour", "Erste Farbe", "Première couleur", "Primer color",           \
      "Első szín", "Prvá farba", "Prima culoare")                                                 \
    X(second_colour, "Second colour", "Zweite Farbe", "Deuxième couleur", "Segundo color",       \
      "Második szín", "Druhá farba", "A doua culoare")                                            \
    X(angle, "Angle", "Winkel", "Angle", "Ángulo", "Szög", "Uhol", "Unghi")                       \
    X(straight, "Straight", "Gerade", "Droit", "Recto", "Egyenes", "Rovný", "Drept")              \
    X(round, "Round", "Rund", "Rond", "Redondo", "Kerek", "Okrúhly", "Rotund")                    \
    X(mirrored, "Mirrored", "Gespiegelt", "En miroir", "Reflejado", "Tükrözött", "Zrkadlový",     \
      "În oglindă")                                                                               \
    X(checkerboard, "Checkerboard", "Schachbrett", "Damier", "Tablero", "Sakktábla", "Šachovnica", \
      "Tablă de șah")                                                                             \
    X(stripes, "Stripes", "Streifen", "Rayures", "Rayas", "Csíkok", "Pruhy", "Dungi")             \
    X(dots, "Dots", "Punkte", "Points", "Puntos", "Pöttyök", "Bodky", "Puncte")                   \
    X(grid, "Grid", "Raster", "Grille", "Cuadrícula", "Rács", "Mriežka", "Grilă")                 \
    X(pattern_hint, "Repeats this pattern in the main and second colours.",                       \
      "Wiederholt dieses Muster in der Haupt- und der Zweitfarbe.",                               \
      "Répète ce motif dans les couleurs principale et secondaire.",                              \
      "Repite este patrón en los colores principal y secundario.",                                \
      "Ezt a mintát ismétli a fő- és a második színnel.",                                         \
      "Opakuje tento vzor v hlavnej a druhej farbe.",                                             \
      "Repetă acest model în culoarea principală și în cea secundară.")                           \
    X(scale, "Scale", "Skalierung", "Échelle", "Escala", "Méretarány", "Mierka", "Scară")         \
    X(midtones, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",         \
      "Stredné tóny", "Tonuri medii")                                                             \
    X(shadows, "Shadows", "Tiefen", "Ombres", "Sombras", "Árnyékok", "Tiene", "Umbre")            \
    X(highlights, "Highlights", "Lichter", "Hautes lumières", "Luces", "Csúcsfények", "Svetlá",   \
      "Lumini")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(PropertiesTexts, L10N_PROPERTIES_TEXTS);
extern const Table<PropertiesTexts> properties_table;
inline const PropertiesTexts& properties() {
    return properties_table.current();
}
}  // namespace l10n
