#pragma once
// Texts of the export, new-picture, select-by-colour, load-selection, command palette, keyboard
// shortcuts and font sheets.
#include "l10n/l10n.h"

#define L10N_PICTURE_SHEET_TEXTS(X)                                                                  \
    X(export_title, "Export a copy", "Eine Kopie exportieren", "Exporter une copie",                 \
      "Exportar una copia", "Másolat exportálása", "Exportovať kópiu", "Exportă o copie")            \
    X(format, "Format", "Format", "Format", "Formato", "Formátum", "Formát", "Format")               \
    X(describe_png, "Sharp and lossless, keeps see-through areas.",                                  \
      "Scharf und verlustfrei, behält durchsichtige Bereiche.",                                      \
      "Net et sans perte, garde les zones transparentes.",                                           \
      "Nítido y sin pérdidas, conserva las zonas transparentes.",                                    \
      "Éles és veszteségmentes, megtartja az átlátszó részeket.",                                    \
      "Ostrý a bezstratový, zachová priehľadné miesta.",                                             \
      "Clar și fără pierderi, păstrează zonele transparente.")                                       \
    X(describe_jpeg, "Small files for photos. See-through areas get the colour below.",              \
      "Kleine Dateien für Fotos. Durchsichtige Bereiche erhalten die Farbe unten.",                  \
      "Petits fichiers pour les photos. Les zones transparentes prennent la couleur ci-dessous.",    \
      "Archivos pequeños para fotos. Las zonas transparentes toman el color de abajo.",              \
      "Kis fájlok fotókhoz. Az átlátszó részek az alábbi színt kapják.",                             \
      "Malé súbory pre fotky. Priehľadné miesta dostanú farbu nižšie.",                              \
      "Fișiere mici pentru fotografii. Zonele transparente primesc culoarea de mai jos.")            \
    X(describe_webp, "Small files for the web, keeps see-through areas.",                            \
      "Kleine Dateien fürs Web, behält durchsichtige Bereiche.",                                     \
      "Petits fichiers pour le web, garde les zones transparentes.",                                 \
      "Archivos pequeños para la web, conserva las zonas transparentes.",                            \
      "Kis fájlok a webre, megtartja az átlátszó részeket.",                                         \
      "Malé súbory pre web, zachová priehľadné miesta.",                                             \
      "Fișiere mici pentru web, păstrează zonele transparente.")                                     \
    X(describe_tiff, "Lossless, for print and archives.", "Verlustfrei, für Druck und Archiv.",      \
      "Sans perte, pour l’impression et les archives.", "Sin pérdidas, para imprimir y archivar.",   \
      "Veszteségmentes, nyomtatáshoz és archiváláshoz.", "Bezstratový, na tlač a archív.",           \
      "Fără pierderi, pentru tipar și arhivă.")                                                      \
    X(describe_psd, "Keeps every layer, for other editors.",                                         \
      "Behält jede Ebene, für andere Programme.",                                                    \
      "Garde tous les calques, pour d’autres éditeurs.",                                             \
      "Conserva todas las capas, para otros editores.",                                              \
      "Minden réteget megtart, más szerkesztőkhöz.", "Zachová každú vrstvu, pre iné editory.",       \
      "Păstrează fiecare strat, pentru alte editoare.")                                              \
    X(describe_heic, "Small files with good quality, for recent phones and computers.",              \
      "Kleine Dateien in guter Qualität, für neuere Telefone und Computer.",                         \
      "Petits fichiers de bonne qualité, pour les téléphones et ordinateurs récents.",               \
      "Archivos pequeños de buena calidad, para teléfonos y ordenadores recientes.",                 \
      "Kis fájlok jó minőségben, újabb telefonokhoz és számítógépekhez.",                            \
      "Malé súbory v dobrej kvalite, pre novšie telefóny a počítače.",                               \
      "Fișiere mici de calitate bună, pentru telefoane și calculatoare recente.")                    \
    X(describe_gif, "Up to 256 colours; good for simple graphics.",                                  \
      "Bis zu 256 Farben; gut für einfache Grafiken.",                                               \
      "Jusqu’à 256 couleurs ; bien pour les graphismes simples.",                                    \
      "Hasta 256 colores; bueno para gráficos sencillos.",                                           \
      "Legfeljebb 256 szín; egyszerű grafikákhoz jó.",                                               \
      "Najviac 256 farieb; dobré pre jednoduchú grafiku.",                                           \
      "Până la 256 de culori; bun pentru grafică simplă.")                                           \
    X(describe_bmp, "A simple format without see-through areas.",                                    \
      "Ein einfaches Format ohne durchsichtige Bereiche.",                                           \
      "Un format simple sans zones transparentes.",                                                  \
      "Un formato sencillo sin zonas transparentes.", "Egyszerű formátum átlátszó részek nélkül.",   \
      "Jednoduchý formát bez priehľadných miest.", "Un format simplu, fără zone transparente.")      \
    X(quality, "Quality", "Qualität", "Qualité", "Calidad", "Minőség", "Kvalita", "Calitate")        \
    X(size, "Size", "Größe", "Taille", "Tamaño", "Méret", "Veľkosť", "Dimensiune")                   \
    X(matte, "See-through areas become", "Durchsichtige Bereiche werden",                            \
      "Les zones transparentes deviennent", "Las zonas transparentes se vuelven",                    \
      "Az átlátszó részek színe", "Priehľadné miesta budú", "Zonele transparente devin")             \
    X(size_line, "{size}, about {file}", "{size}, etwa {file}", "{size}, environ {file}",            \
      "{size}, unos {file}", "{size}, kb. {file}", "{size}, asi {file}", "{size}, circa {file}")     \
    X(working_it_out, "working it out…", "wird berechnet…", "calcul en cours…", "calculando…",       \
      "számolás…", "počíta sa…", "se calculează…")                                                   \
    X(size_unknown, "The size could not be worked out.",                                             \
      "Die Größe konnte nicht berechnet werden.", "La taille n’a pas pu être calculée.",             \
      "No se pudo calcular el tamaño.", "A méretet nem sikerült kiszámolni.",                        \
      "Veľkosť sa nepodarilo vypočítať.", "Dimensiunea nu a putut fi calculată.")                    \
    X(export_ok, "Export…", "Exportieren…", "Exporter…", "Exportar…", "Exportálás…",                 \
      "Exportovať…", "Exportă…")                                                                     \
    X(new_title, "New picture", "Neues Bild", "Nouvelle image", "Imagen nueva", "Új kép",            \
      "Nový obrázok", "Imagine nouă")                                                                \
    X(name, "Name", "Name", "Nom", "Nombre", "Név", "Názov", "Nume")                                 \
    X(width, "Width", "Breite", "Largeur", "Ancho", "Szélesség", "Šírka", "Lățime")                  \
    X(height, "Height", "Höhe", "Hauteur", "Alto", "Magasság", "Výška", "Înălțime")                  \
    X(background, "Background", "Hintergrund", "Arrière-plan", "Fondo", "Háttér", "Pozadie",         \
      "Fundal")                                                                                      \
    X(white, "White", "Weiß", "Blanc", "Blanco", "Fehér", "Biela", "Alb")                            \
    X(black, "Black", "Schwarz", "Noir", "Negro", "Fekete", "Čierna", "Negru")                       \
    X(see_through, "See-through", "Durchsichtig", "Transparent", "Transparente", "Átlátszó",         \
      "Priehľadné", "Transparent")                                                                   \
    X(second_colour, "Second colour", "Zweitfarbe", "Couleur secondaire", "Color secundario",        \
      "Második szín", "Druhá farba", "Culoarea secundară")                                           \
    X(create, "Create", "Erstellen", "Créer", "Crear", "Létrehozás", "Vytvoriť", "Creează")          \
    X(layer_1, "Layer 1", "Ebene 1", "Calque 1", "Capa 1", "1. réteg", "Vrstva 1", "Stratul 1")      \
    X(photo_detail, "Photo, {size}", "Foto, {size}", "Photo, {size}", "Foto, {size}",                \
      "Fotó, {size}", "Fotka, {size}", "Fotografie, {size}")                                         \
    X(poster_detail, "PSD with {n} layers, {size}", "PSD mit {n} Ebenen, {size}",                    \
      "PSD avec {n} calques, {size}", "PSD con {n} capas, {size}", "PSD {n} réteggel, {size}",       \
      "PSD s {n} vrstvami, {size}", "PSD cu {n} straturi, {size}")                                   \
    X(range_title, "Select by colour", "Nach Farbe auswählen", "Sélectionner par couleur",           \
      "Seleccionar por color", "Kijelölés szín szerint", "Výber podľa farby",                        \
      "Selectare după culoare")                                                                      \
    X(range_main, "Main colour", "Hauptfarbe", "Couleur principale", "Color principal", "Fő szín",   \
      "Hlavná farba", "Culoarea principală")                                                         \
    X(range_reds, "Reds", "Rottöne", "Rouges", "Rojos", "Vörösek", "Červené", "Roșuri")              \
    X(range_yellows, "Yellows", "Gelbtöne", "Jaunes", "Amarillos", "Sárgák", "Žlté", "Galbene")      \
    X(range_greens, "Greens", "Grüntöne", "Verts", "Verdes", "Zöldek", "Zelené", "Verzi")            \
    X(range_cyans, "Cyans", "Cyantöne", "Cyans", "Cianes", "Ciánok", "Azúrové", "Cyanuri")           \
    X(range_blues, "Blues", "Blautöne", "Bleus", "Azules", "Kékek", "Modré", "Albastre")             \
    X(range_magentas, "Magentas", "Magentatöne", "Magentas", "Magentas", "Bíborok", "Purpurové",     \
      "Magenta")                                                                                     \
    X(range_whites, "Whites", "Weißtöne", "Blancs", "Blancos", "Fehérek", "Biele", "Albe")           \
    X(range_greys, "Greys", "Grautöne", "Gris", "Grises", "Szürkék", "Sivé", "Gri")                  \
    X(range_blacks, "Blacks", "Schwarztöne", "Noirs", "Negros", "Feketék", "Čierne", "Negre")        \
    X(range_highlights, "Highlights", "Lichter", "Hautes lumières", "Luces", "Csúcsfények",          \
      "Svetlá", "Lumini")                                                                            \
    X(range_midtones, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",       \
      "Stredné tóny", "Tonuri medii")                                                                \
    X(range_shadows, "Shadows", "Tiefen", "Ombres", "Sombras", "Árnyékok", "Tiene", "Umbre")         \
    X(range_skin, "Skin tones", "Hauttöne", "Tons chair", "Tonos de piel", "Bőrtónusok",             \
      "Odtiene pleti", "Tonuri de piele")                                                            \
    X(range_hint, "Selects colours like the main colour. Pick it first with the colour picker.",     \
      "Wählt Farben wie die Hauptfarbe aus. Wählen Sie sie zuerst mit der Pipette.",                 \
      "Sélectionne les couleurs proches de la couleur principale. Choisissez-la d’abord avec la " \
      "pipette.",                                                                                    \
      "Selecciona colores como el color principal. Elíjalo primero con el cuentagotas.",             \
      "A fő színhez hasonló színeket jelöli ki. Előbb válassza ki a színválasztóval.",               \
      "Vyberie farby podobné hlavnej farbe. Najprv ju zvoľte kvapkadlom.",                           \
      "Selectează culorile asemănătoare culorii principale. Alegeți-o întâi cu pipeta.")             \
    X(range_slider, "Range", "Bereich", "Plage", "Rango", "Tartomány", "Rozsah", "Interval")         \
    X(apply, "Apply", "Anwenden", "Appliquer", "Aplicar", "Alkalmaz", "Použiť", "Aplică")            \
    X(with_selection, "With the selection", "Mit der Auswahl", "Avec la sélection",                  \
      "Con la selección", "A kijelöléssel", "S výberom", "Cu selecția")                              \
    X(how_replace, "Replace", "Ersetzen", "Remplacer", "Reemplazar", "Csere", "Nahradiť",            \
      "Înlocuiește")                                                                                 \
    X(how_add, "Add", "Hinzufügen", "Ajouter", "Añadir", "Hozzáadás", "Pridať", "Adaugă")            \
    X(how_take_away, "Take away", "Abziehen", "Retirer", "Quitar", "Elvétel", "Odobrať", "Scade")    \
    X(how_overlap, "Overlap", "Überschneiden", "Intersection", "Intersecar", "Metszet", "Prekryv",   \
      "Intersecție")                                                                                 \
    X(load, "Load", "Laden", "Charger", "Cargar", "Betöltés", "Načítať", "Încarcă")                  \
    X(palette_placeholder, "What do you want to do?", "Was möchten Sie tun?",                        \
      "Que voulez-vous faire ?", "¿Qué quiere hacer?", "Mit szeretne tenni?", "Čo chcete urobiť?",   \
      "Ce doriți să faceți?")                                                                        \
    X(nothing_matches, "Nothing matches. Try other words.",                                          \
      "Nichts passt. Versuchen Sie andere Wörter.", "Aucun résultat. Essayez d’autres mots.",        \
      "No hay coincidencias. Pruebe otras palabras.", "Nincs találat. Próbáljon más szavakat.",      \
      "Nič sa nezhoduje. Skúste iné slová.", "Nimic nu se potrivește. Încercați alte cuvinte.")      \
    X(key_open, "Open", "Öffnen", "Ouvrir", "Abrir", "Megnyitás", "Otvoriť", "Deschide")             \
    X(key_export, "Export", "Exportieren", "Exporter", "Exportar", "Exportálás", "Exportovať",       \
      "Exportă")                                                                                     \
    X(key_brush_size, "Brush smaller or larger", "Pinsel kleiner oder größer",                       \
      "Pinceau plus petit ou plus grand", "Pincel más pequeño o más grande",                         \
      "Kisebb vagy nagyobb ecset", "Menší alebo väčší štetec", "Pensulă mai mică sau mai mare")      \
    X(key_swap, "Swap colours", "Farben tauschen", "Échanger les couleurs",                          \
      "Intercambiar colores", "Színek cseréje", "Vymeniť farby", "Schimbă culorile")                 \
    X(key_black_white, "Black and white colours", "Schwarz und Weiß als Farben",                     \
      "Couleurs noir et blanc", "Colores blanco y negro", "Fekete és fehér szín",                    \
      "Čierna a biela farba", "Culori alb și negru")                                                 \
    X(key_move_view, "Move the view", "Ansicht verschieben", "Déplacer la vue", "Mover la vista",    \
      "Nézet mozgatása", "Posunúť pohľad", "Mută vederea")                                           \
    X(key_levels, "Levels", "Tonwerte", "Niveaux", "Niveles", "Szintek", "Úrovne", "Niveluri")       \
    X(key_curves, "Curves", "Kurven", "Courbes", "Curvas", "Görbék", "Krivky", "Curbe")              \
    X(key_hue, "Hue and saturation", "Farbton und Sättigung", "Teinte et saturation",                \
      "Tono y saturación", "Színárnyalat és telítettség", "Odtieň a sýtosť",                         \
      "Nuanță și saturație")                                                                         \
    X(font_title, "Font", "Schrift", "Police", "Fuente", "Betűtípus", "Písmo", "Font")               \
    X(search_fonts, "Search fonts", "Schriften suchen", "Rechercher des polices",                    \
      "Buscar fuentes", "Betűtípusok keresése", "Hľadať písma", "Caută fonturi")

namespace l10n {
L10N_DECLARE_GROUP(PictureSheetTexts, L10N_PICTURE_SHEET_TEXTS);
extern const Table<PictureSheetTexts> picture_sheets_table;
inline const PictureSheetTexts& picture_sheets() {
    return picture_sheets_table.current();
}
}  // namespace l10n
