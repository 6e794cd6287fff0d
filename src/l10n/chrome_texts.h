#pragma once
// Texts of the editor window's frame: title bar, status bar, document info, chips, hints and the
// blend-mode names of its menus.
#include "l10n/l10n.h"

#define L10N_CHROME_TEXTS(X)                                                                                 \
    X(start_screen, "Start screen", "Startbildschirm", "Écran d’accueil", "Pantalla de inicio",              \
      "Kezdőképernyő", "Úvodná obrazovka", "Ecran de start")                                                 \
    X(undo, "Undo", "Rückgängig", "Annuler", "Deshacer", "Visszavonás", "Späť", "Anulează")                  \
    X(undo_step, "Undo {step}", "{step} rückgängig machen", "Annuler : {step}", "Deshacer {step}",           \
      "Visszavonás: {step}", "Späť: {step}", "Anulează {step}")                                              \
    X(redo, "Redo", "Wiederholen", "Rétablir", "Rehacer", "Újra", "Znova", "Refă")                           \
    X(redo_step, "Redo {step}", "{step} wiederholen", "Rétablir : {step}", "Rehacer {step}",                 \
      "Újra: {step}", "Znova: {step}", "Refă {step}")                                                        \
    X(search, "Search", "Suchen", "Rechercher", "Buscar", "Keresés", "Hľadať", "Caută")                      \
    X(help, "Help", "Hilfe", "Aide", "Ayuda", "Súgó", "Pomocník", "Ajutor")                                  \
    X(export_button, "Export", "Exportieren", "Exporter", "Exportar", "Exportálás", "Exportovať",            \
      "Exportă")                                                                                             \
    X(export_description, "Save a copy for sharing, printing or the web.",                                   \
      "Eine Kopie zum Teilen, Drucken oder für das Web speichern.",                                          \
      "Enregistrer une copie à partager, à imprimer ou pour le web.",                                        \
      "Guardar una copia para compartir, imprimir o para la web.",                                           \
      "Másolat mentése megosztáshoz, nyomtatáshoz vagy a webre.",                                            \
      "Uložiť kópiu na zdieľanie, tlač alebo na web.",                                                       \
      "Salvează o copie pentru distribuire, tipărire sau web.")                                              \
    X(simple, "Simple", "Einfach", "Simple", "Sencillo", "Egyszerű", "Jednoduchý", "Simplu")                 \
    X(advanced, "Advanced", "Erweitert", "Avancé", "Avanzado", "Haladó", "Pokročilý", "Avansat")             \
    X(mode_description,                                                                                      \
      "Simple shows the tools most people need. Advanced shows every tool and panel.",                       \
      "Einfach zeigt die Werkzeuge, die die meisten brauchen. Erweitert zeigt alle Werkzeuge und "           \
      "Bedienfelder.",                                                                                       \
      "Simple affiche les outils dont la plupart des gens ont besoin. Avancé affiche tous les "             \
      "outils et panneaux.",                                                                                 \
      "Sencillo muestra las herramientas que la mayoría necesita. Avanzado muestra todas las "              \
      "herramientas y paneles.",                                                                             \
      "Az Egyszerű a legtöbbek számára szükséges eszközöket mutatja. A Haladó minden eszközt és " \
      "panelt megmutat.",                                                                                    \
      "Jednoduchý ukazuje nástroje, ktoré potrebuje väčšina ľudí. Pokročilý ukazuje všetky "      \
      "nástroje a panely.",                                                                                  \
      "Simplu arată instrumentele de care au nevoie cei mai mulți. Avansat arată toate "                  \
      "instrumentele și panourile.")                                                                         \
    X(state_new, "New", "Neu", "Nouveau", "Nuevo", "Új", "Nový", "Nou")                                      \
    X(state_saved, "Saved", "Gespeichert", "Enregistré", "Guardado", "Mentve", "Uložené",                    \
      "Salvat")                                                                                              \
    X(state_kept_safe, "Kept safe", "Gesichert", "Mis à l’abri", "A salvo", "Biztonságban",                  \
      "V bezpečí", "Păstrat în siguranță")                                                                   \
    X(state_edited, "Edited", "Bearbeitet", "Modifié", "Editado", "Szerkesztve", "Upravené",                 \
      "Modificat")                                                                                           \
    X(ai_on, "AI Connect on", "AI Connect an", "AI Connect activé", "AI Connect activado",                   \
      "AI Connect bekapcsolva", "AI Connect zapnutý", "AI Connect activat")                                  \
    X(ai_connected, "{client} connected", "{client} verbunden", "{client} connecté",                         \
      "{client} conectado", "{client} csatlakozott", "{client} pripojený", "{client} conectat")              \
    X(ai_working, "{client} is working", "{client} arbeitet", "{client} travaille",                          \
      "{client} está trabajando", "{client} dolgozik", "{client} pracuje", "{client} lucrează")              \
    X(ai_tooltip,                                                                                            \
      "AI Connect is on for this session. Click to see who is connected or to turn it off.",                 \
      "AI Connect ist für diese Sitzung an. Klicken, um zu sehen, wer verbunden ist, oder um es "           \
      "auszuschalten.",                                                                                      \
      "AI Connect est activé pour cette session. Cliquez pour voir qui est connecté ou pour le "           \
      "désactiver.",                                                                                         \
      "AI Connect está activado en esta sesión. Haga clic para ver quién está conectado o para "         \
      "desactivarlo.",                                                                                       \
      "Az AI Connect be van kapcsolva ebben a munkamenetben. Kattintson, hogy lássa, ki "                   \
      "csatlakozott, vagy hogy kikapcsolja.",                                                                \
      "AI Connect je v tejto relácii zapnutý. Kliknutím zistíte, kto je pripojený, alebo ho "           \
      "vypnete.",                                                                                            \
      "AI Connect este activat în această sesiune. Faceți clic pentru a vedea cine este conectat "        \
      "sau pentru a-l dezactiva.")                                                                           \
    X(layer_name, "Layer: {name}", "Ebene: {name}", "Calque : {name}", "Capa: {name}",                       \
      "Réteg: {name}", "Vrstva: {name}", "Strat: {name}")                                                    \
    X(main_colour, "Main colour", "Hauptfarbe", "Couleur principale", "Color principal",                     \
      "Fő szín", "Hlavná farba", "Culoare principală")                                                       \
    X(second_colour, "Second colour", "Zweitfarbe", "Seconde couleur", "Color secundario",                   \
      "Második szín", "Druhá farba", "A doua culoare")                                                       \
    X(colours_description,                                                                                   \
      "Main and second colour. X swaps them, D resets them to black and white.",                             \
      "Haupt- und Zweitfarbe. X tauscht sie, D setzt sie auf Schwarz und Weiß zurück.",                      \
      "Couleur principale et seconde couleur. X les échange, D les remet en noir et blanc.",                 \
      "Color principal y secundario. X los intercambia, D los restablece a negro y blanco.",                 \
      "Fő és második szín. Az X felcseréli, a D feketére és fehérre állítja vissza őket.",                   \
      "Hlavná a druhá farba. X ich vymení, D ich vráti na čiernu a bielu.",                                  \
      "Culoarea principală și a doua culoare. X le schimbă, D le readuce la negru și alb.")                  \
    X(zoom, "Zoom", "Zoom", "Zoom", "Zoom", "Nagyítás", "Priblíženie", "Zoom")                               \
    X(zoom_description, "Click for 100 %, again to fit the picture.",                                        \
      "Klicken für 100 %, erneut, um das Bild einzupassen.",                                                 \
      "Cliquez pour 100 %, encore pour ajuster l’image.",                                                    \
      "Haga clic para 100 %, otra vez para ajustar la imagen.",                                              \
      "Kattintson a 100 %-hoz, újra a kép igazításához.",                                                    \
      "Kliknite pre 100 %, znova pre prispôsobenie obrázka.",                                                \
      "Faceți clic pentru 100 %, din nou pentru a potrivi imaginea.")                                        \
    X(mode_gray, "Greyscale", "Graustufen", "Niveaux de gris", "Escala de grises",                           \
      "Szürkeárnyalat", "Odtiene sivej", "Tonuri de gri")                                                    \
    X(mode_rgb, "RGB colour", "RGB-Farbe", "Couleurs RVB", "Color RGB", "RGB-szín", "Farby RGB",             \
      "Culoare RGB")                                                                                         \
    X(mode_cmyk, "CMYK (print)", "CMYK (Druck)", "CMJN (impression)", "CMYK (impresión)",                    \
      "CMYK (nyomtatás)", "CMYK (tlač)", "CMYK (tipar)")                                                     \
    X(mode_lab, "Lab", "Lab", "Lab", "Lab", "Lab", "Lab", "Lab")                                             \
    X(mode_bits, "{mode}, {bits} bits per channel", "{mode}, {bits} Bit pro Kanal",                          \
      "{mode}, {bits} bits par couche", "{mode}, {bits} bits por canal",                                     \
      "{mode}, {bits} bit csatornánként", "{mode}, {bits} bitov na kanál",                                   \
      "{mode}, {bits} biți pe canal")                                                                        \
    X(selection_size, "Selection {size}", "Auswahl {size}", "Sélection {size}",                              \
      "Selección {size}", "Kijelölés: {size}", "Výber {size}", "Selecție {size}")                            \
    X(channel_grey, "Grey", "Grau", "Gris", "Gris", "Szürke", "Sivá", "Gri")                                 \
    X(channel_red, "Red", "Rot", "Rouge", "Rojo", "Vörös", "Červená", "Roșu")                                \
    X(channel_green, "Green", "Grün", "Vert", "Verde", "Zöld", "Zelená", "Verde")                            \
    X(channel_blue, "Blue", "Blau", "Bleu", "Azul", "Kék", "Modrá", "Albastru")                              \
    X(channel_cyan, "Cyan", "Cyan", "Cyan", "Cian", "Ciánkék", "Azúrová", "Cyan")                            \
    X(channel_magenta, "Magenta", "Magenta", "Magenta", "Magenta", "Bíbor", "Purpurová",                     \
      "Magenta")                                                                                             \
    X(channel_yellow, "Yellow", "Gelb", "Jaune", "Amarillo", "Sárga", "Žltá", "Galben")                      \
    X(channel_black, "Black", "Schwarz", "Noir", "Negro", "Fekete", "Čierna", "Negru")                       \
    X(channel_lightness, "Lightness", "Helligkeit", "Luminosité", "Luminosidad", "Világosság",               \
      "Svetlosť", "Luminozitate")                                                                            \
    X(cannot_open_here, "This kind of file cannot be opened here.",                                          \
      "Diese Art von Datei kann hier nicht geöffnet werden.",                                                \
      "Ce type de fichier ne peut pas être ouvert ici.",                                                     \
      "Este tipo de archivo no se puede abrir aquí.", "Ez a fájltípus itt nem nyitható meg.",                \
      "Tento druh súboru tu nemožno otvoriť.", "Acest tip de fișier nu poate fi deschis aici.")              \
    X(minimize, "Minimise", "Minimieren", "Réduire", "Minimizar", "Kis méret", "Minimalizovať",              \
      "Minimizează")                                                                                         \
    X(maximize, "Maximise", "Maximieren", "Agrandir", "Maximizar", "Teljes méret",                           \
      "Maximalizovať", "Maximizează")                                                                        \
    X(restore, "Restore", "Wiederherstellen", "Restaurer", "Restaurar", "Előző méret", "Obnoviť",            \
      "Restaurează")                                                                                         \
    X(close_window, "Close", "Schließen", "Fermer", "Cerrar", "Bezárás", "Zavrieť", "Închide")               \
    X(hint_liquify, "Drag over the picture to warp it. Enter applies, Esc cancels.",                         \
      "Über das Bild ziehen, um es zu verformen. Eingabe übernimmt, Esc bricht ab.",                         \
      "Faites glisser sur l’image pour la déformer. Entrée applique, Échap annule.",                         \
      "Arrastre sobre la imagen para deformarla. Intro aplica, Esc cancela.",                                \
      "Húzza a képen a torzításhoz. Az Enter alkalmazza, az Esc elveti.",                                    \
      "Ťahaním po obrázku ho pokrivíte. Enter použije, Esc zruší.",                                          \
      "Trageți peste imagine pentru a o deforma. Enter aplică, Esc anulează.")                               \
    X(hint_transform,                                                                                        \
      "Drag corners to resize, outside to turn. Hold Cmd or Ctrl to move one corner. Enter "                 \
      "applies.",                                                                                            \
      "Ecken ziehen zum Skalieren, außerhalb zum Drehen. Cmd oder Strg halten, um eine Ecke zu "            \
      "verschieben. Eingabe übernimmt.",                                                                     \
      "Faites glisser les coins pour redimensionner, à l’extérieur pour tourner. Maintenez Cmd "         \
      "ou Ctrl pour déplacer un coin. Entrée applique.",                                                     \
      "Arrastre las esquinas para cambiar el tamaño, por fuera para girar. Mantenga Cmd o Ctrl "            \
      "para mover una esquina. Intro aplica.",                                                               \
      "A sarkok húzásával méretez, kívül húzva forgat. A Cmd vagy Ctrl lenyomva egy sarkot "          \
      "mozgat. Az Enter alkalmazza.",                                                                        \
      "Ťahaním rohov meníte veľkosť, mimo nich otáčate. Podržaním Cmd alebo Ctrl posuniete jeden "  \
      "roh. Enter použije.",                                                                                 \
      "Trageți de colțuri pentru redimensionare, în afară pentru rotire. Țineți Cmd sau Ctrl "         \
      "pentru a muta un colț. Enter aplică.")                                                                \
    X(hint_move,                                                                                             \
      "Drag the selected layer, or the selected pixels. Arrow keys nudge by one pixel.",                     \
      "Die gewählte Ebene oder die ausgewählten Pixel ziehen. Pfeiltasten verschieben um ein "             \
      "Pixel.",                                                                                              \
      "Faites glisser le calque choisi ou les pixels sélectionnés. Les flèches décalent d’un "         \
      "pixel.",                                                                                              \
      "Arrastre la capa elegida o los píxeles seleccionados. Las flechas mueven un píxel.",                  \
      "Húzza a kijelölt réteget vagy képpontokat. A nyílbillentyűk egy képponttal tolnak.",                  \
      "Ťahajte vybranú vrstvu alebo vybrané pixely. Šípky posúvajú o jeden pixel.",                          \
      "Trageți stratul ales sau pixelii selectați. Săgețile mută cu un pixel.")                              \
    X(hint_box_select,                                                                                       \
      "Drag to select. Shift makes a square or circle, Alt draws from the centre.",                          \
      "Ziehen zum Auswählen. Umschalt ergibt ein Quadrat oder einen Kreis, Alt zeichnet von der "           \
      "Mitte aus.",                                                                                          \
      "Faites glisser pour sélectionner. Maj donne un carré ou un cercle, Alt part du centre.",              \
      "Arrastre para seleccionar. Mayús hace un cuadrado o un círculo, Alt dibuja desde el "               \
      "centro.",                                                                                             \
      "Húzással jelöl ki. A Shift négyzetet vagy kört ad, az Alt a középpontból rajzol.",                    \
      "Ťahaním vyberiete. Shift urobí štvorec alebo kruh, Alt kreslí od stredu.",                            \
      "Trageți pentru a selecta. Shift face un pătrat sau un cerc, Alt desenează din centru.")               \
    X(hint_freehand_select, "Draw around an area by hand to select it.",                                     \
      "Mit der Hand um einen Bereich zeichnen, um ihn auszuwählen.",                                         \
      "Dessinez à main levée autour d’une zone pour la sélectionner.",                                       \
      "Dibuje a mano alrededor de una zona para seleccionarla.",                                             \
      "Rajzolja körbe kézzel a területet a kijelöléshez.",                                                   \
      "Obkreslite oblasť rukou, aby ste ju vybrali.",                                                        \
      "Desenați cu mâna în jurul unei zone pentru a o selecta.")                                             \
    X(hint_point_select,                                                                                     \
      "Click point by point around an area. Double-click or click the first point to close.",                \
      "Punkt für Punkt um einen Bereich klicken. Doppelklicken oder auf den ersten Punkt "                  \
      "klicken, um zu schließen.",                                                                           \
      "Cliquez point par point autour d’une zone. Double-cliquez ou cliquez sur le premier point "         \
      "pour fermer.",                                                                                        \
      "Haga clic punto a punto alrededor de una zona. Doble clic o clic en el primer punto para "            \
      "cerrar.",                                                                                             \
      "Kattintson pontról pontra a terület körül. Dupla kattintás vagy az első pontra kattintás "     \
      "zárja.",                                                                                              \
      "Klikajte bod po bode okolo oblasti. Dvojklikom alebo kliknutím na prvý bod ju uzavriete.",            \
      "Faceți clic punct cu punct în jurul unei zone. Dublu clic sau clic pe primul punct pentru "         \
      "a închide.")                                                                                          \
    X(hint_paint_select,                                                                                     \
      "Paint over the thing you want; similar colours nearby join in. Alt takes away.",                      \
      "Über das Gewünschte malen; ähnliche Farben in der Nähe kommen dazu. Alt nimmt weg.",                  \
      "Peignez sur ce que vous voulez ; les couleurs proches s’y ajoutent. Alt retire.",                     \
      "Pinte sobre lo que quiere; se suman los colores parecidos cercanos. Alt quita.",                      \
      "Fessen át, amit szeretne; a közeli hasonló színek csatlakoznak. Az Alt elvesz.",                      \
      "Prejdite štetcom po tom, čo chcete; pridajú sa podobné farby v okolí. Alt uberá.",                    \
      "Pictați peste ce doriți; culorile asemănătoare din apropiere se adaugă. Alt scade.")                  \
    X(hint_similar_select, "Click a colour to select the area around it with a similar colour.",             \
      "Auf eine Farbe klicken, um den umliegenden Bereich ähnlicher Farbe auszuwählen.",                     \
      "Cliquez sur une couleur pour sélectionner la zone voisine de couleur semblable.",                     \
      "Haga clic en un color para seleccionar la zona de alrededor con un color parecido.",                  \
      "Kattintson egy színre a körülötte lévő hasonló színű terület kijelöléséhez.",                         \
      "Kliknite na farbu a vyberiete okolitú oblasť podobnej farby.",                                        \
      "Faceți clic pe o culoare pentru a selecta zona din jur cu o culoare asemănătoare.")                   \
    X(hint_crop, "Drag the frame or its handles. Enter crops, Esc cancels.",                                 \
      "Den Rahmen oder seine Griffe ziehen. Eingabe schneidet zu, Esc bricht ab.",                           \
      "Faites glisser le cadre ou ses poignées. Entrée recadre, Échap annule.",                              \
      "Arrastre el marco o sus tiradores. Intro recorta, Esc cancela.",                                      \
      "Húzza a keretet vagy a fogantyúit. Az Enter körbevág, az Esc elveti.",                                \
      "Ťahajte rám alebo jeho úchyty. Enter oreže, Esc zruší.",                                              \
      "Trageți cadrul sau mânerele lui. Enter decupează, Esc anulează.")                                     \
    X(hint_picker,                                                                                           \
      "Click anywhere in the picture to use that colour. Alt-click sets the second colour.",                 \
      "Irgendwo ins Bild klicken, um diese Farbe zu verwenden. Alt-Klick setzt die Zweitfarbe.",             \
      "Cliquez n’importe où dans l’image pour utiliser cette couleur. Alt-clic définit la "            \
      "seconde couleur.",                                                                                    \
      "Haga clic en cualquier lugar de la imagen para usar ese color. Alt-clic fija el color "               \
      "secundario.",                                                                                         \
      "Kattintson bárhová a képen a szín használatához. Alt-kattintás a második színt állítja "   \
      "be.",                                                                                                 \
      "Kliknite kdekoľvek do obrázka a použijete tú farbu. Alt-klik nastaví druhú farbu.",                   \
      "Faceți clic oriunde în imagine pentru a folosi acea culoare. Alt-clic setează a doua "             \
      "culoare.")                                                                                            \
    X(hint_spots, "Paint over a spot or speck; it is filled from its surroundings.",                         \
      "Über einen Fleck oder Punkt malen; er wird aus der Umgebung gefüllt.",                                \
      "Peignez sur une tache ou un point ; il est rempli d’après les alentours.",                            \
      "Pinte sobre una mancha o mota; se rellena con su entorno.",                                           \
      "Fessen át egy foltot vagy pöttyöt; a környezetéből töltődik ki.",                                     \
      "Prejdite po škvrne alebo bodke; vyplní sa z okolia.",                                                 \
      "Pictați peste o pată sau un punct; se umple din împrejurimi.")                                        \
    X(hint_patch, "Draw around the area, then drag it onto a good part of the picture.",                     \
      "Um den Bereich zeichnen und ihn dann auf einen guten Teil des Bildes ziehen.",                        \
      "Dessinez autour de la zone, puis faites-la glisser sur une bonne partie de l’image.",                 \
      "Dibuje alrededor de la zona y luego arrástrela a una parte buena de la imagen.",                      \
      "Rajzolja körbe a területet, majd húzza a kép egy jó részére.",                                        \
      "Obkreslite oblasť a potom ju pretiahnite na dobrú časť obrázka.",                                     \
      "Desenați în jurul zonei, apoi trageți-o peste o parte bună a imaginii.")                              \
    X(hint_red_eye, "Click a red eye, or drag a box around it.",                                             \
      "Auf ein rotes Auge klicken oder einen Rahmen darum ziehen.",                                          \
      "Cliquez sur un œil rouge ou tracez un cadre autour.",                                                 \
      "Haga clic en un ojo rojo o arrastre un recuadro a su alrededor.",                                     \
      "Kattintson egy vörös szemre, vagy húzzon köré keretet.",                                              \
      "Kliknite na červené oko alebo okolo neho natiahnite rámček.",                                         \
      "Faceți clic pe un ochi roșu sau trageți un chenar în jurul lui.")                                     \
    X(hint_clone, "Alt-click a good area, then paint to copy it over another area.",                         \
      "Mit Alt auf einen guten Bereich klicken, dann malen, um ihn über einen anderen zu "                  \
      "kopieren.",                                                                                           \
      "Alt-cliquez sur une bonne zone, puis peignez pour la copier sur une autre.",                          \
      "Alt-clic en una zona buena y luego pinte para copiarla sobre otra.",                                  \
      "Alt-kattintson egy jó területre, majd festéssel másolja egy másikra.",                                \
      "Alt-klikom vyberte dobrú oblasť a potom maľovaním ju skopírujte na inú.",                             \
      "Alt-clic pe o zonă bună, apoi pictați pentru a o copia peste altă zonă.")                             \
    X(hint_brush,                                                                                            \
      "Paint with the main colour. Keys [ and ] change the size, 1 to 0 set the opacity.",                   \
      "Mit der Hauptfarbe malen. Die Tasten [ und ] ändern die Größe, 1 bis 0 die Deckkraft.",               \
      "Peignez avec la couleur principale. Les touches [ et ] changent la taille, 1 à 0 "                   \
      "l’opacité.",                                                                                          \
      "Pinte con el color principal. Las teclas [ y ] cambian el tamaño, de 1 a 0 la opacidad.",             \
      "Festés a fő színnel. A [ és ] billentyű a méretet, az 1–0 az átlátszatlanságot állítja.",             \
      "Maľujte hlavnou farbou. Klávesy [ a ] menia veľkosť, 1 až 0 krytie.",                                 \
      "Pictați cu culoarea principală. Tastele [ și ] schimbă dimensiunea, 1–0 opacitatea.")                 \
    X(hint_recolour, "Paint to give an area the main colour’s hue; its light and shade stay.",               \
      "Malen, um einem Bereich den Farbton der Hauptfarbe zu geben; Licht und Schatten bleiben.",            \
      "Peignez pour donner à une zone la teinte de la couleur principale ; ses lumières et "               \
      "ombres restent.",                                                                                     \
      "Pinte para dar a una zona el tono del color principal; sus luces y sombras se mantienen.",            \
      "Festéssel a terület a fő szín árnyalatát kapja; fényei és árnyai megmaradnak.",                       \
      "Maľovaním dáte oblasti odtieň hlavnej farby; svetlo a tieň zostanú.",                                 \
      "Pictați pentru a da unei zone nuanța culorii principale; lumina și umbra rămân.")                     \
    X(hint_paint_back,                                                                                       \
      "Paint back how the picture looked when it was opened, or at a step picked in History.",               \
      "Zurückmalen, wie das Bild beim Öffnen aussah oder bei einem im Verlauf gewählten Schritt.",           \
      "Repeignez l’image telle qu’elle était à l’ouverture ou à une étape choisie dans "           \
      "l’historique.",                                                                                       \
      "Pinte de nuevo cómo era la imagen al abrirla o en un paso elegido en el historial.",                  \
      "Fesse vissza, milyen volt a kép megnyitáskor vagy az előzményekben választott lépésnél.",             \
      "Vráťte maľovaním vzhľad obrázka pri otvorení alebo v kroku vybranom v histórii.",                     \
      "Pictați înapoi cum arăta imaginea la deschidere sau la un pas ales în istoric.")                      \
    X(hint_eraser, "Erase to see-through. On a mask it hides the layer instead.",                            \
      "Bis zur Durchsichtigkeit radieren. Auf einer Maske verbirgt es stattdessen die Ebene.",               \
      "Effacez jusqu’à la transparence. Sur un masque, cela masque le calque.",                              \
      "Borre hasta dejar transparente. En una máscara oculta la capa.",                                      \
      "Átlátszóra radíroz. Maszkon inkább elrejti a réteget.",                                               \
      "Gumujte do priehľadnosti. Na maske namiesto toho skryje vrstvu.",                                     \
      "Ștergeți până la transparență. Pe o mască ascunde stratul.")                                          \
    X(hint_erase_bg,                                                                                         \
      "Paint over the background; colours like the one under the brush centre disappear.",                   \
      "Über den Hintergrund malen; Farben wie die unter der Pinselmitte verschwinden.",                      \
      "Peignez sur l’arrière-plan ; les couleurs proches de celle sous le centre du pinceau "             \
      "disparaissent.",                                                                                      \
      "Pinte sobre el fondo; desaparecen los colores como el del centro del pincel.",                        \
      "Fessen át a hátteret; az ecset közepe alatti színhez hasonlók eltűnnek.",                             \
      "Prejdite po pozadí; farby podobné tej pod stredom štetca zmiznú.",                                    \
      "Pictați peste fundal; culorile ca cea de sub centrul pensulei dispar.")                               \
    X(hint_erase_similar, "Click to remove an area of similar colour.",                                      \
      "Klicken, um einen Bereich ähnlicher Farbe zu entfernen.",                                             \
      "Cliquez pour retirer une zone de couleur semblable.",                                                 \
      "Haga clic para quitar una zona de color parecido.",                                                   \
      "Kattintással eltávolít egy hasonló színű területet.",                                                 \
      "Kliknutím odstránite oblasť podobnej farby.",                                                         \
      "Faceți clic pentru a elimina o zonă de culoare asemănătoare.")                                        \
    X(hint_gradient, "Drag to blend from the main colour into the second colour.",                           \
      "Ziehen, um von der Hauptfarbe in die Zweitfarbe überzublenden.",                                      \
      "Faites glisser pour fondre la couleur principale dans la seconde.",                                   \
      "Arrastre para fundir el color principal con el secundario.",                                          \
      "Húzással a fő színből a második színbe megy át.",                                                     \
      "Ťahaním prejdete z hlavnej farby do druhej.",                                                         \
      "Trageți pentru a trece de la culoarea principală la a doua culoare.")                                 \
    X(hint_fill, "Click to fill an area of similar colour with the main colour.",                            \
      "Klicken, um einen Bereich ähnlicher Farbe mit der Hauptfarbe zu füllen.",                             \
      "Cliquez pour remplir une zone de couleur semblable avec la couleur principale.",                      \
      "Haga clic para rellenar una zona de color parecido con el color principal.",                          \
      "Kattintással egy hasonló színű területet a fő színnel tölt ki.",                                      \
      "Kliknutím vyplníte oblasť podobnej farby hlavnou farbou.",                                            \
      "Faceți clic pentru a umple o zonă de culoare asemănătoare cu culoarea principală.")                   \
    X(hint_soften, "Paint over the area to change it gently; repeat to make it stronger.",                   \
      "Über den Bereich malen, um ihn sanft zu ändern; wiederholen für mehr Wirkung.",                       \
      "Peignez sur la zone pour la modifier doucement ; répétez pour renforcer.",                            \
      "Pinte sobre la zona para cambiarla con suavidad; repita para reforzar.",                              \
      "Fessen át a területet a finom változtatáshoz; ismételje az erősebb hatásért.",                        \
      "Prejdite po oblasti a jemne ju zmeníte; opakovaním zosilníte.",                                       \
      "Pictați peste zonă pentru a o schimba ușor; repetați pentru mai mult efect.")                         \
    X(hint_lighten, "Paint to lighten, darken or change colour strength where you need it.",                 \
      "Malen, um dort aufzuhellen, abzudunkeln oder die Farbstärke zu ändern, wo es nötig ist.",             \
      "Peignez pour éclaircir, assombrir ou changer l’intensité des couleurs là où il le faut.",             \
      "Pinte para aclarar, oscurecer o cambiar la intensidad del color donde lo necesite.",                  \
      "Festéssel világosít, sötétít vagy színerősséget változtat, ahol kell.",                               \
      "Maľovaním zosvetlíte, stmavíte alebo zmeníte silu farby tam, kde treba.",                             \
      "Pictați pentru a lumina, întuneca sau schimba intensitatea culorii unde aveți nevoie.")               \
    X(hint_pen,                                                                                              \
      "Click for corners, drag for curves. Click the first point or press Enter to finish.",                 \
      "Klicken für Ecken, ziehen für Kurven. Auf den ersten Punkt klicken oder Eingabe drücken, "         \
      "um abzuschließen.",                                                                                   \
      "Cliquez pour les angles, faites glisser pour les courbes. Cliquez sur le premier point ou "           \
      "appuyez sur Entrée pour terminer.",                                                                   \
      "Haga clic para esquinas, arrastre para curvas. Haga clic en el primer punto o pulse Intro "           \
      "para terminar.",                                                                                      \
      "Kattintás sarkot, húzás görbét ad. Az első pontra kattintás vagy az Enter befejezi.",                 \
      "Klik robí rohy, ťahanie krivky. Kliknite na prvý bod alebo stlačte Enter na dokončenie.",             \
      "Clic pentru colțuri, tragere pentru curbe. Clic pe primul punct sau Enter pentru a "                 \
      "termina.")                                                                                            \
    X(hint_edit_points,                                                                                      \
      "Drag points, handles or lines. Alt-click a point to make it smooth or sharp.",                        \
      "Punkte, Griffe oder Linien ziehen. Alt-Klick auf einen Punkt macht ihn glatt oder spitz.",            \
      "Faites glisser points, poignées ou lignes. Alt-clic sur un point le rend lisse ou "                  \
      "anguleux.",                                                                                           \
      "Arrastre puntos, tiradores o líneas. Alt-clic en un punto lo hace suave o agudo.",                    \
      "Húzza a pontokat, fogantyúkat vagy vonalakat. Alt-kattintás simává vagy élessé teszi a "       \
      "pontot.",                                                                                             \
      "Ťahajte body, úchyty alebo čiary. Alt-klik na bod ho urobí hladkým alebo ostrým.",                    \
      "Trageți puncte, mânere sau linii. Alt-clic pe un punct îl face neted sau ascuțit.")                   \
    X(hint_add_point, "Click a line of the path to add a point.",                                            \
      "Auf eine Linie des Pfads klicken, um einen Punkt hinzuzufügen.",                                      \
      "Cliquez sur une ligne du tracé pour ajouter un point.",                                               \
      "Haga clic en una línea del trazado para añadir un punto.",                                            \
      "Kattintson az útvonal egy vonalára pont hozzáadásához.",                                              \
      "Kliknutím na čiaru cesty pridáte bod.",                                                               \
      "Faceți clic pe o linie a traseului pentru a adăuga un punct.")                                        \
    X(hint_delete_point, "Click a point of the path to remove it.",                                          \
      "Auf einen Punkt des Pfads klicken, um ihn zu entfernen.",                                             \
      "Cliquez sur un point du tracé pour le retirer.",                                                      \
      "Haga clic en un punto del trazado para quitarlo.",                                                    \
      "Kattintson az útvonal egy pontjára az eltávolításához.",                                              \
      "Kliknutím na bod cesty ho odstránite.",                                                               \
      "Faceți clic pe un punct al traseului pentru a-l elimina.")                                            \
    X(hint_text, "Click to add text, then type it in the panel on the right.",                               \
      "Klicken, um Text hinzuzufügen, dann im Bedienfeld rechts eingeben.",                                  \
      "Cliquez pour ajouter du texte, puis tapez-le dans le panneau de droite.",                             \
      "Haga clic para añadir texto y escríbalo en el panel de la derecha.",                                  \
      "Kattintson szöveg hozzáadásához, majd írja be a jobb oldali panelen.",                                \
      "Kliknutím pridáte text a potom ho napíšte na paneli vpravo.",                                         \
      "Faceți clic pentru a adăuga text, apoi scrieți-l în panoul din dreapta.")                             \
    X(hint_shapes, "Drag to draw. Shift keeps proportions, Alt draws from the centre.",                      \
      "Ziehen zum Zeichnen. Umschalt behält die Proportionen, Alt zeichnet von der Mitte aus.",              \
      "Faites glisser pour dessiner. Maj garde les proportions, Alt part du centre.",                        \
      "Arrastre para dibujar. Mayús mantiene las proporciones, Alt dibuja desde el centro.",                 \
      "Húzással rajzol. A Shift megtartja az arányokat, az Alt a középpontból rajzol.",                      \
      "Ťahaním kreslíte. Shift zachová pomer strán, Alt kreslí od stredu.",                                  \
      "Trageți pentru a desena. Shift păstrează proporțiile, Alt desenează din centru.")                     \
    X(hint_hand, "Drag to move around. Hold Space with any tool for the same.",                              \
      "Ziehen, um sich zu bewegen. Mit jedem Werkzeug dasselbe bei gehaltener Leertaste.",                   \
      "Faites glisser pour vous déplacer. Maintenez Espace avec n’importe quel outil pour faire "         \
      "de même.",                                                                                            \
      "Arrastre para desplazarse. Mantenga Espacio con cualquier herramienta para lo mismo.",                \
      "Húzással mozog. Bármely eszköznél a Szóköz nyomva tartása ugyanezt teszi.",                           \
      "Ťahaním sa posúvate. To isté urobí podržaný medzerník s ľubovoľným nástrojom.",                       \
      "Trageți pentru a vă deplasa. Țineți Spațiu cu orice instrument pentru același lucru.")                \
    X(hint_zoom, "Click to zoom in, Alt-click to zoom out.",                                                 \
      "Klicken zum Einzoomen, Alt-Klick zum Auszoomen.",                                                     \
      "Cliquez pour zoomer, Alt-clic pour dézoomer.",                                                        \
      "Haga clic para acercar, Alt-clic para alejar.",                                                       \
      "Kattintás nagyít, Alt-kattintás kicsinyít.", "Kliknutím priblížite, Alt-klikom oddialite.",           \
      "Clic pentru mărire, Alt-clic pentru micșorare.")                                                      \
    X(blend_pass_through, "Blend group into layers below",                                                   \
      "Gruppe in die Ebenen darunter mischen", "Fondre le groupe dans les calques du dessous",               \
      "Fundir el grupo con las capas inferiores", "Csoport keverése az alatta lévő rétegekbe",               \
      "Zmiešať skupinu s vrstvami pod ňou", "Îmbină grupul în straturile de dedesubt")                       \
    X(blend_normal, "Normal", "Normal", "Normal", "Normal", "Normál", "Normálny", "Normal")                  \
    X(blend_dissolve, "Dissolve", "Sprenkeln", "Fondu", "Disolver", "Oldódás", "Rozpustiť",                  \
      "Dizolvare")                                                                                           \
    X(blend_darken, "Darken", "Abdunkeln", "Obscurcir", "Oscurecer", "Sötétítés", "Stmaviť",                 \
      "Întunecare")                                                                                          \
    X(blend_multiply, "Multiply", "Multiplizieren", "Produit", "Multiplicar", "Szorzás",                     \
      "Násobiť", "Multiplicare")                                                                             \
    X(blend_colour_burn, "Colour burn", "Farbig nachbelichten", "Densité couleur +",                         \
      "Subexposición de color", "Színégetés", "Farebné stmavenie", "Ardere culoare")                         \
    X(blend_linear_burn, "Linear burn", "Linear nachbelichten", "Densité linéaire +",                        \
      "Subexposición lineal", "Lineáris égetés", "Lineárne stmavenie", "Ardere liniară")                     \
    X(blend_darker_colour, "Darker colour", "Dunklere Farbe", "Couleur plus foncée",                         \
      "Color más oscuro", "Sötétebb szín", "Tmavšia farba", "Culoare mai închisă")                           \
    X(blend_lighten, "Lighten", "Aufhellen", "Éclaircir", "Aclarar", "Világosítás", "Zosvetliť",             \
      "Luminare")                                                                                            \
    X(blend_screen, "Screen", "Negativ multiplizieren", "Superposition inverse", "Trama", "Szita",           \
      "Závoj", "Ecran")                                                                                      \
    X(blend_colour_dodge, "Colour dodge", "Farbig abwedeln", "Densité couleur -",                            \
      "Sobreexposición de color", "Színfakítás", "Farebné zosvetlenie", "Evitare culoare")                   \
    X(blend_add, "Add (linear dodge)", "Addieren (linear abwedeln)",                                         \
      "Ajouter (densité linéaire -)", "Sumar (sobreexposición lineal)",                                      \
      "Összeadás (lineáris fakítás)", "Pridať (lineárne zosvetlenie)",                                       \
      "Adunare (evitare liniară)")                                                                           \
    X(blend_lighter_colour, "Lighter colour", "Hellere Farbe", "Couleur plus claire",                        \
      "Color más claro", "Világosabb szín", "Svetlejšia farba", "Culoare mai deschisă")                      \
    X(blend_overlay, "Overlay", "Ineinanderkopieren", "Incrustation", "Superponer", "Átfedés",               \
      "Prekrytie", "Suprapunere")                                                                            \
    X(blend_soft_light, "Soft light", "Weiches Licht", "Lumière tamisée", "Luz suave",                       \
      "Lágy fény", "Mäkké svetlo", "Lumină moale")                                                           \
    X(blend_hard_light, "Hard light", "Hartes Licht", "Lumière crue", "Luz fuerte", "Kemény fény",           \
      "Tvrdé svetlo", "Lumină dură")                                                                         \
    X(blend_vivid_light, "Vivid light", "Strahlendes Licht", "Lumière vive", "Luz intensa",                  \
      "Élénk fény", "Živé svetlo", "Lumină vie")                                                             \
    X(blend_linear_light, "Linear light", "Lineares Licht", "Lumière linéaire", "Luz lineal",                \
      "Lineáris fény", "Lineárne svetlo", "Lumină liniară")                                                  \
    X(blend_pin_light, "Pin light", "Lichtpunkt", "Lumière ponctuelle", "Luz focal", "Pontfény",             \
      "Bodové svetlo", "Lumină punctuală")                                                                   \
    X(blend_hard_mix, "Hard mix", "Hart mischen", "Mélange maximal", "Mezcla definida",                      \
      "Kemény keverés", "Tvrdé miešanie", "Amestec dur")                                                     \
    X(blend_difference, "Difference", "Differenz", "Différence", "Diferencia", "Különbség",                  \
      "Rozdiel", "Diferență")                                                                                \
    X(blend_exclusion, "Exclusion", "Ausschluss", "Exclusion", "Exclusión", "Kizárás",                       \
      "Vylúčenie", "Excludere")                                                                              \
    X(blend_subtract, "Subtract", "Subtrahieren", "Soustraction", "Restar", "Kivonás", "Odčítať",            \
      "Scădere")                                                                                             \
    X(blend_divide, "Divide", "Dividieren", "Division", "Dividir", "Osztás", "Deliť", "Împărțire")           \
    X(blend_hue, "Hue", "Farbton", "Teinte", "Tono", "Színárnyalat", "Odtieň", "Nuanță")                     \
    X(blend_saturation, "Saturation", "Sättigung", "Saturation", "Saturación", "Telítettség",                \
      "Sýtosť", "Saturație")                                                                                 \
    X(blend_colour, "Colour", "Farbe", "Couleur", "Color", "Szín", "Farba", "Culoare")                       \
    X(blend_brightness, "Brightness", "Helligkeit", "Luminosité", "Luminosidad", "Fényerő", "Jas",           \
      "Luminozitate")                                                                                        \
    X(navigator_description,                                                                                 \
      "The whole picture with a frame around what you see. Click or drag in it to move the view.",           \
      "Das ganze Bild mit einem Rahmen um das, was Sie sehen. Hineinklicken oder ziehen, um die "            \
      "Ansicht zu verschieben.",                                                                             \
      "L’image entière avec un cadre autour de ce que vous voyez. Cliquez ou faites glisser "             \
      "dedans pour déplacer la vue.",                                                                        \
      "La imagen completa con un marco alrededor de lo que ve. Haga clic o arrastre en ella para "           \
      "mover la vista.",                                                                                     \
      "Az egész kép, keret jelzi a látható részt. Kattintson vagy húzzon benne a nézet "              \
      "mozgatásához.",                                                                                       \
      "Celý obrázok s rámikom okolo toho, čo vidíte. Kliknutím alebo ťahaním v ňom posuniete "      \
      "zobrazenie.",                                                                                         \
      "Întreaga imagine cu un cadru în jurul a ceea ce vedeți. Faceți clic sau trageți în ea "         \
      "pentru a muta vizualizarea.")

namespace l10n {
L10N_DECLARE_GROUP(ChromeTexts, L10N_CHROME_TEXTS);
extern const Table<ChromeTexts> chrome_table;
inline const ChromeTexts& chrome() {
    return chrome_table.current();
}
}  // namespace l10n
