#pragma once
// What the AI tools show the user: the approval view's summaries and the labels of a call's
// arguments, and the history labels of the changes assistants make.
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
      "Tamaño del lienzo", "Vászonméret", "Veľkosť plátna", "Dimensiunea pânzei")                 \
    X(arg_kind, "Adjustment", "Korrektur", "Réglage", "Ajuste", "Korrekció", "Úprava",            \
      "Ajustare")                                                                                 \
    X(arg_brightness, "Brightness", "Helligkeit", "Luminosité", "Brillo", "Fényerő", "Jas",       \
      "Luminozitate")                                                                             \
    X(arg_contrast, "Contrast", "Kontrast", "Contraste", "Contraste", "Kontraszt", "Kontrast",    \
      "Contrast")                                                                                 \
    X(arg_hue, "Hue", "Farbton", "Teinte", "Tono", "Színárnyalat", "Odtieň", "Nuanță")            \
    X(arg_saturation, "Saturation", "Sättigung", "Saturation", "Saturación", "Telítettség",       \
      "Sýtosť", "Saturație")                                                                      \
    X(arg_lightness, "Lightness", "Helligkeit", "Clarté", "Luminosidad", "Világosság",            \
      "Svetlosť", "Luminozitate")                                                                 \
    X(arg_black, "Darkest input", "Dunkelster Eingabewert", "Entrée la plus sombre",              \
      "Entrada más oscura", "Legsötétebb bemenet", "Najtmavší vstup",                             \
      "Intrarea cea mai întunecată")                                                              \
    X(arg_white, "Brightest input", "Hellster Eingabewert", "Entrée la plus claire",              \
      "Entrada más clara", "Legvilágosabb bemenet", "Najsvetlejší vstup",                         \
      "Intrarea cea mai luminoasă")                                                               \
    X(arg_gamma, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",         \
      "Stredné tóny", "Tonuri medii")                                                             \
    X(arg_points, "Curve points", "Kurvenpunkte", "Points de la courbe", "Puntos de la curva",    \
      "Görbepontok", "Body krivky", "Punctele curbei")                                            \
    X(arg_as_layer, "As a layer", "Als Ebene", "Comme calque", "Como capa", "Rétegként",          \
      "Ako vrstva", "Ca strat")                                                                   \
    X(arg_filter, "Filter", "Filter", "Filtre", "Filtro", "Szűrő", "Filter", "Filtru")            \
    X(arg_setting, "Setting {number}", "Einstellung {number}", "Réglage {number}",                \
      "Ajuste {number}", "{number}. beállítás", "Nastavenie {number}", "Setarea {number}")        \
    X(arg_width, "Width", "Breite", "Largeur", "Ancho", "Szélesség", "Šírka", "Lățime")           \
    X(arg_height, "Height", "Höhe", "Hauteur", "Alto", "Magasság", "Výška", "Înălțime")           \
    X(arg_anchor, "Anchor", "Ankerpunkt", "Ancrage", "Anclaje", "Rögzítési pont", "Ukotvenie",    \
      "Ancoră")                                                                                   \
    X(arg_x, "From the left", "Von links", "Depuis la gauche", "Desde la izquierda", "Balról",    \
      "Zľava", "De la stânga")                                                                    \
    X(arg_y, "From the top", "Von oben", "Depuis le haut", "Desde arriba", "Fentről", "Zhora",    \
      "De sus")                                                                                   \
    X(arg_text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                       \
    X(arg_size, "Size", "Größe", "Taille", "Tamaño", "Méret", "Veľkosť", "Mărime")                \
    X(arg_color, "Colour", "Farbe", "Couleur", "Color", "Szín", "Farba", "Culoare")               \
    X(arg_font, "Font", "Schrift", "Police", "Fuente", "Betűtípus", "Písmo", "Font")              \
    X(arg_operation, "Operation", "Vorgang", "Opération", "Operación", "Művelet", "Operácia",     \
      "Operație")                                                                                 \
    X(arg_format, "Format", "Format", "Format", "Formato", "Formátum", "Formát", "Format")        \
    X(arg_quality, "Quality", "Qualität", "Qualité", "Calidad", "Minőség", "Kvalita", "Calitate") \
    X(arg_scale, "Scale", "Skalierung", "Échelle", "Escala", "Méretarány", "Mierka", "Scară")     \
    X(arg_id, "Layer id", "Ebenen-ID", "Identifiant du calque", "Id. de la capa",                 \
      "Rétegazonosító", "ID vrstvy", "ID-ul stratului")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(AiToolTexts, L10N_AI_TOOL_TEXTS);
extern const Table<AiToolTexts> ai_tool_table;
inline const AiToolTexts& ai_tool_texts() {
    return ai_tool_table.current();
}
}  // namespace l10n
