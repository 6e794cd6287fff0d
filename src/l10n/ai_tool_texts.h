#pragma once
// What the AI tools show the user: the approval view's summaries and the history labels of the
// changes assistants make.
#include "l10n/l10n.h"

// clang-format off
#define L10N_AI_TOOL_TEXTS(X)                                                                     \
    X(crop_to, "Crop to {size}", "Zuschneiden auf {size}", "Recadrer à {size}",                   \
      "Recortar a {size}", "Körbevágás erre: {size}", "Orezať na {size}", "Decupează la {size}") \
    X(step_label, "{step} (AI)", "{step} (KI)", "{step} (IA)", "{step} (IA)", "{step} (MI)",      \
      "{step} (UI)", "{step} (IA)")                                                               \
    X(step_crop, "Crop", "Zuschneiden", "Recadrer", "Recortar", "Körbevágás", "Orezanie",         \
      "Decupare")                                                                                 \
    X(add_named, "Add “{name}”", "„{name}“ hinzufügen", "Ajouter « {name} »", "Añadir «{name}»",  \
      "„{name}” hozzáadása", "Pridať „{name}“", "Adaugă „{name}”")                                \
    X(apply_named, "Apply “{name}”", "„{name}“ anwenden", "Appliquer « {name} »",                 \
      "Aplicar «{name}»", "„{name}” alkalmazása", "Použiť „{name}“", "Aplică „{name}”")           \
    X(resize_to, "Resize the picture to {size}", "Bildgröße ändern auf {size}",                   \
      "Redimensionner l’image à {size}", "Cambiar el tamaño de la imagen a {size}",               \
      "A kép átméretezése erre: {size}", "Zmeniť veľkosť obrázka na {size}",                      \
      "Redimensionează imaginea la {size}")                                                       \
    X(canvas_to, "Change the canvas to {size}", "Arbeitsfläche ändern auf {size}",                \
      "Passer la zone de travail à {size}", "Cambiar el lienzo a {size}",                         \
      "A vászon módosítása erre: {size}", "Zmeniť plátno na {size}", "Schimbă pânza la {size}")   \
    X(add_text, "Add the text “{text}”", "Den Text „{text}“ hinzufügen",                          \
      "Ajouter le texte « {text} »", "Añadir el texto «{text}»", "A(z) „{text}” szöveg hozzáadása", \
      "Pridať text „{text}“", "Adaugă textul „{text}”")                                          \
    X(export_as, "Export as {format}", "Als {format} exportieren", "Exporter en {format}",         \
      "Exportar como {format}", "Exportálás {format} formátumban", "Exportovať ako {format}",     \
      "Exportă ca {format}")                                                                      \
    X(step_picture_size, "Picture size", "Bildgröße", "Taille de l’image", "Tamaño de la imagen", \
      "Képméret", "Veľkosť obrázka", "Dimensiunea imaginii")                                      \
    X(step_canvas_size, "Canvas size", "Arbeitsflächengröße", "Taille de la zone de travail",     \
      "Tamaño del lienzo", "Vászonméret", "Veľkosť plátna", "Dimensiunea pânzei")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(AiToolTexts, L10N_AI_TOOL_TEXTS);
extern const Table<AiToolTexts> ai_tool_table;
inline const AiToolTexts& ai_tool_texts() {
    return ai_tool_table.current();
}
}  // namespace l10n
