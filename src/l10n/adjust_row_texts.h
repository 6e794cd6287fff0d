#pragma once
// The rows of the adjustment settings: one label per setting of every adjustment kind, and the
// label of the steps the properties panel's adjustment controls make.
#include "l10n/l10n.h"

// clang-format off
#define L10N_ADJUST_ROW_TEXTS(X)                                                                  \
    X(darkest_input, "Darkest input", "Dunkelster Eingabewert", "Entrée la plus sombre",          \
      "Entrada más oscura", "Legsötétebb bemenet", "Najtmavší vstup", "Intrarea cea mai întunecată") \
    X(midtones, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",          \
      "Stredné tóny", "Tonuri medii")                                                             \
    X(brightest_input, "Brightest input", "Hellster Eingabewert", "Entrée la plus claire",        \
      "Entrada más clara", "Legvilágosabb bemenet", "Najsvetlejší vstup",                         \
      "Intrarea cea mai luminoasă")                                                               \
    X(darkest_output, "Darkest output", "Dunkelster Ausgabewert", "Sortie la plus sombre",        \
      "Salida más oscura", "Legsötétebb kimenet", "Najtmavší výstup", "Ieșirea cea mai întunecată") \
    X(brightest_output, "Brightest output", "Hellster Ausgabewert", "Sortie la plus claire",      \
      "Salida más clara", "Legvilágosabb kimenet", "Najsvetlejší výstup",                         \
      "Ieșirea cea mai luminoasă")                                                                \
    X(brightness, "Brightness", "Helligkeit", "Luminosité", "Brillo", "Fényerő", "Jas",           \
      "Luminozitate")                                                                             \
    X(contrast, "Contrast", "Kontrast", "Contraste", "Contraste", "Kontraszt", "Kontrast",        \
      "Contrast")                                                                                 \
    X(hue, "Hue", "Farbton", "Teinte", "Tono", "Színárnyalat", "Odtieň", "Nuanță")                \
    X(saturation, "Saturation", "Sättigung", "Saturation", "Saturación", "Telítettség",           \
      "Sýtosť", "Saturație")                                                                      \
    X(lightness, "Lightness", "Helligkeit", "Clarté", "Luminosidad", "Világosság", "Svetlosť",    \
      "Luminozitate")                                                                             \
    X(tint_one_colour, "Tint in one colour", "In einer Farbe tönen", "Teinter d’une seule couleur", \
      "Teñir de un solo color", "Színezés egy színnel", "Tónovať jednou farbou",                  \
      "Nuanțare într-o singură culoare")                                                          \
    X(vibrance, "Vibrance", "Dynamik", "Vibrance", "Intensidad", "Rezgés", "Živosť", "Vibrație")  \
    X(cyan_to_red, "Cyan to red", "Cyan bis Rot", "Cyan à rouge", "Cian a rojo",                  \
      "Ciánból vörösbe", "Azúrová až červená", "Cyan spre roșu")                                  \
    X(magenta_to_green, "Magenta to green", "Magenta bis Grün", "Magenta à vert",                 \
      "Magenta a verde", "Bíborból zöldbe", "Purpurová až zelená", "Magenta spre verde")          \
    X(yellow_to_blue, "Yellow to blue", "Gelb bis Blau", "Jaune à bleu", "Amarillo a azul",       \
      "Sárgából kékbe", "Žltá až modrá", "Galben spre albastru")                                  \
    X(keep_brightness, "Keep brightness", "Helligkeit erhalten", "Conserver la luminosité",       \
      "Conservar el brillo", "Fényerő megtartása", "Zachovať jas", "Păstrează luminozitatea")     \
    X(reds, "Reds", "Rottöne", "Rouges", "Rojos", "Vörösek", "Červené", "Roșuri")                 \
    X(yellows, "Yellows", "Gelbtöne", "Jaunes", "Amarillos", "Sárgák", "Žlté", "Galbenuri")       \
    X(greens, "Greens", "Grüntöne", "Verts", "Verdes", "Zöldek", "Zelené", "Verzuri")             \
    X(cyans, "Cyans", "Cyantöne", "Cyans", "Cianes", "Ciánok", "Azúrové", "Cyanuri")              \
    X(blues, "Blues", "Blautöne", "Bleus", "Azules", "Kékek", "Modré", "Albastruri")              \
    X(magentas, "Magentas", "Magentatöne", "Magentas", "Magentas", "Bíborok", "Purpurové",        \
      "Magente")                                                                                  \
    X(exposure, "Exposure", "Belichtung", "Exposition", "Exposición", "Expozíció", "Expozícia",   \
      "Expunere")                                                                                 \
    X(offset, "Offset", "Versatz", "Décalage", "Desplazamiento", "Eltolás", "Posun", "Decalaj")   \
    X(gamma, "Gamma", "Gamma", "Gamma", "Gamma", "Gamma", "Gama", "Gamma")                        \
    X(level, "Level", "Schwelle", "Seuil", "Umbral", "Küszöb", "Prah", "Prag")                    \
    X(steps, "Steps", "Stufen", "Niveaux", "Niveles", "Lépcsők", "Stupne", "Trepte")              \
    X(dark_colour, "Dark colour", "Dunkle Farbe", "Couleur sombre", "Color oscuro", "Sötét szín", \
      "Tmavá farba", "Culoarea închisă")                                                          \
    X(dark_colour_strength, "Dark colour strength", "Stärke der dunklen Farbe",                   \
      "Intensité de la couleur sombre", "Intensidad del color oscuro", "Sötét szín erőssége",     \
      "Sila tmavej farby", "Intensitatea culorii închise")                                        \
    X(light_colour, "Light colour", "Helle Farbe", "Couleur claire", "Color claro",               \
      "Világos szín", "Svetlá farba", "Culoarea deschisă")                                        \
    X(light_colour_strength, "Light colour strength", "Stärke der hellen Farbe",                  \
      "Intensité de la couleur claire", "Intensidad del color claro", "Világos szín erőssége",    \
      "Sila svetlej farby", "Intensitatea culorii deschise")                                      \
    X(strength, "Strength", "Stärke", "Intensité", "Intensidad", "Erősség", "Sila", "Intensitate") \
    X(red_from_red, "Red from red", "Rot aus Rot", "Rouge depuis le rouge", "Rojo desde rojo",   \
      "Vörös a vörösből", "Červená z červenej", "Roșu din roșu")                                  \
    X(red_from_green, "Red from green", "Rot aus Grün", "Rouge depuis le vert",                   \
      "Rojo desde verde", "Vörös a zöldből", "Červená zo zelenej", "Roșu din verde")              \
    X(red_from_blue, "Red from blue", "Rot aus Blau", "Rouge depuis le bleu", "Rojo desde azul",  \
      "Vörös a kékből", "Červená z modrej", "Roșu din albastru")                                  \
    X(green_from_red, "Green from red", "Grün aus Rot", "Vert depuis le rouge",                   \
      "Verde desde rojo", "Zöld a vörösből", "Zelená z červenej", "Verde din roșu")               \
    X(green_from_green, "Green from green", "Grün aus Grün", "Vert depuis le vert",               \
      "Verde desde verde", "Zöld a zöldből", "Zelená zo zelenej", "Verde din verde")              \
    X(green_from_blue, "Green from blue", "Grün aus Blau", "Vert depuis le bleu",                 \
      "Verde desde azul", "Zöld a kékből", "Zelená z modrej", "Verde din albastru")               \
    X(blue_from_red, "Blue from red", "Blau aus Rot", "Bleu depuis le rouge", "Azul desde rojo",  \
      "Kék a vörösből", "Modrá z červenej", "Albastru din roșu")                                  \
    X(blue_from_green, "Blue from green", "Blau aus Grün", "Bleu depuis le vert",                 \
      "Azul desde verde", "Kék a zöldből", "Modrá zo zelenej", "Albastru din verde")              \
    X(blue_from_blue, "Blue from blue", "Blau aus Blau", "Bleu depuis le bleu",                   \
      "Azul desde azul", "Kék a kékből", "Modrá z modrej", "Albastru din albastru")               \
    X(one_colour_only, "One colour only", "Nur eine Farbe", "Une seule couleur",                  \
      "Un solo color", "Csak egy szín", "Iba jedna farba", "O singură culoare")                   \
    X(colour_family, "Colour family", "Farbfamilie", "Famille de couleurs", "Familia de colores", \
      "Színcsalád", "Skupina farieb", "Familia de culori")                                        \
    X(cyan, "Cyan", "Cyan", "Cyan", "Cian", "Cián", "Azúrová", "Cyan")                            \
    X(magenta, "Magenta", "Magenta", "Magenta", "Magenta", "Bíbor", "Purpurová", "Magenta")       \
    X(yellow, "Yellow", "Gelb", "Jaune", "Amarillo", "Sárga", "Žltá", "Galben")                   \
    X(black, "Black", "Schwarz", "Noir", "Negro", "Fekete", "Čierna", "Negru")                    \
    X(colour_to_replace, "Colour to replace", "Zu ersetzende Farbe", "Couleur à remplacer",      \
      "Color que reemplazar", "Lecserélendő szín", "Farba na nahradenie", "Culoarea de înlocuit") \
    X(how_close, "How close", "Wie ähnlich", "Proximité", "Cercanía", "Mennyire közeli",          \
      "Ako blízko", "Cât de apropiat")                                                            \
    X(shift_hue, "Shift the hue", "Farbton verschieben", "Décaler la teinte", "Desplazar el tono", \
      "Színárnyalat eltolása", "Posunúť odtieň", "Deplasează nuanța")                             \
    X(shadows, "Shadows", "Tiefen", "Ombres", "Sombras", "Árnyékok", "Tiene", "Umbre")            \
    X(highlights, "Highlights", "Lichter", "Hautes lumières", "Luces", "Csúcsfények", "Svetlá",   \
      "Lumini")                                                                                   \
    X(adjust_step, "Adjust", "Anpassen", "Ajuster", "Ajustar", "Korrekció", "Upraviť", "Ajustare") \
    X(applying_step, "Applying {step}…", "{step} wird angewendet…",                       \
      "Application de {step}…", "Aplicando {step}…", "{step} alkalmazása…",         \
      "Použije sa {step}…", "Se aplică {step}…")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(AdjustRowTexts, L10N_ADJUST_ROW_TEXTS);
extern const Table<AdjustRowTexts> adjust_row_table;
inline const AdjustRowTexts& adjust_rows() {
    return adjust_row_table.current();
}
}  // namespace l10n
