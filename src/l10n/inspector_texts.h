#pragma once
// The inspector: its tabs and edge, the Adjust tab's groups, the history list, the recorded
// actions' controls, the histogram and the channels and saved selections.
#include "l10n/l10n.h"

// clang-format off
#define L10N_INSPECTOR_TEXTS(X)                                                                   \
    X(tab_adjust, "Adjust", "Anpassen", "Ajuster", "Ajustar", "Korrekció", "Úpravy", "Ajustare")  \
    X(tab_layers, "Layers", "Ebenen", "Calques", "Capas", "Rétegek", "Vrstvy", "Straturi")        \
    X(tab_history, "History", "Verlauf", "Historique", "Historial", "Előzmények", "História",     \
      "Istoric")                                                                                  \
    X(hint_adjust, "Each adjustment goes on its own layer, so the photo underneath stays as it was.", \
      "Jede Anpassung kommt auf eine eigene Ebene, so bleibt das Foto darunter, wie es war.",     \
      "Chaque réglage va sur son propre calque : la photo en dessous reste telle qu’elle était.", \
      "Cada ajuste va en su propia capa, así la foto de debajo queda como estaba.",               \
      "Minden korrekció saját rétegre kerül, így az alatta lévő fotó olyan marad, amilyen volt.", \
      "Každá úprava ide na vlastnú vrstvu, takže fotografia pod ňou zostane taká, aká bola.",     \
      "Fiecare ajustare merge pe un strat propriu, așa că fotografia de dedesubt rămâne cum era.") \
    X(hint_history, "Click a step to go back to it. Steps after it stay here until you make a new change.", \
      "Klicken Sie auf einen Schritt, um zu ihm zurückzukehren. Spätere Schritte bleiben hier, bis Sie etwas Neues ändern.", \
      "Cliquez sur une étape pour y revenir. Les étapes suivantes restent ici jusqu’à votre prochaine modification.", \
      "Haga clic en un paso para volver a él. Los pasos posteriores se quedan aquí hasta que haga un cambio nuevo.", \
      "Kattintson egy lépésre, hogy visszatérjen hozzá. A későbbi lépések itt maradnak, amíg újat nem módosít.", \
      "Kliknutím na krok sa k nemu vrátite. Neskoršie kroky tu zostanú, kým neurobíte novú zmenu.", \
      "Faceți clic pe un pas pentru a reveni la el. Pașii de după rămân aici până la o nouă modificare.") \
    X(edge_tip, "Drag to make the panel wider or narrower",                                       \
      "Ziehen, um das Bedienfeld breiter oder schmaler zu machen",                                \
      "Faites glisser pour élargir ou rétrécir le panneau",                                       \
      "Arrastre para ensanchar o estrechar el panel",                                             \
      "Húzza a panel szélesítéséhez vagy keskenyítéséhez",                                        \
      "Potiahnutím panel rozšírite alebo zúžite",                                                 \
      "Trageți pentru a lăți sau a îngusta panoul")                                               \
    X(auto_improve_tip, "Fixes brightness, contrast and colour in one step, on layers of their own.", \
      "Korrigiert Helligkeit, Kontrast und Farbe in einem Schritt, auf eigenen Ebenen.",          \
      "Corrige la luminosité, le contraste et la couleur en une étape, sur des calques séparés.", \
      "Corrige el brillo, el contraste y el color en un paso, en capas propias.",                 \
      "Egy lépésben javítja a fényerőt, a kontrasztot és a színeket, saját rétegeken.",           \
      "Opraví jas, kontrast a farby v jednom kroku, na vlastných vrstvách.",                      \
      "Corectează luminozitatea, contrastul și culoarea într-un pas, pe straturi proprii.")       \
    X(group_light, "Light", "Licht", "Lumière", "Luz", "Fény", "Svetlo", "Lumină")                \
    X(group_colour, "Colour", "Farbe", "Couleur", "Color", "Szín", "Farba", "Culoare")            \
    X(group_effects, "Effects", "Effekte", "Effets", "Efectos", "Effektek", "Efekty", "Efecte")   \
    X(history_brush_tip, "Paint back to this step with the history brush",                        \
      "Mit dem Protokollpinsel zu diesem Schritt zurückmalen",                                    \
      "Repeindre jusqu’à cette étape avec le pinceau d’historique",                               \
      "Pintar de vuelta a este paso con el pincel de historial",                                  \
      "Visszafestés ehhez a lépéshez az előzményecsettel",                                        \
      "Namaľovať späť k tomuto kroku štetcom histórie",                                           \
      "Pictează înapoi la acest pas cu pensula de istoric")                                       \
    X(history_delete_tip, "Delete this step and the ones after it",                               \
      "Diesen Schritt und alle danach löschen", "Supprimer cette étape et les suivantes",        \
      "Eliminar este paso y los posteriores", "E lépés és az utána következők törlése",           \
      "Odstrániť tento krok a všetky po ňom", "Șterge acest pas și pe cei de după el")            \
    X(history_brush_set, "The history brush now paints back to this step.",                       \
      "Der Protokollpinsel malt jetzt zu diesem Schritt zurück.",                                 \
      "Le pinceau d’historique repeint désormais jusqu’à cette étape.",                           \
      "El pincel de historial pinta ahora de vuelta a este paso.",                                \
      "Az előzményecset mostantól ehhez a lépéshez fest vissza.",                                 \
      "Štetec histórie teraz maľuje späť k tomuto kroku.",                                        \
      "Pensula de istoric pictează acum înapoi la acest pas.")                                    \
    X(actions_title, "Actions", "Aktionen", "Actions", "Acciones", "Műveletek", "Akcie", "Acțiuni") \
    X(actions_intro, "Play an action on this picture, or run it over a folder of pictures.",      \
      "Spielen Sie eine Aktion auf diesem Bild ab oder wenden Sie sie auf einen Ordner mit Bildern an.", \
      "Lisez une action sur cette image, ou appliquez-la à un dossier d’images.",                 \
      "Reproduzca una acción en esta imagen o aplíquela a una carpeta de imágenes.",              \
      "Játsszon le egy műveletet ezen a képen, vagy futtassa egy képmappán.",                     \
      "Prehrajte akciu na tomto obrázku alebo ju spustite na priečinok s obrázkami.",             \
      "Redați o acțiune pe această imagine sau rulați-o pe un dosar de imagini.")                 \
    X(actions_empty, "No actions yet. Record one: press Record, use adjustments, filters or picture commands, then Stop.", \
      "Noch keine Aktionen. Nehmen Sie eine auf: Drücken Sie Aufnehmen, nutzen Sie Anpassungen, Filter oder Bildbefehle, dann Stopp.", \
      "Aucune action pour l’instant. Enregistrez-en une : appuyez sur Enregistrer, utilisez des réglages, des filtres ou des commandes d’image, puis Arrêter.", \
      "Todavía no hay acciones. Grabe una: pulse Grabar, use ajustes, filtros u órdenes de imagen y luego Detener.", \
      "Még nincsenek műveletek. Rögzítsen egyet: nyomja meg a Rögzítés gombot, használjon korrekciókat, szűrőket vagy képparancsokat, majd a Leállítást.", \
      "Zatiaľ žiadne akcie. Nahrajte jednu: stlačte Nahrať, použite úpravy, filtre alebo príkazy obrázka, potom Zastaviť.", \
      "Încă nu există acțiuni. Înregistrați una: apăsați Înregistrează, folosiți ajustări, filtre sau comenzi de imagine, apoi Oprește.") \
    X(record, "Record", "Aufnehmen", "Enregistrer", "Grabar", "Rögzítés", "Nahrať", "Înregistrează") \
    X(stop_one, "Stop ({n} step)", "Stopp ({n} Schritt)", "Arrêter ({n} étape)", "Detener ({n} paso)", \
      "Leállítás ({n} lépés)", "Zastaviť ({n} krok)", "Oprește ({n} pas)")                        \
    X(stop_few, "Stop ({n} steps)", "Stopp ({n} Schritte)", "Arrêter ({n} étapes)",               \
      "Detener ({n} pasos)", "Leállítás ({n} lépés)", "Zastaviť ({n} kroky)", "Oprește ({n} pași)") \
    X(stop_other, "Stop ({n} steps)", "Stopp ({n} Schritte)", "Arrêter ({n} étapes)",             \
      "Detener ({n} pasos)", "Leállítás ({n} lépés)", "Zastaviť ({n} krokov)", "Oprește ({n} de pași)") \
    X(recording_started, "Recording: adjustments, filters and picture commands are written down.", \
      "Aufnahme: Anpassungen, Filter und Bildbefehle werden mitgeschrieben.",                     \
      "Enregistrement : les réglages, filtres et commandes d’image sont notés.",                  \
      "Grabando: se anotan los ajustes, los filtros y las órdenes de imagen.",                    \
      "Rögzítés: a korrekciók, szűrők és képparancsok feljegyzésre kerülnek.",                    \
      "Nahráva sa: úpravy, filtre a príkazy obrázka sa zapisujú.",                                \
      "Se înregistrează: ajustările, filtrele și comenzile de imagine sunt notate.")              \
    X(rename_tip, "Double-click to rename the action.", "Doppelklicken, um die Aktion umzubenennen.", \
      "Double-cliquez pour renommer l’action.", "Haga doble clic para cambiar el nombre de la acción.", \
      "Kattintson duplán a művelet átnevezéséhez.", "Dvojitým kliknutím akciu premenujete.",      \
      "Faceți dublu clic pentru a redenumi acțiunea.")                                            \
    X(delete_step, "Delete step", "Schritt löschen", "Supprimer l’étape", "Eliminar paso",       \
      "Lépés törlése", "Odstrániť krok", "Șterge pasul")                                          \
    X(play, "Play", "Abspielen", "Lire", "Reproducir", "Lejátszás", "Prehrať", "Redă")            \
    X(run_on_folder, "Run on a folder…", "Auf einen Ordner anwenden…", "Appliquer à un dossier…", \
      "Aplicar a una carpeta…", "Futtatás egy mappán…", "Spustiť na priečinok…", "Rulează pe un dosar…") \
    X(delete_action, "Delete", "Löschen", "Supprimer", "Eliminar", "Törlés", "Odstrániť", "Șterge") \
    X(folder_runs_save_as, "Folder runs save as", "Ordnerläufe speichern als",                    \
      "Les traitements de dossier enregistrent en", "Las pasadas por carpeta guardan como",       \
      "A mappafuttatások mentési formátuma", "Spracovanie priečinka ukladá ako",                  \
      "Rulările pe dosar salvează ca")                                                            \
    X(actions_not_saved, "The actions could not be saved: {reason}",                              \
      "Die Aktionen konnten nicht gespeichert werden: {reason}",                                  \
      "Les actions n’ont pas pu être enregistrées : {reason}",                                    \
      "No se pudieron guardar las acciones: {reason}",                                            \
      "A műveleteket nem sikerült menteni: {reason}",                                             \
      "Akcie sa nepodarilo uložiť: {reason}",                                                     \
      "Acțiunile nu au putut fi salvate: {reason}")                                               \
    X(rename_saved_selection_step, "Rename saved selection", "Gespeicherte Auswahl umbenennen",  \
      "Renommer la sélection enregistrée", "Cambiar nombre de la selección guardada",             \
      "Mentett kijelölés átnevezése", "Premenovať uložený výber", "Redenumește selecția salvată") \
    X(delete_saved_selection_step, "Delete saved selection", "Gespeicherte Auswahl löschen",     \
      "Supprimer la sélection enregistrée", "Eliminar selección guardada",                        \
      "Mentett kijelölés törlése", "Odstrániť uložený výber", "Șterge selecția salvată")          \
    X(step_picture_size, "Picture size {width} × {height}", "Bildgröße {width} × {height}",     \
      "Taille de l’image {width} × {height}", "Tamaño de la imagen {width} × {height}",           \
      "Képméret {width} × {height}", "Veľkosť obrázka {width} × {height}",                        \
      "Dimensiunea imaginii {width} × {height}")                                                  \
    X(step_rotate, "Turn by an angle {degrees}°", "Um einen Winkel drehen {degrees}°",            \
      "Tourner d’un angle {degrees}°", "Girar un ángulo {degrees}°", "Elforgatás szöggel {degrees}°", \
      "Otočiť o uhol {degrees}°", "Rotește cu un unghi {degrees}°")                               \
    X(channel_load_tip, "Load as selection (Shift adds to it)",                                   \
      "Als Auswahl laden (Umschalt fügt hinzu)", "Charger comme sélection (Maj l’ajoute)",        \
      "Cargar como selección (Mayús la añade)", "Betöltés kijelölésként (a Shift hozzáadja)",     \
      "Načítať ako výber (Shift ho pridá)", "Încarcă drept selecție (Shift o adaugă)")            \
    X(composite_rgb, "All colours (RGB)", "Alle Farben (RGB)", "Toutes les couleurs (RVB)",     \
      "Todos los colores (RGB)", "Minden szín (RGB)", "Všetky farby (RGB)",                       \
      "Toate culorile (RGB)")                                                                     \
    X(composite_cmyk, "All inks (CMYK)", "Alle Druckfarben (CMYK)", "Toutes les encres (CMJN)",   \
      "Todas las tintas (CMYK)", "Minden festék (CMYK)", "Všetky farby tlače (CMYK)",             \
      "Toate cernelurile (CMYK)")                                                                 \
    X(composite_other, "All channels", "Alle Kanäle", "Tous les canaux", "Todos los canales",     \
      "Minden csatorna", "Všetky kanály", "Toate canalele")                                       \
    X(no_paths_title, "No paths yet", "Noch keine Pfade", "Aucun tracé pour l’instant",           \
      "Todavía no hay trazados", "Még nincsenek útvonalak", "Zatiaľ žiadne cesty",                \
      "Încă nu există trasee")                                                                    \
    X(draw_a_path, "Draw a path", "Pfad zeichnen", "Tracer un chemin", "Dibujar un trazado",      \
      "Útvonal rajzolása", "Nakresliť cestu", "Desenează un traseu")                              \
    X(histogram_average, "Average {value}", "Durchschnitt {value}", "Moyenne {value}",           \
      "Promedio {value}", "Átlag {value}", "Priemer {value}", "Medie {value}")                    \
    X(histogram_pixels, "{value} pixels", "{value} Pixel", "{value} pixels", "{value} píxeles",   \
      "{value} képpont", "{value} pixelov", "{value} pixeli")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(InspectorTexts, L10N_INSPECTOR_TEXTS);
extern const Table<InspectorTexts> inspector_table;
inline const InspectorTexts& inspector() {
    return inspector_table.current();
}
}  // namespace l10n
