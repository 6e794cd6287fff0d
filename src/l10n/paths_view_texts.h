#pragma once
// The layers panel's Paths view: its work path row, its empty state and its buttons' tips.
#include "l10n/l10n.h"

// clang-format off
#define L10N_PATHS_VIEW_TEXTS(X)                                                                  \
    X(work_path_row, "Work path (not saved yet)", "Arbeitspfad (noch nicht gespeichert)",         \
      "Tracé de travail (pas encore enregistré)", "Trazado de trabajo (aún sin guardar)",        \
      "Munkaútvonal (még nincs mentve)", "Pracovná cesta (zatiaľ neuložená)",                    \
      "Traseu de lucru (încă nesalvat)")                                                          \
    X(no_paths_description, "Draw with the Pen tool (P). A path can become a selection, a fill or an outline.", \
      "Zeichnen Sie mit dem Zeichenstift (P). Aus einem Pfad kann eine Auswahl, eine Füllung oder eine Kontur werden.", \
      "Dessinez avec l’outil Plume (P). Un tracé peut devenir une sélection, un remplissage ou un contour.", \
      "Dibuje con la herramienta Pluma (P). Un trazado puede convertirse en una selección, un relleno o un contorno.", \
      "Rajzoljon a Toll eszközzel (P). Egy útvonalból kijelölés, kitöltés vagy körvonal lehet.", \
      "Kreslite nástrojom Pero (P). Z cesty sa môže stať výber, výplň alebo obrys.",              \
      "Desenați cu instrumentul Peniță (P). Un traseu poate deveni o selecție, o umplere sau un contur.") \
    X(keep_work_path_tip, "Keep the work path under a name",                                      \
      "Den Arbeitspfad unter einem Namen behalten", "Garder le tracé de travail sous un nom",     \
      "Conservar el trazado de trabajo con un nombre", "A munkaútvonal megtartása egy néven",     \
      "Ponechať pracovnú cestu pod menom", "Păstrează traseul de lucru sub un nume")              \
    X(path_from_selection_tip, "Traces the edge of the selection into the Work Path, so you can fill it, outline it or turn it into a shape.", \
      "Zeichnet den Rand der Auswahl in den Arbeitspfad nach, damit Sie ihn füllen, nachziehen oder in eine Form verwandeln können.", \
      "Trace le bord de la sélection dans le tracé de travail, pour le remplir, le contourer ou en faire une forme.", \
      "Traza el borde de la selección en el trazado de trabajo, para rellenarlo, contornearlo o convertirlo en una forma.", \
      "A kijelölés szélét a munkaútvonalba rajzolja, így kitöltheti, körvonalazhatja vagy alakzattá alakíthatja.", \
      "Obkreslí okraj výberu do pracovnej cesty, aby ste ju mohli vyplniť, obtiahnuť alebo zmeniť na tvar.", \
      "Urmărește marginea selecției în traseul de lucru, ca să-l puteți umple, contura sau transforma într-o formă.") \
    X(make_work_path, "Make Work Path", "Arbeitspfad erstellen", "Créer un tracé de travail",     \
      "Crear trazado de trabajo", "Munkaútvonal létrehozása", "Vytvoriť pracovnú cestu",          \
      "Creează traseu de lucru")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(PathsViewTexts, L10N_PATHS_VIEW_TEXTS);
extern const Table<PathsViewTexts> paths_view_table;
inline const PathsViewTexts& paths_view() {
    return paths_view_table.current();
}
}  // namespace l10n
