#pragma once
// The start screen's texts, and the editor's answers it shows: size presets and guide steps.
#include "l10n/l10n.h"

#define L10N_HOME_TEXTS(X)                                                                          \
    X(search_everything, "Search tasks, templates and files",                                       \
      "Aufgaben, Vorlagen und Dateien suchen", "Rechercher des tâches, modèles et fichiers",        \
      "Buscar tareas, plantillas y archivos", "Feladatok, sablonok és fájlok keresése",             \
      "Hľadať úlohy, šablóny a súbory", "Căutați sarcini, șabloane și fișiere")                     \
    X(search_tasks_and_files, "Search tasks and files", "Aufgaben und Dateien suchen",              \
      "Rechercher des tâches et fichiers", "Buscar tareas y archivos",                              \
      "Feladatok és fájlok keresése", "Hľadať úlohy a súbory", "Căutați sarcini și fișiere")        \
    X(version, "Version {version}", "Version {version}", "Version {version}", "Versión {version}",  \
      "Verzió: {version}", "Verzia {version}", "Versiunea {version}")                               \
    X(nav_home, "Home", "Start", "Accueil", "Inicio", "Kezdőlap", "Domov", "Acasă")                 \
    X(nav_templates, "Templates", "Vorlagen", "Modèles", "Plantillas", "Sablonok", "Šablóny",       \
      "Șabloane")                                                                                   \
    X(nav_samples, "Samples", "Beispiele", "Exemples", "Ejemplos", "Minták", "Ukážky", "Exemple")   \
    X(nav_learn, "Learn", "Lernen", "Apprendre", "Aprender", "Tanulás", "Učenie", "Învățare")       \
    X(settings, "Settings", "Einstellungen", "Paramètres", "Configuración", "Beállítások",          \
      "Nastavenia", "Setări")                                                                       \
    X(home_title, "What would you like to do?", "Was möchten Sie tun?", "Que voulez-vous faire ?",  \
      "¿Qué le gustaría hacer?", "Mit szeretne csinálni?", "Čo chcete urobiť?",                     \
      "Ce doriți să faceți?")                                                                       \
    X(home_subtitle, "Pick a task and {app} guides you through it, or start from scratch.",         \
      "Wählen Sie eine Aufgabe, und {app} führt Sie hindurch, oder fangen Sie ganz neu an.",        \
      "Choisissez une tâche et {app} vous guide, ou partez de zéro.",                               \
      "Elija una tarea y {app} le guiará paso a paso, o empiece desde cero.",                       \
      "Válasszon egy feladatot, és a(z) {app} végigvezeti rajta, vagy kezdjen elölről.",            \
      "Vyberte si úlohu a {app} vás ňou prevedie, alebo začnite od nuly.",                          \
      "Alegeți o sarcină și {app} vă ghidează prin ea, sau începeți de la zero.")                   \
    X(templates_title, "Start from a template", "Mit einer Vorlage beginnen",                       \
      "Partir d’un modèle", "Empezar con una plantilla", "Kezdés sablonból", "Začať zo šablóny",    \
      "Începeți de la un șablon")                                                                   \
    X(templates_subtitle, "Ready-made starting points. Each one opens as a new file.",              \
      "Fertige Ausgangspunkte. Jede öffnet sich als neue Datei.",                                   \
      "Des points de départ prêts à l’emploi. Chacun s’ouvre dans un nouveau fichier.",             \
      "Puntos de partida listos. Cada uno se abre como un archivo nuevo.",                          \
      "Kész kiindulópontok. Mindegyik új fájlként nyílik meg.",                                     \
      "Hotové východiská. Každé sa otvorí ako nový súbor.",                                         \
      "Puncte de pornire gata făcute. Fiecare se deschide ca fișier nou.")                          \
    X(samples_title, "Try a sample", "Ein Beispiel ausprobieren", "Essayer un exemple",             \
      "Probar un ejemplo", "Próbáljon ki egy mintát", "Vyskúšajte ukážku", "Încercați un exemplu")  \
    X(samples_subtitle,                                                                             \
      "Small files to try things on. They open as copies, so you cannot break them.",               \
      "Kleine Dateien zum Ausprobieren. Sie öffnen sich als Kopien, Sie können nichts kaputt "    \
      "machen.",                                                                                    \
      "De petits fichiers pour faire des essais. Ils s’ouvrent en copie, vous ne pouvez pas les " \
      "abîmer.",                                                                                    \
      "Archivos pequeños para probar. Se abren como copias, así que no puede estropearlos.",        \
      "Kis fájlok kísérletezéshez. Másolatként nyílnak meg, így nem ronthatja el őket.",            \
      "Malé súbory na skúšanie. Otvárajú sa ako kópie, takže ich nemôžete pokaziť.",                \
      "Fișiere mici pentru încercări. Se deschid ca și copii, deci nu le puteți strica.")           \
    X(learn_title, "Learn {app}", "{app} lernen", "Apprendre {app}", "Aprender {app}",              \
      "A(z) {app} megismerése", "Naučte sa {app}", "Învățați {app}")                                \
    X(learn_subtitle,                                                                               \
      "Short guides with steps you can follow in the app. New here? Start at the top.",             \
      "Kurze Anleitungen mit Schritten, die Sie im Programm nachvollziehen. Neu hier? Beginnen "    \
      "Sie oben.",                                                                                  \
      "De courts guides avec des étapes à suivre dans l’application. Nouveau ? Commencez en "   \
      "haut.",                                                                                      \
      "Guías breves con pasos que puede seguir en la aplicación. ¿Es nuevo? Empiece por arriba.",   \
      "Rövid útmutatók lépésekkel, amelyeket a programban követhet. Új itt? Kezdje felül.",         \
      "Krátke návody s krokmi, ktoré môžete sledovať v aplikácii. Ste tu nový? Začnite hore.",      \
      "Ghiduri scurte cu pași pe care îi urmați în aplicație. Sunteți nou? Începeți de sus.")       \
    X(search_guides, "Search the guides", "Anleitungen suchen", "Rechercher dans les guides",       \
      "Buscar en las guías", "Keresés az útmutatókban", "Hľadať v návodoch", "Căutați în ghiduri")  \
    X(start_with_task, "Start with a task", "Mit einer Aufgabe beginnen",                           \
      "Commencer par une tâche", "Empezar con una tarea", "Kezdés egy feladattal", "Začať úlohou",  \
      "Începeți cu o sarcină")                                                                      \
    X(see_all, "See all", "Alle anzeigen", "Tout afficher", "Ver todo", "Összes",                   \
      "Zobraziť všetko", "Vedeți tot")                                                              \
    X(show_fewer, "Show fewer", "Weniger anzeigen", "Afficher moins", "Mostrar menos", "Kevesebb",  \
      "Zobraziť menej", "Afișați mai puține")                                                       \
    X(new_heading, "New", "Neu", "Nouveau", "Nuevo", "Új", "Nový", "Nou")                           \
    X(custom, "Custom", "Eigene Größe", "Personnalisé", "Personalizado", "Egyéni", "Vlastné",       \
      "Personalizat")                                                                               \
    X(any_size, "Any size", "Beliebige Größe", "Toute taille", "Cualquier tamaño",                  \
      "Bármilyen méret", "Ľubovoľná veľkosť", "Orice dimensiune")                                   \
    X(recent, "Recent", "Zuletzt verwendet", "Récents", "Recientes", "Legutóbbiak", "Nedávne",      \
      "Recente")                                                                                    \
    X(open_files, "Open...", "Öffnen...", "Ouvrir...", "Abrir...", "Megnyitás...", "Otvoriť...",    \
      "Deschidere...")                                                                              \
    X(open, "Open", "Öffnen", "Ouvrir", "Abrir", "Megnyitás", "Otvoriť", "Deschide")                \
    X(recent_empty_title, "No recent files yet", "Noch keine zuletzt verwendeten Dateien",          \
      "Aucun fichier récent", "Aún no hay archivos recientes", "Még nincsenek legutóbbi fájlok",    \
      "Zatiaľ žiadne nedávne súbory", "Încă nu există fișiere recente")                             \
    X(recent_empty_text, "Files you open appear here. Drag a file here or press {keys}.",           \
      "Geöffnete Dateien erscheinen hier. Ziehen Sie eine Datei hierher oder drücken Sie {keys}.",  \
      "Les fichiers ouverts apparaissent ici. Glissez un fichier ici ou appuyez sur {keys}.",       \
      "Los archivos que abra aparecen aquí. Arrastre un archivo aquí o pulse {keys}.",              \
      "A megnyitott fájlok itt jelennek meg. Húzzon ide egy fájlt, vagy nyomja meg: {keys}.",       \
      "Otvorené súbory sa zobrazia tu. Presuňte sem súbor alebo stlačte {keys}.",                   \
      "Fișierele deschise apar aici. Trageți un fișier aici sau apăsați {keys}.")                   \
    X(show_in_folder, "Show in Folder", "Im Ordner anzeigen", "Afficher dans le dossier",           \
      "Mostrar en la carpeta", "Megjelenítés a mappában", "Zobraziť v priečinku",                   \
      "Afișați în dosar")                                                                           \
    X(remove_from_list, "Remove from list", "Aus der Liste entfernen", "Retirer de la liste",       \
      "Quitar de la lista", "Eltávolítás a listából", "Odstrániť zo zoznamu",                       \
      "Eliminați din listă")                                                                        \
    X(your_files, "Your files", "Ihre Dateien", "Vos fichiers", "Sus archivos", "Az Ön fájljai",    \
      "Vaše súbory", "Fișierele dvs.")                                                              \
    X(nothing_found, "Nothing found", "Nichts gefunden", "Aucun résultat", "No se encontró nada",   \
      "Nincs találat", "Nič sa nenašlo", "Nu s-a găsit nimic")                                      \
    X(nothing_found_text, "Try another word, or look through the templates.",                       \
      "Versuchen Sie ein anderes Wort, oder sehen Sie sich die Vorlagen an.",                       \
      "Essayez un autre mot, ou parcourez les modèles.",                                            \
      "Pruebe otra palabra o eche un vistazo a las plantillas.",                                    \
      "Próbáljon másik szót, vagy nézze át a sablonokat.",                                          \
      "Skúste iné slovo alebo si prezrite šablóny.",                                                \
      "Încercați alt cuvânt sau răsfoiți șabloanele.")                                              \
    X(templates_empty_text, "No templates yet. Start from a size in the New row on Home.",          \
      "Noch keine Vorlagen. Beginnen Sie mit einer Größe in der Zeile Neu auf Start.",              \
      "Pas encore de modèles. Partez d’une taille de la ligne Nouveau de l’accueil.",               \
      "Aún no hay plantillas. Empiece con un tamaño de la fila Nuevo en Inicio.",                   \
      "Még nincsenek sablonok. Kezdjen egy mérettel a Kezdőlap Új sorából.",                        \
      "Zatiaľ žiadne šablóny. Začnite veľkosťou v riadku Nový na stránke Domov.",                   \
      "Încă nu există șabloane. Porniți de la o dimensiune din rândul Nou de pe Acasă.")            \
    X(opens_guide, "Opens a short guide.", "Öffnet eine kurze Anleitung.",                          \
      "Ouvre un court guide.", "Abre una guía breve.", "Rövid útmutatót nyit meg.",                 \
      "Otvorí krátky návod.", "Deschide un ghid scurt.")                                            \
    X(cannot_open_kind, "This app cannot open that kind of file.",                                  \
      "Diese Art von Datei kann das Programm nicht öffnen.",                                        \
      "Cette application ne peut pas ouvrir ce type de fichier.",                                   \
      "Esta aplicación no puede abrir ese tipo de archivo.",                                        \
      "Ez az alkalmazás nem tudja megnyitni az ilyen fájlt.",                                       \
      "Táto aplikácia nevie otvoriť tento druh súboru.",                                            \
      "Această aplicație nu poate deschide acest tip de fișier.")                                   \
    X(sample_copy_failed, "The sample could not be copied: {error}",                                \
      "Das Beispiel konnte nicht kopiert werden: {error}",                                          \
      "L’exemple n’a pas pu être copié : {error}", "No se pudo copiar el ejemplo: {error}",         \
      "A mintát nem sikerült átmásolni: {error}", "Ukážku sa nepodarilo skopírovať: {error}",       \
      "Exemplul nu a putut fi copiat: {error}")                                                     \
    X(open_a_photo, "Open a photo", "Ein Foto öffnen", "Ouvrir une photo", "Abrir una foto",        \
      "Fotó megnyitása", "Otvoriť fotografiu", "Deschideți o fotografie")                           \
    X(preset_instagram, "Instagram post", "Instagram-Beitrag", "Publication Instagram",             \
      "Publicación de Instagram", "Instagram-bejegyzés", "Príspevok na Instagram",                  \
      "Postare Instagram")                                                                          \
    X(preset_story, "Story or reel", "Story oder Reel", "Story ou reel", "Historia o reel",         \
      "Story vagy reel", "Príbeh alebo reel", "Story sau reel")                                     \
    X(preset_youtube, "YouTube thumbnail", "YouTube-Vorschaubild", "Miniature YouTube",             \
      "Miniatura de YouTube", "YouTube-bélyegkép", "Miniatúra pre YouTube", "Miniatură YouTube")    \
    X(preset_banner, "Web banner", "Web-Banner", "Bannière web", "Banner web", "Webes banner",      \
      "Webový banner", "Banner web")                                                                \
    X(preset_full_hd, "Full HD screen", "Full-HD-Bildschirm", "Écran Full HD", "Pantalla Full HD",  \
      "Full HD képernyő", "Obrazovka Full HD", "Ecran Full HD")                                     \
    X(preset_4k, "4K screen", "4K-Bildschirm", "Écran 4K", "Pantalla 4K", "4K képernyő",            \
      "Obrazovka 4K", "Ecran 4K")                                                                   \
    X(preset_a4, "A4 print (300 ppi)", "A4-Druck (300 ppi)", "Impression A4 (300 ppi)",             \
      "Impresión A4 (300 ppi)", "A4-es nyomat (300 ppi)", "Tlač A4 (300 ppi)",                      \
      "Tipărire A4 (300 ppi)")                                                                      \
    X(preset_square, "Large square", "Großes Quadrat", "Grand carré", "Cuadrado grande",            \
      "Nagy négyzet", "Veľký štvorec", "Pătrat mare")                                               \
    X(step_open_photo, "Open a photo", "Ein Foto öffnen", "Ouvrir une photo", "Abrir una foto",     \
      "Fotó megnyitása", "Otvoriť fotografiu", "Deschideți o fotografie")                           \
    X(step_select_subject, "Select the subject", "Das Motiv auswählen", "Sélectionner le sujet",    \
      "Seleccionar el sujeto", "A téma kijelölése", "Vybrať objekt", "Selectați subiectul")         \
    X(step_check_edge, "Check the edge", "Den Rand prüfen", "Vérifier le bord",                     \
      "Revisar el borde", "A szél ellenőrzése", "Skontrolovať okraj", "Verificați marginea")        \
    X(step_hide_background, "Hide the background with a mask",                                      \
      "Den Hintergrund mit einer Maske ausblenden", "Masquer l’arrière-plan avec un masque",        \
      "Ocultar el fondo con una máscara", "A háttér elrejtése maszkkal", "Skryť pozadie maskou",    \
      "Ascundeți fundalul cu o mască")                                                              \
    X(step_export_png, "Export as PNG to keep it see-through",                                      \
      "Als PNG exportieren, damit es durchsichtig bleibt",                                          \
      "Exporter en PNG pour garder la transparence",                                                \
      "Exportar como PNG para conservar la transparencia",                                          \
      "Exportálás PNG-be, hogy átlátszó maradjon", "Exportovať ako PNG, aby zostal priehľadný",     \
      "Exportați ca PNG ca să rămână transparent")                                                  \
    X(step_remove_spots, "Remove spots", "Flecken entfernen", "Retirer les taches",                 \
      "Quitar manchas", "Foltok eltávolítása", "Odstrániť škvrny", "Eliminați petele")              \
    X(step_soften_skin, "Soften skin gently", "Haut sanft glätten", "Adoucir la peau en douceur",   \
      "Suavizar la piel con cuidado", "A bőr finom simítása", "Jemne zjemniť pleť",                 \
      "Netezați ușor pielea")                                                                       \
    X(step_brighten, "Brighten and fix colour", "Aufhellen und Farbe korrigieren",                  \
      "Éclaircir et corriger la couleur", "Iluminar y corregir el color",                           \
      "Világosítás és színjavítás", "Zosvetliť a opraviť farbu", "Luminați și corectați culoarea")  \
    X(step_export_copy, "Export a copy", "Eine Kopie exportieren", "Exporter une copie",            \
      "Exportar una copia", "Másolat exportálása", "Exportovať kópiu", "Exportați o copie")         \
    X(step_place_photo, "Place a photo", "Ein Foto platzieren", "Placer une photo",                 \
      "Colocar una foto", "Fotó elhelyezése", "Umiestniť fotografiu", "Plasați o fotografie")       \
    X(step_add_text, "Add your text", "Ihren Text hinzufügen", "Ajouter votre texte",               \
      "Añadir su texto", "Saját szöveg hozzáadása", "Pridať vlastný text", "Adăugați textul dvs.")  \
    X(step_add_shape, "Add a shape or colour", "Eine Form oder Farbe hinzufügen",                   \
      "Ajouter une forme ou une couleur", "Añadir una forma o un color",                            \
      "Alakzat vagy szín hozzáadása", "Pridať tvar alebo farbu", "Adăugați o formă sau o culoare")  \
    X(step_picture_size, "Picture size", "Bildgröße", "Taille de l’image", "Tamaño de la imagen",   \
      "Képméret", "Veľkosť obrázka", "Dimensiunea imaginii")                                        \
    X(step_export_web, "Export for the web", "Für das Web exportieren", "Exporter pour le web",     \
      "Exportar para la web", "Exportálás a webre", "Exportovať pre web", "Exportați pentru web")   \
    X(step_place_second, "Place the second photo", "Das zweite Foto platzieren",                    \
      "Placer la deuxième photo", "Colocar la segunda foto", "A második fotó elhelyezése",          \
      "Umiestniť druhú fotografiu", "Plasați a doua fotografie")                                    \
    X(step_blend_edge, "Blend the edge with a mask", "Den Rand mit einer Maske überblenden",        \
      "Fondre le bord avec un masque", "Fundir el borde con una máscara",                           \
      "A szél összemosása maszkkal", "Prelnúť okraj maskou", "Estompați marginea cu o mască")       \
    X(step_pick_font, "Pick a font and colour", "Schrift und Farbe wählen",                         \
      "Choisir une police et une couleur", "Elegir una fuente y un color",                          \
      "Betűtípus és szín kiválasztása", "Vybrať písmo a farbu", "Alegeți un font și o culoare")     \
    X(step_remove_scratches, "Remove scratches and dust", "Kratzer und Staub entfernen",            \
      "Retirer les rayures et la poussière", "Quitar arañazos y polvo",                             \
      "Karcolások és por eltávolítása", "Odstrániť škrabance a prach",                              \
      "Eliminați zgârieturile și praful")                                                           \
    X(step_fix_tones, "Fix the tones in one click", "Die Töne mit einem Klick korrigieren",         \
      "Corriger les tons en un clic", "Corregir los tonos con un clic",                             \
      "A tónusok javítása egy kattintással", "Opraviť tóny jedným kliknutím",                       \
      "Corectați tonurile cu un clic")                                                              \
    X(step_reduce_grain, "Reduce grain", "Körnung verringern", "Réduire le grain",                  \
      "Reducir el grano", "Szemcsésség csökkentése", "Znížiť zrnitosť", "Reduceți granulația")      \
    X(step_place_photos, "Place your photos", "Ihre Fotos platzieren", "Placer vos photos",         \
      "Colocar sus fotos", "Fotók elhelyezése", "Umiestniť fotografie", "Plasați fotografiile")     \
    X(step_arrange, "Arrange", "Anordnen", "Disposer", "Organizar", "Elrendezés", "Usporiadať",     \
      "Aranjați")                                                                                   \
    X(sample_portrait_title, "Portrait", "Porträt", "Portrait", "Retrato", "Portré", "Portrét",     \
      "Portret")                                                                                    \
    X(sample_portrait_description, "A face to retouch.", "Ein Gesicht zum Retuschieren.",           \
      "Un visage à retoucher.", "Una cara para retocar.", "Egy arc retusáláshoz.",                  \
      "Tvár na retušovanie.", "O față de retușat.")                                                 \
    X(sample_fruit_title, "Fruit on white", "Obst auf Weiß", "Fruits sur fond blanc",               \
      "Fruta sobre blanco", "Gyümölcs fehéren", "Ovocie na bielom", "Fructe pe alb")                \
    X(sample_fruit_description, "Cut the fruit out of its background.",                             \
      "Das Obst vom Hintergrund freistellen.", "Détourez les fruits de leur fond.",                 \
      "Recorte la fruta de su fondo.", "Vágja ki a gyümölcsöt a hátteréből.",                       \
      "Vystrihnite ovocie z pozadia.", "Decupați fructele din fundal.")                             \
    X(sample_valley_title, "River valley", "Flusstal", "Vallée de la rivière", "Valle del río",     \
      "Folyóvölgy", "Riečne údolie", "Valea râului")                                                \
    X(sample_valley_description, "A landscape to brighten.", "Eine Landschaft zum Aufhellen.",      \
      "Un paysage à éclaircir.", "Un paisaje para iluminar.", "Egy táj világosításhoz.",            \
      "Krajina na zosvetlenie.", "Un peisaj de luminat.")                                           \
    X(sample_breakfast_title, "Breakfast room", "Frühstückszimmer", "Salle du petit-déjeuner",      \
      "Sala del desayuno", "Reggelizőszoba", "Raňajková miestnosť", "Camera de mic-dejun")          \
    X(sample_breakfast_description, "A room to fix the colours of.",                                \
      "Ein Raum zum Korrigieren der Farben.", "Une pièce dont corriger les couleurs.",              \
      "Una sala para corregir los colores.", "Egy szoba a színek javításához.",                     \
      "Miestnosť na opravu farieb.", "O cameră căreia să-i corectați culorile.")                    \
    X(sample_old_portrait_title, "Old portrait", "Altes Porträt", "Vieux portrait",                 \
      "Retrato antiguo", "Régi portré", "Starý portrét", "Portret vechi")                           \
    X(sample_old_portrait_description, "Grain and faded tones to restore.",                         \
      "Körnung und verblasste Töne zum Restaurieren.", "Du grain et des tons passés à restaurer.",  \
      "Grano y tonos descoloridos para restaurar.", "Szemcsésség és fakult tónusok a javításhoz.",  \
      "Zrno a vyblednuté tóny na obnovu.", "Granulație și tonuri decolorate de restaurat.")         \
    X(sample_oysters_title, "Oysters and lemon", "Austern und Zitrone", "Huîtres et citron",        \
      "Ostras y limón", "Osztriga és citrom", "Ustrice a citrón", "Stridii și lămâie")              \
    X(sample_oysters_description, "A still life to crop and sharpen.",                              \
      "Ein Stillleben zum Zuschneiden und Schärfen.", "Une nature morte à recadrer et accentuer.",  \
      "Un bodegón para recortar y enfocar.", "Egy csendélet vágáshoz és élesítéshez.",              \
      "Zátišie na orezanie a zaostrenie.", "O natură moartă de decupat și clarificat.")             \
    X(sample_poster_title, "River days poster", "Plakat Flusstage", "Affiche Jours de rivière",     \
      "Cartel Días de río", "Folyónapok plakát", "Plagát Dni rieky", "Afiș Zilele râului")          \
    X(sample_poster_description, "A layered poster with a title.",                                  \
      "Ein Plakat mit Ebenen und Titel.", "Une affiche en calques avec un titre.",                  \
      "Un cartel con capas y un título.", "Rétegekből álló plakát címmel.",                         \
      "Plagát s vrstvami a nadpisom.", "Un afiș cu straturi și un titlu.")                          \
    X(sample_size, "{width} \u00d7 {height} px", "{width} \u00d7 {height} px",                      \
      "{width} \u00d7 {height} px", "{width} \u00d7 {height} px", "{width} \u00d7 {height} px",     \
      "{width} \u00d7 {height} px", "{width} \u00d7 {height} px")

namespace l10n {
L10N_DECLARE_GROUP(HomeTexts, L10N_HOME_TEXTS);
extern const Table<HomeTexts> home_table;
inline const HomeTexts& home() {
    return home_table.current();
}
}  // namespace l10n
