#pragma once
// The text properties panel, the curve editor and the steps their controls make.
#include "l10n/l10n.h"

// clang-format off
#define L10N_TEXT_PANEL_TEXTS(X)                                                                  \
    X(section_text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                   \
    X(colour, "Colour", "Farbe", "Couleur", "Color", "Szín", "Farba", "Culoare")                  \
    X(size, "Size", "Größe", "Taille", "Tamaño", "Méret", "Veľkosť", "Mărime")                    \
    X(letter_spacing, "Letter spacing", "Zeichenabstand", "Espacement des lettres",               \
      "Espaciado entre letras", "Betűköz", "Rozostup písmen", "Spațiere între litere")             \
    X(line_height, "Line height", "Zeilenhöhe", "Hauteur de ligne", "Altura de línea",            \
      "Sormagasság", "Výška riadka", "Înălțimea rândului")                                        \
    X(line_height_hint,                                                                           \
      "A multiple of the text size; 0 sets it automatically. Also called: leading.",              \
      "Ein Vielfaches der Textgröße; 0 legt sie automatisch fest. Auch genannt: Zeilenabstand.",  \
      "Un multiple de la taille du texte ; 0 la règle automatiquement. Aussi appelé : interlignage.", \
      "Un múltiplo del tamaño del texto; 0 la ajusta automáticamente. También llamado: interlineado.", \
      "A szövegméret többszöröse; 0 esetén automatikus. Más néven: sortávolság.",                 \
      "Násobok veľkosti textu; 0 ju nastaví automaticky. Nazýva sa aj: riadkovanie.",             \
      "Un multiplu al mărimii textului; 0 o stabilește automat. Numit și: interlinie.")           \
    X(box_width, "Box width", "Rahmenbreite", "Largeur du cadre", "Ancho del cuadro",             \
      "Keret szélessége", "Šírka rámčeka", "Lățimea casetei")                                     \
    X(box_width_hint,                                                                             \
      "Wraps the text into lines no wider than this; 0 keeps each line as typed. Also called: Paragraph text.", \
      "Bricht den Text in Zeilen um, die nicht breiter sind; 0 lässt jede Zeile wie eingegeben. Auch genannt: Absatztext.", \
      "Coupe le texte en lignes pas plus larges que cela ; 0 garde chaque ligne telle que saisie. Aussi appelé : texte de paragraphe.", \
      "Divide el texto en líneas no más anchas que esto; 0 deja cada línea como se escribió. También llamado: texto de párrafo.", \
      "Ennél nem szélesebb sorokba tördeli a szöveget; 0 esetén minden sor úgy marad, ahogy beírta. Más néven: bekezdésszöveg.", \
      "Zalomí text do riadkov nie širších ako toto; 0 ponechá každý riadok tak, ako bol napísaný. Nazýva sa aj: odsekový text.", \
      "Împarte textul în rânduri nu mai late decât atât; 0 păstrează fiecare rând așa cum a fost scris. Numit și: text de paragraf.") \
    X(edit_text_step, "Edit text", "Text bearbeiten", "Modifier le texte", "Editar texto",        \
      "Szöveg szerkesztése", "Upraviť text", "Editează textul")                                   \
    X(text_style_step, "Text style", "Textstil", "Style du texte", "Estilo de texto",             \
      "Szövegstílus", "Štýl textu", "Stilul textului")                                            \
    X(curve, "Curve", "Kurve", "Courbe", "Curva", "Görbe", "Krivka", "Curbă")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(TextPanelTexts, L10N_TEXT_PANEL_TEXTS);
extern const Table<TextPanelTexts> text_panel_table;
inline const TextPanelTexts& text_panel() {
    return text_panel_table.current();
}
}  // namespace l10n
