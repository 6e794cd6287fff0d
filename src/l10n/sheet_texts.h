#pragma once
// The texts of the modal sheets: their buttons, notes and the labels of their controls.
#include "l10n/l10n.h"

// clang-format off
#define L10N_SHEET_TEXTS(X)                                                                       \
    X(apply, "Apply", "Anwenden", "Appliquer", "Aplicar", "Alkalmaz", "Použiť", "Aplică")          \
    X(as_own_layer, "As its own layer", "Als eigene Ebene", "Comme calque distinct",              \
      "Como capa propia", "Saját rétegként", "Ako samostatná vrstva", "Ca strat separat")          \
    X(as_own_layer_tip, "The photo stays unchanged underneath; change or remove the adjustment at any time.", \
      "Das Foto darunter bleibt unverändert; die Korrektur lässt sich jederzeit ändern oder entfernen.", \
      "La photo reste intacte en dessous ; modifiez ou supprimez la correction à tout moment.",   \
      "La foto no cambia debajo; cambie o quite el ajuste cuando quiera.",                        \
      "Az alatta lévő fotó változatlan marad; a korrekció bármikor módosítható vagy eltávolítható.", \
      "Fotografia pod ňou zostane nezmenená; úpravu môžete kedykoľvek zmeniť alebo odstrániť.",  \
      "Fotografia de dedesubt rămâne neschimbată; ajustarea se poate modifica sau elimina oricând.") \
    X(no_settings, "This one has no settings.", "Hierfür gibt es keine Einstellungen.",          \
      "Celle-ci n’a aucun réglage.", "Esta no tiene ajustes.", "Ennek nincsenek beállításai.",    \
      "Táto nemá žiadne nastavenia.", "Aceasta nu are setări.")                                   \
    X(working_preview, "Working out the preview…", "Die Vorschau wird berechnet…",               \
      "Calcul de l’aperçu…", "Calculando la vista previa…", "Az előnézet készül…",               \
      "Pripravuje sa náhľad…", "Se pregătește previzualizarea…")                                  \
    X(preview_in_picture, "The preview shows in the picture.", "Die Vorschau erscheint im Bild.", \
      "L’aperçu s’affiche dans l’image.", "La vista previa se ve en la imagen.",                 \
      "Az előnézet a képen látható.", "Náhľad sa zobrazuje v obrázku.",                         \
      "Previzualizarea apare în imagine.")                                                        \
    X(refine_title, "Refine edge", "Kante verbessern", "Affiner le contour", "Perfeccionar borde", \
      "Él finomítása", "Doladiť okraj", "Rafinează marginea")                                     \
    X(refine_smooth, "Smooth", "Glätten", "Lisser", "Suavizar", "Simítás", "Vyhladiť", "Netezire") \
    X(refine_smooth_tip, "Softens a jagged outline.", "Glättet einen gezackten Umriss.",          \
      "Adoucit un contour dentelé.", "Suaviza un contorno dentado.", "Lágyítja a csipkés körvonalat.", \
      "Zjemní zubatý obrys.", "Netezește un contur zimțat.")                                      \
    X(refine_soft, "Soft edge", "Weiche Kante", "Contour doux", "Borde suave", "Lágy él",         \
      "Mäkký okraj", "Margine moale")                                                             \
    X(refine_soft_tip, "Blurs the edge so it blends in.", "Zeichnet die Kante weich, damit sie verschmilzt.", \
      "Floute le contour pour qu’il se fonde.", "Difumina el borde para que se integre.",        \
      "Elmossa az élt, hogy beleolvadjon.", "Rozmaže okraj, aby splynul.",                        \
      "Estompează marginea ca să se îmbine.")                                                     \
    X(refine_crisper, "Crisper edge", "Schärfere Kante", "Contour plus net", "Borde más nítido",  \
      "Élesebb él", "Ostrejší okraj", "Margine mai clară")                                        \
    X(refine_crisper_tip, "Makes a soft edge crisper.", "Macht eine weiche Kante schärfer.",      \
      "Rend un contour doux plus net.", "Hace más nítido un borde suave.", "Élesebbé teszi a lágy élt.", \
      "Zostrí mäkký okraj.", "Face mai clară o margine moale.")                                   \
    X(refine_shift, "Shrink or grow", "Verkleinern oder vergrößern", "Réduire ou agrandir",        \
      "Reducir o ampliar", "Zsugorítás vagy növelés", "Zmenšiť alebo zväčšiť", "Micșorează sau mărește") \
    X(refine_shift_tip, "Moves the edge inward or outward to remove a halo.",                     \
      "Verschiebt die Kante nach innen oder außen, um einen Lichthof zu entfernen.",              \
      "Déplace le contour vers l’intérieur ou l’extérieur pour ôter un halo.",                  \
      "Mueve el borde hacia dentro o hacia fuera para quitar un halo.",                           \
      "Befelé vagy kifelé mozgatja az élt a fényudvar eltávolításához.",                           \
      "Posunie okraj dovnútra alebo von, aby odstránil svätožiaru.",                              \
      "Mută marginea spre interior sau exterior pentru a elimina un halou.")                      \
    X(fill_title, "Fill", "Füllen", "Remplir", "Rellenar", "Kitöltés", "Vyplniť", "Umplere")     \
    X(fill_main, "Main colour", "Hauptfarbe", "Couleur principale", "Color principal",            \
      "Fő szín", "Hlavná farba", "Culoarea principală")                                           \
    X(fill_second, "Second colour", "Zweitfarbe", "Couleur secondaire", "Color secundario",       \
      "Második szín", "Druhá farba", "A doua culoare")                                            \
    X(fill_black, "Black", "Schwarz", "Noir", "Negro", "Fekete", "Čierna", "Negru")               \
    X(fill_white, "White", "Weiß", "Blanc", "Blanco", "Fehér", "Biela", "Alb")                    \
    X(fill_grey, "Grey", "Grau", "Gris", "Gris", "Szürke", "Sivá", "Gri")                         \
    X(fill_around, "From around it", "Aus der Umgebung", "À partir des alentours",               \
      "A partir del entorno", "A környezetéből", "Z okolia", "Din jurul ei")                      \
    X(fill_hint, "Fills the selection, or the whole layer when nothing is selected.",             \
      "Füllt die Auswahl oder, wenn nichts ausgewählt ist, die ganze Ebene.",                     \
      "Remplit la sélection, ou tout le calque si rien n’est sélectionné.",                      \
      "Rellena la selección, o toda la capa si no hay nada seleccionado.",                        \
      "Kitölti a kijelölést, vagy ha nincs kijelölés, az egész réteget.",                         \
      "Vyplní výber, alebo celú vrstvu, keď nie je nič vybraté.",                                 \
      "Umple selecția sau întregul strat când nu e nimic selectat.")                              \
    X(fill_around_hint, "Fills the selection to match what is around it, to make things disappear. Also called: content-aware fill.", \
      "Füllt die Auswahl passend zur Umgebung, damit Dinge verschwinden. Auch genannt: inhaltsbasierte Füllung.", \
      "Remplit la sélection d’après ce qui l’entoure, pour faire disparaître des éléments. Aussi appelé : remplissage d’après le contenu.", \
      "Rellena la selección según lo que la rodea, para hacer desaparecer cosas. También llamado: relleno según el contenido.", \
      "A kijelölést a környezetéhez illően tölti ki, hogy eltüntessen dolgokat. Más néven: tartalomfüggő kitöltés.", \
      "Vyplní výber podľa okolia, aby veci zmizli. Nazýva sa aj: výplň podľa obsahu.",            \
      "Umple selecția potrivit cu ce o înconjoară, ca să dispară lucruri. Numit și: umplere în funcție de conținut.") \
    X(opacity, "Opacity", "Deckkraft", "Opacité", "Opacidad", "Átlátszatlanság", "Krytie",        \
      "Opacitate")                                                                                \
    X(done, "Done", "Fertig", "Terminé", "Listo", "Kész", "Hotovo", "Gata")                       \
    X(num_image_size, "Picture size", "Bildgröße", "Taille de l’image", "Tamaño de imagen", "Képméret", "Veľkosť obrázka", "Dimensiunea imaginii") \
    X(num_canvas_size, "Canvas size", "Arbeitsfläche", "Taille de la zone de travail", "Tamaño del lienzo", "Vászonméret", "Veľkosť plátna", "Dimensiunea pânzei") \
    X(num_rotate, "Turn by an angle", "Um einen Winkel drehen", "Faire pivoter d’un angle", "Girar un ángulo", "Elforgatás szöggel", "Otočiť o uhol", "Rotește cu un unghi") \
    X(num_feather, "Soften the selection’s edge", "Auswahlkante weich zeichnen", "Adoucir le bord de la sélection", "Suavizar el borde de la selección", "A kijelölés élének lágyítása", "Zjemniť okraj výberu", "Înmoaie marginea selecției") \
    X(num_expand, "Grow the selection", "Auswahl vergrößern", "Agrandir la sélection", "Ampliar la selección", "A kijelölés növelése", "Zväčšiť výber", "Mărește selecția") \
    X(num_contract, "Shrink the selection", "Auswahl verkleinern", "Réduire la sélection", "Reducir la selección", "A kijelölés szűkítése", "Zmenšiť výber", "Micșorează selecția") \
    X(num_border, "Turn the selection into a border", "Auswahl in einen Rand verwandeln", "Transformer la sélection en bordure", "Convertir la selección en un borde", "A kijelölés szegéllyé alakítása", "Premeniť výber na okraj", "Transformă selecția într-o bordură") \
    X(num_smooth, "Smooth the selection", "Auswahl glätten", "Lisser la sélection", "Suavizar la selección", "A kijelölés simítása", "Vyhladiť výber", "Netezește selecția") \
    X(num_stroke, "Outline the selection", "Auswahl umranden", "Contourer la sélection", "Contornear la selección", "A kijelölés körvonalazása", "Obkresliť výber", "Conturează selecția") \
    X(num_guide, "New guide", "Neue Hilfslinie", "Nouveau repère", "Nueva guía", "Új segédvonal", "Nové vodidlo", "Ghidaj nou") \
    X(num_transform, "Move and turn by numbers", "Mit Zahlen bewegen und drehen", "Déplacer et faire pivoter par valeurs", "Mover y girar con números", "Mozgatás és forgatás számokkal", "Posunúť a otočiť číslami", "Mută și rotește prin numere") \
    X(num_width, "Width", "Breite", "Largeur", "Anchura", "Szélesség", "Šírka", "Lățime") \
    X(num_height, "Height", "Höhe", "Hauteur", "Altura", "Magasság", "Výška", "Înălțime") \
    X(num_method, "Method", "Methode", "Méthode", "Método", "Módszer", "Metóda", "Metodă") \
    X(num_smooth_method, "Smooth", "Glatt", "Lisse", "Suave", "Sima", "Hladká", "Netedă") \
    X(num_sharper, "Sharper", "Schärfer", "Plus net", "Más nítido", "Élesebb", "Ostrejšia", "Mai clară") \
    X(num_pixel_art, "Pixel art", "Pixelgrafik", "Pixel art", "Pixel art", "Pixelgrafika", "Pixelová grafika", "Pixel art") \
    X(num_new_area, "New area", "Neuer Bereich", "Nouvelle zone", "Área nueva", "Új terület", "Nová oblasť", "Zona nouă") \
    X(num_see_through, "See-through", "Durchsichtig", "Transparent", "Transparente", "Átlátszó", "Priehľadná", "Transparentă") \
    X(num_angle, "Angle", "Winkel", "Angle", "Ángulo", "Szög", "Uhol", "Unghi") \
    X(num_direction, "Direction", "Richtung", "Sens", "Dirección", "Irány", "Smer", "Direcție") \
    X(num_clockwise, "Clockwise", "Im Uhrzeigersinn", "Sens horaire", "En el sentido del reloj", "Az óramutató járásával", "V smere hodinových ručičiek", "În sensul acelor de ceasornic") \
    X(num_counter, "Counter-clockwise", "Gegen den Uhrzeigersinn", "Sens antihoraire", "En sentido contrario al reloj", "Az óramutatóval ellentétesen", "Proti smeru hodinových ručičiek", "În sens invers acelor de ceasornic") \
    X(num_by, "By", "Um", "De", "En", "Mérték", "O", "Cu") \
    X(num_keep_at, "Keep the picture at", "Bild festhalten an", "Garder l’image à", "Mantener la imagen en", "A kép helye", "Ponechať obrázok na", "Păstrează imaginea la") \
    X(num_now, "Now: {size}", "Jetzt: {size}", "Actuellement : {size}", "Ahora: {size}", "Most: {size}", "Teraz: {size}", "Acum: {size}") \
    X(num_kept, "Proportions kept", "Proportionen beibehalten", "Proportions conservées", "Proporciones mantenidas", "Arányok megtartva", "Pomery zachované", "Proporții păstrate") \
    X(num_free, "Proportions free", "Proportionen frei", "Proportions libres", "Proporciones libres", "Arányok szabadon", "Pomery voľné", "Proporții libere") \
    X(num_vertical, "Vertical", "Senkrecht", "Vertical", "Vertical", "Függőleges", "Zvislé", "Vertical") \
    X(num_horizontal, "Horizontal", "Waagerecht", "Horizontal", "Horizontal", "Vízszintes", "Vodorovné", "Orizontal") \
    X(num_position, "Position", "Position", "Position", "Posición", "Pozíció", "Poloha", "Poziție") \
    X(num_turn_step, "Turn", "Drehen", "Rotation", "Girar", "Forgatás", "Otočiť", "Rotire") \
    X(num_change_selection, "Change selection", "Auswahl ändern", "Modifier la sélection", "Cambiar la selección", "Kijelölés módosítása", "Zmeniť výber", "Modifică selecția") \
    X(style_title, "Layer style", "Ebenenstil", "Style de calque", "Estilo de capa", "Rétegstílus", "Štýl vrstvy", "Stil de strat") \
    X(style_opacity, "Opacity", "Deckkraft", "Opacité", "Opacidad", "Átlátszatlanság", "Krytie", "Opacitate") \
    X(style_angle, "Angle", "Winkel", "Angle", "Ángulo", "Szög", "Uhol", "Unghi") \
    X(style_distance, "Distance", "Abstand", "Distance", "Distancia", "Távolság", "Vzdialenosť", "Distanță") \
    X(style_size, "Softness", "Weichheit", "Douceur", "Suavidad", "Lágyság", "Mäkkosť", "Moliciune") \
    X(style_depth, "Depth", "Tiefe", "Profondeur", "Profundidad", "Mélység", "Hĺbka", "Adâncime") \
    X(style_width, "Width", "Breite", "Largeur", "Anchura", "Szélesség", "Šírka", "Lățime") \
    X(midtones, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",          \
      "Stredné tóny", "Tonuri medii")                                                             \
    X(shadows, "Shadows", "Tiefen", "Ombres", "Sombras", "Árnyékok", "Tiene", "Umbre")            \
    X(highlights, "Highlights", "Lichter", "Hautes lumières", "Luces", "Csúcsfények", "Svetlá",   \
      "Lumini")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(SheetTexts, L10N_SHEET_TEXTS);
extern const Table<SheetTexts> sheet_table;
inline const SheetTexts& sheets() {
    return sheet_table.current();
}
}  // namespace l10n
