#pragma once
// Texts of the canvas tools that fill, repair and draw paths: their history steps and names.
#include "l10n/l10n.h"

#define L10N_DRAW_TOOL_TEXTS(X)                                                                   \
    X(step_gradient, "Gradient", "Verlauf", "Dégradé", "Degradado", "Színátmenet", "Prechod",     \
      "Degrade")                                                                                  \
    X(step_remove_red_eye, "Remove red eye", "Rote Augen entfernen", "Supprimer les yeux rouges", \
      "Eliminar ojos rojos", "Vörösszem eltávolítása", "Odstrániť červené oči",                   \
      "Eliminare ochi roșii")                                                                     \
    X(step_patch, "Patch", "Flicken", "Retouche", "Parche", "Foltozás", "Záplata", "Petic")       \
    X(step_fill, "Fill", "Füllen", "Remplissage", "Relleno", "Kitöltés", "Výplň", "Umplere")      \
    X(step_draw_path, "Draw path", "Pfad zeichnen", "Tracer le chemin", "Dibujar trazado",        \
      "Útvonal rajzolása", "Kreslenie cesty", "Desenare traseu")                                  \
    X(step_add_point, "Add point", "Punkt hinzufügen", "Ajouter un point", "Añadir punto",        \
      "Pont hozzáadása", "Pridanie bodu", "Adăugare punct")                                       \
    X(step_delete_point, "Delete point", "Punkt löschen", "Supprimer le point", "Eliminar punto", \
      "Pont törlése", "Odstránenie bodu", "Ștergere punct")                                       \
    X(step_move_points, "Move points", "Punkte verschieben", "Déplacer les points",               \
      "Mover puntos", "Pontok mozgatása", "Presunutie bodov", "Mutare puncte")                    \
    X(step_smooth_or_sharp, "Smooth or sharp point", "Glatter oder spitzer Punkt",                \
      "Point lisse ou anguleux", "Punto suave o anguloso", "Sima vagy éles pont",                 \
      "Hladký alebo ostrý bod", "Punct neted sau ascuțit")                                        \
    X(step_delete_path, "Delete path", "Pfad löschen", "Supprimer le chemin", "Eliminar trazado", \
      "Útvonal törlése", "Odstránenie cesty", "Ștergere traseu")                                  \
    X(step_fill_path, "Fill path", "Pfad füllen", "Remplir le chemin", "Rellenar trazado",        \
      "Útvonal kitöltése", "Vyplnenie cesty", "Umplere traseu")                                   \
    X(step_outline_path, "Outline path", "Pfad nachziehen", "Contourer le chemin",                \
      "Contornear trazado", "Útvonal körvonalazása", "Obtiahnutie cesty", "Conturare traseu")     \
    X(path_name, "Path", "Pfad", "Chemin", "Trazado", "Útvonal", "Cesta", "Traseu")               \
    X(your_text, "Your text", "Ihr Text", "Votre texte", "Su texto", "Az Ön szövege", "Váš text", \
      "Textul dvs.")                                                                              \
    X(step_text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                      \
    X(step_rename_path, "Rename path", "Pfad umbenennen", "Renommer le chemin",                   \
      "Cambiar nombre del trazado", "Útvonal átnevezése", "Premenovanie cesty",                   \
      "Redenumire traseu")                                                                        \
    X(step_new_path, "New path", "Neuer Pfad", "Nouveau chemin", "Nuevo trazado", "Új útvonal",   \
      "Nová cesta", "Traseu nou")                                                                 \
    X(step_save_path, "Save path", "Pfad speichern", "Enregistrer le chemin", "Guardar trazado",  \
      "Útvonal mentése", "Uloženie cesty", "Salvare traseu")                                      \
    X(step_path_from_selection, "Path from selection", "Pfad aus Auswahl",                        \
      "Chemin depuis la sélection", "Trazado desde la selección", "Útvonal a kijelölésből",       \
      "Cesta z výberu", "Traseu din selecție")                                                    \
    X(no_path_from_selection, "No path could be made from this selection.",                       \
      "Aus dieser Auswahl ließ sich kein Pfad erstellen.",                                        \
      "Aucun chemin n’a pu être créé à partir de cette sélection.",                               \
      "No se pudo crear ningún trazado a partir de esta selección.",                              \
      "Ebből a kijelölésből nem sikerült útvonalat készíteni.",                                   \
      "Z tohto výberu sa nepodarilo vytvoriť cestu.",                                             \
      "Din această selecție nu s-a putut crea niciun traseu.")

namespace l10n {
L10N_DECLARE_GROUP(DrawToolTexts, L10N_DRAW_TOOL_TEXTS);
extern const Table<DrawToolTexts> draw_tool_table;
inline const DrawToolTexts& draw_tools() {
    return draw_tool_table.current();
}
}  // namespace l10n
