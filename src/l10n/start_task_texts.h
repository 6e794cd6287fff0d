#pragma once
// Texts the editor hands the start screen: its craft word and the cards of the guided tasks.
#include "l10n/l10n.h"

#define L10N_START_TASK_TEXTS(X)                                                                   \
    X(photo_editing, "photo editing", "Fotobearbeitung", "retouche photo", "edición de fotos",     \
      "fotószerkesztés", "úprava fotografií", "editare foto")                                      \
    X(task_cut_out_title, "Cut out a subject", "Ein Motiv freistellen", "Détourer un sujet",       \
      "Recortar un sujeto", "Téma kivágása", "Vystrihnúť objekt", "Decupați un subiect")           \
    X(task_cut_out_description, "Select it with the brush and hide the background.",               \
      "Mit dem Pinsel auswählen und den Hintergrund ausblenden.",                                  \
      "Sélectionnez-le au pinceau et masquez l’arrière-plan.",                                     \
      "Selecciónelo con el pincel y oculte el fondo.",                                             \
      "Jelölje ki ecsettel, és rejtse el a hátteret.", "Vyberte ho štetcom a skryte pozadie.",     \
      "Selectați-l cu pensula și ascundeți fundalul.")                                             \
    X(task_cut_out_words, "remove background transparent subject select mask",                     \
      "hintergrund entfernen transparent motiv auswählen maske",                                   \
      "supprimer arrière-plan transparent sujet sélection masque",                                 \
      "quitar fondo transparente sujeto seleccionar máscara",                                      \
      "háttér eltávolítása átlátszó téma kijelölés maszk",                                         \
      "odstrániť pozadie priehľadné objekt výber maska",                                           \
      "eliminare fundal transparent subiect selectare mască")                                      \
    X(task_retouch_title, "Retouch a portrait", "Ein Porträt retuschieren",                        \
      "Retoucher un portrait", "Retocar un retrato", "Portré retusálása", "Retušovať portrét",     \
      "Retușați un portret")                                                                       \
    X(task_retouch_description, "Remove spots, soften skin and brighten.",                         \
      "Flecken entfernen, Haut glätten und aufhellen.",                                            \
      "Retirez les taches, adoucissez la peau et éclaircissez.",                                   \
      "Quite manchas, suavice la piel e ilumine.",                                                 \
      "Távolítsa el a foltokat, simítsa a bőrt, és világosítson.",                                 \
      "Odstráňte škvrny, zjemnite pleť a zosvetlite.",                                             \
      "Eliminați petele, netezeți pielea și luminați.")                                            \
    X(task_retouch_words, "portrait skin spots blemish heal", "porträt haut flecken makel heilen", \
      "portrait peau taches imperfection corriger", "retrato piel manchas imperfección corregir",  \
      "portré bőr foltok bőrhiba javítás", "portrét pleť škvrny vyrážky oprava",                   \
      "portret piele pete imperfecțiuni corectare")                                                \
    X(task_social_post_title, "Make a social post", "Einen Social-Media-Beitrag erstellen",        \
      "Créer une publication pour les réseaux", "Crear una publicación para redes",                \
      "Közösségi bejegyzés készítése", "Vytvoriť príspevok na sociálne siete",                     \
      "Creați o postare pentru rețele sociale")                                                    \
    X(task_social_post_description, "A square post with a photo and a title.",                     \
      "Ein quadratischer Beitrag mit Foto und Titel.",                                             \
      "Une publication carrée avec une photo et un titre.",                                        \
      "Una publicación cuadrada con una foto y un título.",                                        \
      "Négyzetes bejegyzés egy fotóval és címmel.",                                                \
      "Štvorcový príspevok s fotografiou a nadpisom.",                                             \
      "O postare pătrată cu o fotografie și un titlu.")                                            \
    X(task_social_post_words, "instagram facebook post square template",                           \
      "instagram facebook beitrag quadrat vorlage", "instagram facebook publication carré modèle", \
      "instagram facebook publicación cuadrado plantilla",                                         \
      "instagram facebook bejegyzés négyzet sablon",                                               \
      "instagram facebook príspevok štvorec šablóna", "instagram facebook postare pătrat șablon")  \
    X(task_resize_web_title, "Resize for the web", "Für das Web verkleinern",                      \
      "Redimensionner pour le web", "Redimensionar para la web", "Átméretezés a webre",            \
      "Zmenšiť pre web", "Redimensionați pentru web")                                              \
    X(task_resize_web_description, "Make a photo smaller and save a light copy.",                  \
      "Ein Foto verkleinern und eine leichte Kopie speichern.",                                    \
      "Réduisez une photo et enregistrez une copie légère.",                                       \
      "Reduzca una foto y guarde una copia ligera.",                                               \
      "Kicsinyítsen le egy fotót, és mentsen el egy könnyű másolatot.",                            \
      "Zmenšite fotografiu a uložte ľahkú kópiu.",                                                 \
      "Micșorați o fotografie și salvați o copie ușoară.")                                         \
    X(task_resize_web_words, "image size smaller jpeg web compress",                               \
      "bildgröße kleiner jpeg web komprimieren", "taille image plus petit jpeg web compresser",    \
      "tamaño imagen más pequeño jpeg web comprimir", "képméret kisebb jpeg web tömörítés",        \
      "veľkosť obrázka menší jpeg web komprimovať",                                                \
      "dimensiune imagine mai mic jpeg web comprimare")                                            \
    X(task_combine_title, "Combine two photos", "Zwei Fotos kombinieren", "Combiner deux photos",  \
      "Combinar dos fotos", "Két fotó egyesítése", "Spojiť dve fotografie",                        \
      "Combinați două fotografii")                                                                 \
    X(task_combine_description, "Blend one photo into another with a soft edge.",                  \
      "Ein Foto mit weichem Rand in ein anderes überblenden.",                                     \
      "Fondez une photo dans une autre avec un bord doux.",                                        \
      "Funda una foto en otra con un borde suave.",                                                \
      "Olvasszon egy fotót egy másikba lágy széllel.",                                             \
      "Prelnite jednu fotografiu do druhej s jemným okrajom.",                                     \
      "Îmbinați o fotografie în alta cu o margine moale.")                                         \
    X(task_combine_words, "composite merge blend two photos layer mask",                           \
      "montage zusammenfügen überblenden zwei fotos ebene maske",                                  \
      "composition fusionner fondu deux photos calque masque",                                     \
      "composición combinar fundir dos fotos capa máscara",                                        \
      "montázs egyesítés összemosás két fotó réteg maszk",                                         \
      "koláž zlúčiť prelnutie dve fotografie vrstva maska",                                        \
      "compoziție îmbinare amestec două fotografii strat mască")                                   \
    X(task_add_text_title, "Add text to a photo", "Text zu einem Foto hinzufügen",                 \
      "Ajouter du texte à une photo", "Añadir texto a una foto", "Szöveg hozzáadása egy fotóhoz",  \
      "Pridať text do fotografie", "Adăugați text pe o fotografie")                                \
    X(task_add_text_description, "A caption or title that stays editable.",                        \
      "Eine Bildunterschrift oder ein Titel, der bearbeitbar bleibt.",                             \
      "Une légende ou un titre qui reste modifiable.",                                             \
      "Un pie de foto o un título que sigue siendo editable.",                                     \
      "Képaláírás vagy cím, amely szerkeszthető marad.",                                           \
      "Popis alebo nadpis, ktorý zostane upraviteľný.",                                            \
      "O legendă sau un titlu care rămâne editabil.")                                              \
    X(task_add_text_words, "type caption title words", "schrift bildunterschrift titel wörter",    \
      "texte légende titre mots", "texto pie título palabras", "betű képaláírás cím szavak",       \
      "písmo popis nadpis slová", "scriere legendă titlu cuvinte")                                 \
    X(task_fix_old_title, "Fix an old photo", "Ein altes Foto ausbessern",                         \
      "Restaurer une vieille photo", "Arreglar una foto antigua", "Régi fotó javítása",            \
      "Opraviť starú fotografiu", "Reparați o fotografie veche")                                   \
    X(task_fix_old_description, "Remove scratches and bring back the tones.",                      \
      "Kratzer entfernen und die Töne zurückholen.",                                               \
      "Supprimez les rayures et retrouvez les tons.",                                              \
      "Elimine los arañazos y recupere los tonos.",                                                \
      "Távolítsa el a karcolásokat, és hozza vissza a tónusokat.",                                 \
      "Odstráňte škrabance a vráťte tóny.", "Eliminați zgârieturile și readuceți tonurile.")       \
    X(task_fix_old_words, "restore scratches faded scan dust",                                     \
      "restaurieren kratzer verblasst scan staub",                                                 \
      "restaurer rayures délavé numérisation poussière",                                           \
      "restaurar arañazos descolorido escaneo polvo",                                              \
      "restaurálás karcolások fakult szkennelés por", "obnoviť škrabance vyblednuté sken prach",   \
      "restaurare zgârieturi decolorat scanare praf")                                              \
    X(task_collage_title, "Make a collage", "Eine Collage erstellen", "Créer un collage",          \
      "Crear un collage", "Kollázs készítése", "Vytvoriť koláž", "Creați un colaj")                \
    X(task_collage_description, "Put several photos on one page.",                                 \
      "Mehrere Fotos auf eine Seite setzen.", "Placez plusieurs photos sur une page.",             \
      "Ponga varias fotos en una página.", "Helyezzen több fotót egy oldalra.",                    \
      "Umiestnite viac fotografií na jednu stranu.", "Puneți mai multe fotografii pe o pagină.")   \
    X(task_collage_words, "grid several photos layout", "raster mehrere fotos layout",             \
      "grille plusieurs photos mise en page", "cuadrícula varias fotos diseño",                    \
      "rács több fotó elrendezés", "mriežka viac fotografií rozloženie",                           \
      "grilă mai multe fotografii aspect")

namespace l10n {
L10N_DECLARE_GROUP(StartTaskTexts, L10N_START_TASK_TEXTS);
extern const Table<StartTaskTexts> start_task_table;
inline const StartTaskTexts& start_tasks() {
    return start_task_table.current();
}
}  // namespace l10n
