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
