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
