#pragma once
// Texts of the filter catalogue: the filter names, the menu groups, the setting labels and the
// entries of the Filter menu.
#include "l10n/l10n.h"

#define L10N_FILTER_NAME_TEXTS(X)                                                                  \
    X(gaussian_blur, "Blur", "Weichzeichnen", "Flou", "Desenfocar", "Elmosás", "Rozmazanie",       \
      "Estompare")                                                                                 \
    X(box_blur, "Even blur", "Gleichmäßiges Weichzeichnen", "Flou uniforme",                       \
      "Desenfoque uniforme", "Egyenletes elmosás", "Rovnomerné rozmazanie", "Estompare uniformă")  \
    X(motion_blur, "Motion blur", "Bewegungsunschärfe", "Flou de mouvement",                       \
      "Desenfoque de movimiento", "Mozgási elmosás", "Pohybové rozmazanie",                        \
      "Estompare de mișcare")                                                                      \
    X(radial_blur, "Zoom blur", "Zoom-Unschärfe", "Flou de zoom", "Desenfoque de zoom",            \
      "Zoomelmosás", "Rozmazanie priblížením", "Estompare de zoom")                                \
    X(lens_blur, "Lens blur", "Objektivunschärfe", "Flou d’objectif", "Desenfoque de lente",       \
      "Lencseelmosás", "Rozmazanie objektívu", "Estompare de obiectiv")                            \
    X(tilt_shift, "Miniature (tilt-shift)", "Miniatur (Tilt-Shift)", "Miniature (tilt-shift)",     \
      "Miniatura (tilt-shift)", "Miniatűr (tilt-shift)", "Miniatúra (tilt-shift)",                 \
      "Miniatură (tilt-shift)")                                                                    \
    X(unsharp_mask, "Sharpen edges", "Kanten schärfen", "Netteté des contours", "Enfocar bordes",  \
      "Élek élesítése", "Zaostriť hrany", "Accentuează marginile")                                 \
    X(smart_sharpen, "Sharpen", "Schärfen", "Netteté", "Enfocar", "Élesítés", "Zaostrenie",        \
      "Accentuare")                                                                                \
    X(high_pass, "Keep fine detail", "Feine Details behalten", "Garder les détails fins",          \
      "Conservar el detalle fino", "Finom részletek megtartása", "Zachovať jemné detaily",         \
      "Păstrează detaliile fine")                                                                  \
    X(add_noise, "Add grain", "Körnung hinzufügen", "Ajouter du grain", "Añadir grano",            \
      "Szemcsék hozzáadása", "Pridať zrno", "Adaugă granulație")                                   \
    X(reduce_noise, "Reduce grain", "Körnung verringern", "Réduire le grain", "Reducir el grano",  \
      "Szemcsék csökkentése", "Znížiť zrno", "Reduce granulația")                                  \
    X(median, "Smooth specks", "Flecken glätten", "Lisser les taches", "Suavizar motas",           \
      "Foltok simítása", "Vyhladiť škvrny", "Netezește petele")                                    \
    X(find_edges, "Find edges", "Kanten finden", "Trouver les contours", "Hallar bordes",          \
      "Élek keresése", "Nájsť hrany", "Găsește marginile")                                         \
    X(emboss, "Emboss", "Relief", "Estampage", "Relieve", "Dombornyomás", "Reliéf", "Relief")      \
    X(glow, "Glow", "Leuchten", "Lueur", "Resplandor", "Ragyogás", "Žiara", "Strălucire")          \
    X(soft_darken, "Soft darken", "Sanft abdunkeln", "Assombrir en douceur", "Oscurecer suave",    \
      "Lágy sötétítés", "Jemné stmavenie", "Întunecare ușoară")                                    \
    X(comic, "Comic", "Comic", "Bande dessinée", "Cómic", "Képregény", "Komiks", "Benzi desenate") \
    X(solarize, "Solarize", "Solarisation", "Solarisation", "Solarizar", "Szolarizáció",           \
      "Solarizácia", "Solarizare")                                                                 \
    X(vignette, "Vignette", "Vignette", "Vignette", "Viñeta", "Vignetta", "Vinetácia", "Vignetă")  \
    X(twirl, "Twirl", "Strudel", "Tourbillon", "Remolino", "Örvény", "Vír", "Vârtej")              \
    X(pinch, "Pinch or bulge", "Einziehen oder wölben", "Pincer ou bomber", "Pellizcar o abombar", \
      "Behúzás vagy domborítás", "Stiahnuť alebo vydutiť", "Strânge sau bombează")                 \
    X(wave, "Waves", "Wellen", "Vagues", "Ondas", "Hullámok", "Vlny", "Valuri")                    \
    X(glass, "Glass", "Glas", "Verre", "Vidrio", "Üveg", "Sklo", "Sticlă")                         \
    X(offset, "Shift", "Verschieben", "Décaler", "Desplazar", "Eltolás", "Posunúť", "Deplasare")   \
    X(mosaic, "Mosaic", "Mosaik", "Mosaïque", "Mosaico", "Mozaik", "Mozaika", "Mozaic")            \
    X(crystallize, "Crystals", "Kristalle", "Cristaux", "Cristales", "Kristályok", "Kryštály",     \
      "Cristale")                                                                                  \
    X(pointillize, "Dots", "Punkte", "Points", "Puntos", "Pontok", "Bodky", "Puncte")              \
    X(color_halftone, "Colour dots", "Farbpunkte", "Points de couleur", "Puntos de color",         \
      "Színes pontok", "Farebné bodky", "Puncte colorate")                                         \
    X(clouds, "Clouds", "Wolken", "Nuages", "Nubes", "Felhők", "Oblaky", "Nori")                   \
    X(lens_flare, "Lens flare", "Blendenfleck", "Reflet d’objectif", "Destello de lente",          \
      "Lencsefény", "Odlesk objektívu", "Reflex de obiectiv")

#define L10N_FILTER_GROUP_TEXTS(X)                                                                 \
    X(group_blur, "Blur", "Weichzeichnen", "Flou", "Desenfoque", "Elmosás", "Rozmazanie",          \
      "Estompare")                                                                                 \
    X(group_sharpen, "Sharpen", "Schärfen", "Netteté", "Enfoque", "Élesítés", "Zaostrenie",        \
      "Accentuare")                                                                                \
    X(group_grain, "Grain", "Körnung", "Grain", "Grano", "Szemcsésség", "Zrno", "Granulație")      \
    X(group_stylise, "Stylise", "Stilisieren", "Styliser", "Estilizar", "Stilizálás",              \
      "Štylizácia", "Stilizare")                                                                   \
    X(group_distort, "Distort", "Verzerren", "Déformer", "Distorsionar", "Torzítás", "Deformácia", \
      "Distorsionare")                                                                             \
    X(group_pixels, "Pixels and dots", "Pixel und Punkte", "Pixels et points", "Píxeles y puntos", \
      "Képpontok és pontok", "Pixely a bodky", "Pixeli și puncte")                                 \
    X(group_draw, "Draw", "Zeichnen", "Dessiner", "Dibujar", "Rajzolás", "Kreslenie", "Desenare")  \
    X(repeat_last_filter, "Repeat Last Filter", "Letzten Filter wiederholen",                      \
      "Répéter le dernier filtre", "Repetir el último filtro", "Utolsó szűrő ismétlése",           \
      "Zopakovať posledný filter", "Repetă ultimul filtru")                                        \
    X(liquify_menu, "Liquify…", "Verflüssigen…", "Fluidité…", "Licuar…", "Folyósítás…",            \
      "Skvapalniť…", "Lichefiere…")                                                                \
    X(liquify_step, "Liquify", "Verflüssigen", "Fluidité", "Licuar", "Folyósítás", "Skvapalnenie", \
      "Lichefiere")

#define L10N_FILTER_LABEL_TEXTS(X)                                                                 \
    X(radius, "Radius", "Radius", "Rayon", "Radio", "Sugár", "Polomer", "Rază")                    \
    X(distance, "Distance", "Abstand", "Distance", "Distancia", "Távolság", "Vzdialenosť",         \
      "Distanță")                                                                                  \
    X(angle, "Angle", "Winkel", "Angle", "Ángulo", "Szög", "Uhol", "Unghi")                        \
    X(strength, "Strength", "Stärke", "Intensité", "Intensidad", "Erősség", "Sila", "Intensitate") \
    X(centre_across, "Centre across", "Mitte waagerecht", "Centre horizontal",                     \
      "Centro horizontal", "Középpont vízszintesen", "Stred vodorovne", "Centru pe orizontală")    \
    X(centre_down, "Centre down", "Mitte senkrecht", "Centre vertical", "Centro vertical",         \
      "Középpont függőlegesen", "Stred zvislo", "Centru pe verticală")                             \
    X(blur_amount, "Blur", "Unschärfe", "Flou", "Desenfoque", "Elmosás", "Rozmazanie",             \
      "Estompare")                                                                                 \
    X(band_position, "Sharp band position", "Lage des scharfen Streifens",                         \
      "Position de la bande nette", "Posición de la franja nítida", "Az éles sáv helyzete",        \
      "Poloha ostrého pásu", "Poziția benzii clare")                                               \
    X(band_width, "Sharp band width", "Breite des scharfen Streifens",                             \
      "Largeur de la bande nette", "Anchura de la franja nítida", "Az éles sáv szélessége",        \
      "Šírka ostrého pásu", "Lățimea benzii clare")                                                \
    X(amount, "Amount", "Menge", "Quantité", "Cantidad", "Mérték", "Množstvo", "Cantitate")        \
    X(leave_alone_below, "Leave alone below", "Unverändert unter", "Ignorer en dessous de",        \
      "No tocar por debajo de", "Érintetlen ez alatt", "Nemeniť pod", "Neschimbat sub")            \
    X(one_colour_only, "One colour only", "Nur eine Farbe", "Une seule couleur", "Un solo color",  \
      "Csak egy szín", "Iba jedna farba", "O singură culoare")                                     \
    X(keep_detail, "Keep detail", "Details behalten", "Garder les détails", "Conservar detalle",   \
      "Részletek megtartása", "Zachovať detaily", "Păstrează detaliile")                           \
    X(height, "Height", "Höhe", "Hauteur", "Altura", "Magasság", "Výška", "Înălțime")              \
    X(steps, "Steps", "Stufen", "Niveaux", "Niveles", "Lépcsők", "Stupne", "Trepte")               \
    X(outlines, "Outlines", "Konturen", "Contours", "Contornos", "Körvonalak", "Obrysy",           \
      "Contururi")                                                                                 \
    X(wave_height, "Height of waves", "Wellenhöhe", "Hauteur des vagues", "Altura de las ondas",   \
      "Hullámmagasság", "Výška vĺn", "Înălțimea valurilor")                                        \
    X(wave_length, "Wave length", "Wellenlänge", "Longueur d’onde", "Longitud de onda",            \
      "Hullámhossz", "Dĺžka vlny", "Lungime de undă")                                              \
    X(distortion, "Distortion", "Verzerrung", "Déformation", "Distorsión", "Torzítás",             \
      "Skreslenie", "Distorsiune")                                                                 \
    X(across, "Across", "Waagerecht", "Horizontal", "Horizontal", "Vízszintesen", "Vodorovne",     \
      "Pe orizontală")                                                                             \
    X(down, "Down", "Senkrecht", "Vertical", "Vertical", "Függőlegesen", "Zvislo", "Pe verticală") \
    X(wrap_around, "Wrap around", "Umlaufend", "Boucler", "Dar la vuelta", "Körbefuttatás",        \
      "Dookola", "Circular")                                                                       \
    X(cell_size, "Cell size", "Zellengröße", "Taille des cellules", "Tamaño de celda",             \
      "Cellaméret", "Veľkosť bunky", "Dimensiunea celulei")                                        \
    X(dot_size, "Dot size", "Punktgröße", "Taille des points", "Tamaño del punto", "Pontméret",    \
      "Veľkosť bodu", "Dimensiunea punctului")                                                     \
    X(scale, "Scale", "Maßstab", "Échelle", "Escala", "Méretarány", "Mierka", "Scară")

namespace l10n {
L10N_DECLARE_GROUP(FilterNameTexts, L10N_FILTER_NAME_TEXTS);
L10N_DECLARE_GROUP(FilterGroupTexts, L10N_FILTER_GROUP_TEXTS);
L10N_DECLARE_GROUP(FilterLabelTexts, L10N_FILTER_LABEL_TEXTS);
extern const Table<FilterNameTexts> filter_name_table;
extern const Table<FilterGroupTexts> filter_group_table;
extern const Table<FilterLabelTexts> filter_label_table;
inline const FilterNameTexts& filter_names() {
    return filter_name_table.current();
}
inline const FilterGroupTexts& filter_groups() {
    return filter_group_table.current();
}
inline const FilterLabelTexts& filter_labels() {
    return filter_label_table.current();
}
}  // namespace l10n
