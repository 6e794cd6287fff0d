#pragma once
// The Learn guides: their groups and, guide by guide, title, summary, opening paragraph, steps
// and tip. Square brackets name something on screen and {key:…} marks a keystroke; every
// translation keeps the same marks.
#include "l10n/l10n.h"

#define L10N_LEARN_GUIDE_TEXTS(X)                                                                                \
    X(group_fix, "Fix photos", "Fotos verbessern", "Corriger des photos", "Arreglar fotos",                      \
      "Fotók javítása", "Oprava fotografií", "Corectarea fotografiilor")                                         \
    X(group_retouch, "Retouch", "Retuschieren", "Retouche", "Retoque", "Retusálás", "Retuš",                     \
      "Retușare")                                                                                                \
    X(group_cut_out, "Cut out", "Freistellen", "Détourage", "Recortar", "Kivágás",                               \
      "Vystrihovanie", "Decupare")                                                                               \
    X(group_combine, "Combine and add text", "Kombinieren und beschriften",                                      \
      "Combiner et ajouter du texte", "Combinar y añadir texto", "Egyesítés és szöveg",                          \
      "Kombinovanie a text", "Combinare și text")                                                                \
    X(open_title, "Open or start a picture", "Ein Bild öffnen oder beginnen",                                    \
      "Ouvrir ou commencer une image", "Abrir o empezar una imagen",                                             \
      "Kép megnyitása vagy indítása", "Otvoriť alebo začať obrázok",                                             \
      "Deschideți sau începeți o imagine")                                                                       \
    X(open_summary, "Open a photo, start from a size or try a sample.",                                          \
      "Ein Foto öffnen, mit einer Größe beginnen oder ein Beispiel ausprobieren.",                               \
      "Ouvrez une photo, partez d’une taille ou essayez un exemple.",                                            \
      "Abra una foto, empiece con un tamaño o pruebe un ejemplo.",                                               \
      "Nyisson meg egy fotót, induljon egy méretből, vagy próbáljon ki egy mintát.",                             \
      "Otvorte fotografiu, začnite od veľkosti alebo skúste ukážku.",                                            \
      "Deschideți o fotografie, porniți de la o dimensiune sau încercați un exemplu.")                           \
    X(open_intro,                                                                                                \
      "You can open photos such as JPEG, PNG, HEIC and TIFF, and layered PSD files. The file you "               \
      "opened only changes when you save over it.",                                                              \
      "Sie können Fotos wie JPEG, PNG, HEIC und TIFF sowie PSD-Dateien mit Ebenen öffnen. Die "                \
      "geöffnete Datei ändert sich erst, wenn Sie sie überschreiben.",                                           \
      "Vous pouvez ouvrir des photos JPEG, PNG, HEIC et TIFF, ainsi que des fichiers PSD avec "                  \
      "calques. Le fichier ouvert ne change que si vous l’écrasez en enregistrant.",                             \
      "Puede abrir fotos JPEG, PNG, HEIC y TIFF, y archivos PSD con capas. El archivo abierto "                  \
      "solo cambia cuando guarda encima de él.",                                                                 \
      "Megnyithat JPEG, PNG, HEIC és TIFF fotókat, valamint rétegeket tartalmazó PSD-fájlokat. A "          \
      "megnyitott fájl csak akkor változik, ha felülírja mentéskor.",                                            \
      "Môžete otvárať fotografie JPEG, PNG, HEIC a TIFF aj súbory PSD s vrstvami. Otvorený súbor "        \
      "sa zmení, až keď ho pri ukladaní prepíšete.",                                                             \
      "Puteți deschide fotografii JPEG, PNG, HEIC și TIFF, precum și fișiere PSD cu straturi. "              \
      "Fișierul deschis se schimbă doar când salvați peste el.")                                                 \
    X(open_step1,                                                                                                \
      "Press {key:secondary-o} or choose [Open] in the File menu, then pick a photo. You can "                   \
      "also drop a file on the window.",                                                                         \
      "Drücken Sie {key:secondary-o} oder wählen Sie [Öffnen] im Menü Datei und dann ein Foto. "             \
      "Sie können eine Datei auch auf das Fenster ziehen.",                                                      \
      "Appuyez sur {key:secondary-o} ou choisissez [Ouvrir] dans le menu Fichier, puis une "                     \
      "photo. Vous pouvez aussi déposer un fichier sur la fenêtre.",                                             \
      "Pulse {key:secondary-o} o elija [Abrir] en el menú Archivo y después una foto. También "               \
      "puede soltar un archivo sobre la ventana.",                                                               \
      "Nyomja meg a {key:secondary-o} billentyűt, vagy válassza a Fájl menü [Megnyitás] pontját, "         \
      "majd egy fotót. Fájlt az ablakra húzva is megnyithat.",                                                   \
      "Stlačte {key:secondary-o} alebo v ponuke Súbor vyberte [Otvoriť] a potom fotografiu. "                 \
      "Súbor môžete aj pustiť na okno.",                                                                         \
      "Apăsați {key:secondary-o} sau alegeți [Deschidere] în meniul Fișier, apoi o fotografie. "            \
      "Puteți și să trageți un fișier pe fereastră.")                                                            \
    X(open_step2,                                                                                                \
      "To start with an empty picture, press {key:secondary-n} and choose a size, or pick one of "               \
      "the sizes on [Home].",                                                                                    \
      "Für ein leeres Bild drücken Sie {key:secondary-n} und wählen eine Größe, oder Sie nehmen "           \
      "eine der Größen auf [Start].",                                                                            \
      "Pour une image vide, appuyez sur {key:secondary-n} et choisissez une taille, ou prenez "                  \
      "l’une des tailles de [Accueil].",                                                                         \
      "Para empezar con una imagen vacía, pulse {key:secondary-n} y elija un tamaño, o tome uno "              \
      "de los tamaños de [Inicio].",                                                                             \
      "Üres képhez nyomja meg a {key:secondary-n} billentyűt, és válasszon méretet, vagy "                 \
      "válasszon a [Kezdőlap] méretei közül.",                                                                   \
      "Ak chcete začať prázdnym obrázkom, stlačte {key:secondary-n} a vyberte veľkosť, alebo si "         \
      "vyberte niektorú veľkosť na [Domov].",                                                                    \
      "Pentru o imagine goală, apăsați {key:secondary-n} și alegeți o dimensiune sau una dintre "           \
      "dimensiunile din [Acasă].")                                                                               \
    X(open_step3,                                                                                                \
      "To practise first, open a picture from [Samples]. It opens as a copy, so you can change "                 \
      "it freely.",                                                                                              \
      "Zum Üben öffnen Sie ein Bild aus [Beispiele]. Es öffnet sich als Kopie, Sie können es "               \
      "also frei ändern.",                                                                                       \
      "Pour vous exercer, ouvrez une image de [Exemples]. Elle s’ouvre en copie : vous pouvez la "             \
      "modifier librement.",                                                                                     \
      "Para practicar, abra una imagen de [Ejemplos]. Se abre como copia, así que puede "                       \
      "cambiarla libremente.",                                                                                   \
      "Gyakorláshoz nyisson meg egy képet a [Minták] közül. Másolatként nyílik meg, így szabadon "      \
      "módosíthatja.",                                                                                           \
      "Ak si chcete najprv zacvičiť, otvorte obrázok z [Ukážky]. Otvorí sa ako kópia, takže ho "         \
      "môžete voľne meniť.",                                                                                     \
      "Ca să exersați, deschideți o imagine din [Exemple]. Se deschide ca o copie, deci o puteți "           \
      "schimba liber.")                                                                                          \
    X(open_step4,                                                                                                \
      "Each picture opens in its own tab. Press {key:secondary-shift-h} to go back to [Home].",                  \
      "Jedes Bild öffnet sich in einem eigenen Tab. Mit {key:secondary-shift-h} kommen Sie "                    \
      "zurück zu [Start].",                                                                                      \
      "Chaque image s’ouvre dans son propre onglet. Appuyez sur {key:secondary-shift-h} pour "                 \
      "revenir à [Accueil].",                                                                                    \
      "Cada imagen se abre en su propia pestaña. Pulse {key:secondary-shift-h} para volver a "                  \
      "[Inicio].",                                                                                               \
      "Minden kép saját lapon nyílik meg. A {key:secondary-shift-h} billentyűvel visszatérhet a "           \
      "[Kezdőlap] oldalra.",                                                                                     \
      "Každý obrázok sa otvorí na vlastnej karte. Stlačením {key:secondary-shift-h} sa vrátite "          \
      "na [Domov].",                                                                                             \
      "Fiecare imagine se deschide în propria filă. Apăsați {key:secondary-shift-h} ca să "                 \
      "reveniți la [Acasă].")                                                                                    \
    X(open_tip,                                                                                                  \
      "Files you opened recently show on [Home] with a picture of each, so you can pick up where "               \
      "you left off.",                                                                                           \
      "Zuletzt geöffnete Dateien zeigt [Start] mit einem Vorschaubild, damit Sie dort "                         \
      "weitermachen können, wo Sie aufgehört haben.",                                                            \
      "Les fichiers ouverts récemment apparaissent sur [Accueil] avec un aperçu, pour reprendre "              \
      "là où vous en étiez.",                                                                                    \
      "Los archivos abiertos hace poco aparecen en [Inicio] con una vista previa, para que siga "                \
      "donde lo dejó.",                                                                                          \
      "A nemrég megnyitott fájlok előnézettel jelennek meg a [Kezdőlap] oldalon, így ott "                 \
      "folytathatja, ahol abbahagyta.",                                                                          \
      "Nedávno otvorené súbory sa zobrazujú na [Domov] s náhľadom, aby ste mohli pokračovať tam, "       \
      "kde ste skončili.",                                                                                       \
      "Fișierele deschise recent apar în [Acasă] cu o previzualizare, ca să continuați de unde "            \
      "ați rămas.")                                                                                              \
    X(tools_title, "Find your way around", "Sich zurechtfinden", "Se repérer", "Orientarse",                     \
      "Eligazodás", "Orientácia v programe", "Orientarea în program")                                            \
    X(tools_summary, "Tools on the left, options on top, panels on the right.",                                  \
      "Werkzeuge links, Optionen oben, Bedienfelder rechts.",                                                    \
      "Les outils à gauche, les options en haut, les panneaux à droite.",                                        \
      "Herramientas a la izquierda, opciones arriba, paneles a la derecha.",                                     \
      "Eszközök balra, beállítások felül, panelek jobbra.",                                                      \
      "Nástroje vľavo, možnosti hore, panely vpravo.",                                                           \
      "Instrumentele în stânga, opțiunile sus, panourile în dreapta.")                                           \
    X(tools_intro,                                                                                               \
      "The tools sit on the left, the options of the current tool run along the top, your "                      \
      "picture fills the middle and the [Adjust], [Layers] and [History] tabs are on the right.",                \
      "Die Werkzeuge stehen links, die Optionen des aktuellen Werkzeugs oben, Ihr Bild füllt die "              \
      "Mitte, und rechts liegen die Tabs [Anpassen], [Ebenen] und [Verlauf].",                                   \
      "Les outils sont à gauche, les options de l’outil courant en haut, votre image occupe le "              \
      "centre et les onglets [Réglages], [Calques] et [Historique] sont à droite.",                              \
      "Las herramientas están a la izquierda, las opciones de la herramienta actual arriba, su "                \
      "imagen ocupa el centro y las pestañas [Ajustes], [Capas] e [Historial] están a la "                     \
      "derecha.",                                                                                                \
      "Az eszközök balra vannak, az aktuális eszköz beállításai felül, a kép középen, jobbra "        \
      "pedig a [Korrekció], a [Rétegek] és az [Előzmények] lap.",                                                \
      "Nástroje sú vľavo, možnosti aktuálneho nástroja hore, obrázok vypĺňa stred a vpravo sú "        \
      "karty [Úpravy], [Vrstvy] a [História].",                                                                  \
      "Instrumentele sunt în stânga, opțiunile instrumentului curent sus, imaginea umple "                    \
      "mijlocul, iar filele [Ajustare], [Straturi] și [Istoric] sunt în dreapta.")                               \
    X(tools_step1,                                                                                               \
      "Click a tool, or press its letter: {key:v} moves, {key:m} selects a box, {key:b} paints. "                \
      "Hover over a tool to see its name and letter.",                                                           \
      "Klicken Sie auf ein Werkzeug oder drücken Sie seinen Buchstaben: {key:v} verschiebt, "                   \
      "{key:m} wählt ein Rechteck aus, {key:b} malt. Zeigen Sie auf ein Werkzeug, um Name und "                 \
      "Buchstaben zu sehen.",                                                                                    \
      "Cliquez sur un outil ou tapez sa lettre : {key:v} déplace, {key:m} sélectionne un "                     \
      "rectangle, {key:b} peint. Survolez un outil pour voir son nom et sa lettre.",                             \
      "Haga clic en una herramienta o pulse su letra: {key:v} mueve, {key:m} selecciona un "                     \
      "rectángulo, {key:b} pinta. Pase el puntero sobre una herramienta para ver su nombre y su "               \
      "letra.",                                                                                                  \
      "Kattintson egy eszközre, vagy nyomja meg a betűjét: {key:v} mozgat, {key:m} téglalapot "              \
      "jelöl ki, {key:b} fest. Vigye az egérmutatót egy eszközre, és látja a nevét és a betűjét.",               \
      "Kliknite na nástroj alebo stlačte jeho písmeno: {key:v} presúva, {key:m} vyberá obdĺžnik, "        \
      "{key:b} maľuje. Podržte ukazovateľ nad nástrojom a uvidíte jeho názov a písmeno.",                        \
      "Faceți clic pe un instrument sau apăsați litera lui: {key:v} mută, {key:m} selectează un "           \
      "dreptunghi, {key:b} pictează. Țineți cursorul pe un instrument ca să-i vedeți numele și "           \
      "litera.")                                                                                                 \
    X(tools_step2,                                                                                               \
      "Read the bar above the picture: it holds the tool's options, and the hint at its right "                  \
      "end says what to do next.",                                                                               \
      "Lesen Sie die Leiste über dem Bild: Sie enthält die Optionen des Werkzeugs, und der "                   \
      "Hinweis am rechten Ende sagt, was als Nächstes zu tun ist.",                                              \
      "Lisez la barre au-dessus de l’image : elle contient les options de l’outil, et "                      \
      "l’indication à droite dit quoi faire ensuite.",                                                           \
      "Lea la barra sobre la imagen: contiene las opciones de la herramienta, y la pista de su "                 \
      "extremo derecho dice qué hacer a continuación.",                                                          \
      "Olvassa el a kép feletti sávot: az eszköz beállításait tartalmazza, a jobb végén lévő "         \
      "tipp pedig megmondja, mi a következő lépés.",                                                             \
      "Čítajte lištu nad obrázkom: obsahuje možnosti nástroja a rada na jej pravom konci hovorí, "        \
      "čo robiť ďalej.",                                                                                         \
      "Citiți bara de deasupra imaginii: conține opțiunile instrumentului, iar indicația din "               \
      "capătul drept spune ce urmează.")                                                                         \
    X(tools_step3,                                                                                               \
      "Press {key:secondary-0} to fit the picture on screen and {key:secondary-1} to see its "                   \
      "actual pixels. Hold {key:space} and drag to move around.",                                                \
      "Mit {key:secondary-0} passt das Bild auf den Bildschirm, mit {key:secondary-1} sehen Sie "                \
      "die echten Pixel. Halten Sie {key:space} und ziehen Sie, um sich zu bewegen.",                            \
      "Appuyez sur {key:secondary-0} pour ajuster l’image à l’écran et sur {key:secondary-1} "             \
      "pour voir ses pixels réels. Maintenez {key:space} et faites glisser pour vous déplacer.",                 \
      "Pulse {key:secondary-0} para ajustar la imagen a la pantalla y {key:secondary-1} para ver "               \
      "sus píxeles reales. Mantenga {key:space} y arrastre para desplazarse.",                                   \
      "A {key:secondary-0} a képernyőhöz igazítja a képet, a {key:secondary-1} a valódi "                  \
      "képpontokat mutatja. A {key:space} nyomva tartásával húzva mozoghat.",                                    \
      "Stlačením {key:secondary-0} prispôsobíte obrázok obrazovke a {key:secondary-1} ukáže "             \
      "skutočné pixely. Podržte {key:space} a ťahaním sa posúvajte.",                                            \
      "Apăsați {key:secondary-0} ca imaginea să încapă pe ecran și {key:secondary-1} ca să "              \
      "vedeți pixelii reali. Țineți {key:space} și trageți ca să vă deplasați.")                                 \
    X(tools_step4,                                                                                               \
      "Made a mistake? {key:secondary-z} undoes it, and the [History] tab lists every step.",                    \
      "Ein Fehler? {key:secondary-z} macht ihn rückgängig, und der Tab [Verlauf] listet jeden "                \
      "Schritt auf.",                                                                                            \
      "Une erreur ? {key:secondary-z} l’annule, et l’onglet [Historique] liste chaque étape.",                   \
      "¿Un error? {key:secondary-z} lo deshace, y la pestaña [Historial] muestra cada paso.",                    \
      "Hibázott? A {key:secondary-z} visszavonja, az [Előzmények] lap pedig minden lépést "                 \
      "felsorol.",                                                                                               \
      "Urobili ste chybu? {key:secondary-z} ju vráti a karta [História] uvádza každý krok.",                     \
      "Ați greșit? {key:secondary-z} anulează, iar fila [Istoric] arată fiecare pas.")                           \
    X(tools_step5,                                                                                               \
      "Switch to [Advanced] at the top right to see every tool and option, and back to [Simple] "                \
      "for the essentials.",                                                                                     \
      "Wechseln Sie oben rechts zu [Erweitert], um alle Werkzeuge und Optionen zu sehen, und "                   \
      "zurück zu [Einfach] für das Wesentliche.",                                                                \
      "Passez en [Avancé] en haut à droite pour voir tous les outils et options, et revenez en "               \
      "[Simple] pour l’essentiel.",                                                                              \
      "Cambie a [Avanzado] arriba a la derecha para ver todas las herramientas y opciones, y "                   \
      "vuelva a [Sencillo] para lo esencial.",                                                                   \
      "Váltson jobbra fent [Haladó] módra, és minden eszközt és beállítást lát; az [Egyszerű] "       \
      "mód a lényeget mutatja.",                                                                                 \
      "Vpravo hore prepnite na [Pokročilé] a uvidíte všetky nástroje a možnosti; späť na "               \
      "[Jednoduché] pre to podstatné.",                                                                          \
      "Treceți la [Avansat] din dreapta sus ca să vedeți toate instrumentele și opțiunile, și "            \
      "înapoi la [Simplu] pentru esențial.")                                                                     \
    X(tools_tip,                                                                                                 \
      "Press {key:secondary-k} and type what you want to do, such as blur or crop: the command "                 \
      "search finds every command, in both modes.",                                                              \
      "Drücken Sie {key:secondary-k} und tippen Sie, was Sie tun möchten, etwa weichzeichnen "                 \
      "oder zuschneiden: Die Befehlssuche findet jeden Befehl, in beiden Modi.",                                 \
      "Appuyez sur {key:secondary-k} et tapez ce que vous voulez faire, comme flou ou recadrer : "               \
      "la recherche de commandes trouve chaque commande, dans les deux modes.",                                  \
      "Pulse {key:secondary-k} y escriba lo que quiere hacer, como desenfocar o recortar: la "                   \
      "búsqueda de comandos encuentra cada comando, en ambos modos.",                                            \
      "Nyomja meg a {key:secondary-k} billentyűt, és írja be, mit szeretne, például elmosás vagy "         \
      "körbevágás: a parancskereső mindkét módban minden parancsot megtalál.",                                   \
      "Stlačte {key:secondary-k} a napíšte, čo chcete urobiť, napríklad rozmazanie alebo "                 \
      "orezanie: hľadanie príkazov nájde každý príkaz v oboch režimoch.",                                        \
      "Apăsați {key:secondary-k} și scrieți ce vreți să faceți, de exemplu estompare sau "                \
      "decupare: căutarea comenzilor găsește orice comandă, în ambele moduri.")                                  \
    X(layers_title, "Work with layers", "Mit Ebenen arbeiten", "Travailler avec les calques",                    \
      "Trabajar con capas", "Munka rétegekkel", "Práca s vrstvami", "Lucrul cu straturi")                        \
    X(layers_summary, "Stack photos, text and changes without losing anything.",                                 \
      "Fotos, Text und Änderungen stapeln, ohne etwas zu verlieren.",                                            \
      "Empilez photos, texte et retouches sans rien perdre.",                                                    \
      "Apile fotos, texto y cambios sin perder nada.",                                                           \
      "Rakjon egymásra fotókat, szöveget és módosításokat, veszteség nélkül.",                                   \
      "Skladajte fotografie, text a zmeny bez straty čohokoľvek.",                                               \
      "Suprapuneți fotografii, text și modificări fără să pierdeți nimic.")                                      \
    X(layers_intro,                                                                                              \
      "A picture is a stack of layers, like sheets of glass: what is on top covers what is "                     \
      "below. Text, shapes and adjustments are layers too, and stay editable.",                                  \
      "Ein Bild ist ein Stapel von Ebenen wie Glasscheiben: Was oben liegt, verdeckt, was "                      \
      "darunter ist. Text, Formen und Anpassungen sind ebenfalls Ebenen und bleiben bearbeitbar.",               \
      "Une image est une pile de calques, comme des plaques de verre : ce qui est dessus couvre "                \
      "ce qui est dessous. Le texte, les formes et les réglages sont aussi des calques et "                     \
      "restent modifiables.",                                                                                    \
      "Una imagen es una pila de capas, como láminas de cristal: lo de arriba tapa lo de abajo. "               \
      "El texto, las formas y los ajustes también son capas y siguen siendo editables.",                         \
      "A kép rétegek halmaza, mint az üveglapok: ami felül van, eltakarja azt, ami alatta. A "               \
      "szöveg, az alakzatok és a korrekciók is rétegek, és szerkeszthetők maradnak.",                            \
      "Obrázok je stoh vrstiev ako sklenené tabule: čo je hore, zakrýva to, čo je pod ním. Text, "         \
      "tvary a úpravy sú tiež vrstvy a zostávajú upraviteľné.",                                                  \
      "O imagine este un teanc de straturi, ca niște foi de sticlă: ce e deasupra acoperă ce e "              \
      "dedesubt. Textul, formele și ajustările sunt și ele straturi și rămân editabile.")                        \
    X(layers_step1, "Open the [Layers] tab on the right. The top row is the top of the stack.",                  \
      "Öffnen Sie rechts den Tab [Ebenen]. Die oberste Zeile ist die Spitze des Stapels.",                       \
      "Ouvrez l’onglet [Calques] à droite. La ligne du haut est le haut de la pile.",                            \
      "Abra la pestaña [Capas] a la derecha. La fila superior es la parte de arriba de la pila.",                \
      "Nyissa meg jobbra a [Rétegek] lapot. A legfelső sor a halom teteje.",                                     \
      "Vpravo otvorte kartu [Vrstvy]. Horný riadok je vrch stohu.",                                              \
      "Deschideți fila [Straturi] din dreapta. Rândul de sus este vârful teancului.")                            \
    X(layers_step2, "Click a layer to work on it, and click its eye to hide or show it.",                        \
      "Klicken Sie auf eine Ebene, um an ihr zu arbeiten, und auf ihr Auge, um sie aus- oder "                   \
      "einzublenden.",                                                                                           \
      "Cliquez sur un calque pour le modifier, et sur son œil pour le masquer ou l’afficher.",                   \
      "Haga clic en una capa para trabajar en ella, y en su ojo para ocultarla o mostrarla.",                    \
      "Kattintson egy rétegre, hogy azon dolgozzon, és a szemére, hogy elrejtse vagy "                        \
      "megjelenítse.",                                                                                           \
      "Kliknutím na vrstvu na nej pracujete a kliknutím na jej oko ju skryjete alebo zobrazíte.",                \
      "Faceți clic pe un strat ca să lucrați pe el și pe ochiul lui ca să-l ascundeți sau să-l "          \
      "afișați.")                                                                                                \
    X(layers_step3, "Drag a layer up or down to change the order.",                                              \
      "Ziehen Sie eine Ebene nach oben oder unten, um die Reihenfolge zu ändern.",                               \
      "Faites glisser un calque vers le haut ou le bas pour changer l’ordre.",                                   \
      "Arrastre una capa hacia arriba o abajo para cambiar el orden.",                                           \
      "Húzza a réteget fel vagy le a sorrend módosításához.",                                                    \
      "Ťahaním vrstvy nahor alebo nadol zmeníte poradie.",                                                       \
      "Trageți un strat în sus sau în jos ca să schimbați ordinea.")                                             \
    X(layers_step4,                                                                                              \
      "Lower [Opacity] to let the layers below show through, or pick a [Mix mode] to blend them.",               \
      "Verringern Sie die [Deckkraft], damit die Ebenen darunter durchscheinen, oder wählen Sie "               \
      "einen [Mischmodus], um sie zu verrechnen.",                                                               \
      "Baissez l’[Opacité] pour laisser voir les calques du dessous, ou choisissez un [Mode de "              \
      "fusion] pour les mélanger.",                                                                              \
      "Baje la [Opacidad] para que se vean las capas de abajo, o elija un [Modo de mezcla] para "                \
      "combinarlas.",                                                                                            \
      "Csökkentse az [Átlátszatlanság] értékét, hogy az alsó rétegek átlátsszanak, vagy "             \
      "válasszon [Keverési mód] beállítást.",                                                                    \
      "Znížte [Krytie], aby presvitali vrstvy pod ňou, alebo vyberte [Režim miešania] na ich "              \
      "prelínanie.",                                                                                             \
      "Micșorați [Opacitate] ca să se vadă straturile de dedesubt sau alegeți un [Mod de "                  \
      "amestec] ca să le combinați.")                                                                            \
    X(layers_step5,                                                                                              \
      "Press {key:secondary-shift-n} for a new empty layer, or {key:secondary-j} to duplicate "                  \
      "the current one.",                                                                                        \
      "Drücken Sie {key:secondary-shift-n} für eine neue leere Ebene oder {key:secondary-j}, um "              \
      "die aktuelle zu duplizieren.",                                                                            \
      "Appuyez sur {key:secondary-shift-n} pour un nouveau calque vide, ou sur {key:secondary-j} "               \
      "pour dupliquer le calque courant.",                                                                       \
      "Pulse {key:secondary-shift-n} para una capa vacía nueva, o {key:secondary-j} para "                      \
      "duplicar la actual.",                                                                                     \
      "Új, üres réteghez nyomja meg a {key:secondary-shift-n}, az aktuális megkettőzéséhez a "            \
      "{key:secondary-j} billentyűt.",                                                                           \
      "Stlačte {key:secondary-shift-n} pre novú prázdnu vrstvu alebo {key:secondary-j} na "                   \
      "duplikovanie aktuálnej.",                                                                                 \
      "Apăsați {key:secondary-shift-n} pentru un strat nou gol sau {key:secondary-j} ca să-l "                \
      "duplicați pe cel curent.")                                                                                \
    X(layers_tip,                                                                                                \
      "Keep the original photo on its own layer and work on a copy above it. If an edit goes "                   \
      "wrong, hide or delete the copy.",                                                                         \
      "Behalten Sie das Originalfoto auf einer eigenen Ebene und arbeiten Sie an einer Kopie "                   \
      "darüber. Geht etwas schief, blenden Sie die Kopie aus oder löschen sie.",                                 \
      "Gardez la photo d’origine sur son propre calque et travaillez sur une copie au-dessus. Si "             \
      "une retouche échoue, masquez ou supprimez la copie.",                                                     \
      "Mantenga la foto original en su propia capa y trabaje en una copia encima. Si una edición "              \
      "sale mal, oculte o elimine la copia.",                                                                    \
      "Tartsa az eredeti fotót külön rétegen, és egy fölötte lévő másolaton dolgozzon. Ha valami "     \
      "rosszul sikerül, rejtse el vagy törölje a másolatot.",                                                    \
      "Nechajte pôvodnú fotografiu na vlastnej vrstve a pracujte na kópii nad ňou. Ak sa úprava "           \
      "nepodarí, kópiu skryte alebo odstráňte.",                                                                 \
      "Păstrați fotografia originală pe un strat separat și lucrați pe o copie deasupra. Dacă o "          \
      "modificare nu iese, ascundeți sau ștergeți copia.")                                                       \
    X(save_title, "Save and export", "Speichern und exportieren", "Enregistrer et exporter",                     \
      "Guardar y exportar", "Mentés és exportálás", "Uložiť a exportovať", "Salvare și export")                  \
    X(save_summary, "Keep your layers in a PSD, share a flat copy.",                                             \
      "Ebenen in einer PSD behalten, eine flache Kopie teilen.",                                                 \
      "Gardez vos calques dans un PSD, partagez une copie aplatie.",                                             \
      "Conserve sus capas en un PSD y comparta una copia plana.",                                                \
      "Őrizze meg a rétegeket PSD-ben, és osszon meg egy lapított másolatot.",                                   \
      "Vrstvy si nechajte v PSD, zdieľajte zlúčenú kópiu.",                                                      \
      "Păstrați straturile într-un PSD, distribuiți o copie aplatizată.")                                        \
    X(save_intro,                                                                                                \
      "Saving keeps everything as a PSD file: layers, masks, text and adjustments, so you can "                  \
      "carry on later. Exporting makes a flat copy to share, in the format you choose.",                         \
      "Beim Speichern bleibt alles in einer PSD-Datei erhalten: Ebenen, Masken, Text und "                       \
      "Anpassungen, damit Sie später weitermachen können. Exportieren erstellt eine flache Kopie "             \
      "zum Teilen im gewünschten Format.",                                                                       \
      "L’enregistrement garde tout dans un fichier PSD : calques, masques, texte et réglages, "               \
      "pour continuer plus tard. L’exportation crée une copie aplatie à partager, au format de "             \
      "votre choix.",                                                                                            \
      "Guardar conserva todo en un archivo PSD: capas, máscaras, texto y ajustes, para seguir "                 \
      "más tarde. Exportar crea una copia plana para compartir, en el formato que elija.",                       \
      "A mentés mindent PSD-fájlban őriz meg: rétegeket, maszkokat, szöveget és korrekciókat, "           \
      "így később folytathatja. Az exportálás megosztható, lapított másolatot készít a "               \
      "választott formátumban.",                                                                                 \
      "Uloženie zachová všetko v súbore PSD: vrstvy, masky, text a úpravy, aby ste mohli neskôr "          \
      "pokračovať. Export vytvorí zlúčenú kópiu na zdieľanie vo formáte, ktorý si vyberiete.",                   \
      "Salvarea păstrează totul într-un fișier PSD: straturi, măști, text și ajustări, ca să "          \
      "continuați mai târziu. Exportul creează o copie aplatizată de distribuit, în formatul "              \
      "ales.")                                                                                                   \
    X(save_step1, "Press {key:secondary-s} to save. The first time, choose a name and a folder.",                \
      "Drücken Sie {key:secondary-s} zum Speichern. Beim ersten Mal wählen Sie einen Namen und "               \
      "einen Ordner.",                                                                                           \
      "Appuyez sur {key:secondary-s} pour enregistrer. La première fois, choisissez un nom et un "              \
      "dossier.",                                                                                                \
      "Pulse {key:secondary-s} para guardar. La primera vez, elija un nombre y una carpeta.",                    \
      "Mentéshez nyomja meg a {key:secondary-s} billentyűt. Először adjon meg nevet és mappát.",                 \
      "Stlačením {key:secondary-s} uložíte. Prvýkrát vyberte názov a priečinok.",                                \
      "Apăsați {key:secondary-s} ca să salvați. Prima dată alegeți un nume și un dosar.")                        \
    X(save_step2, "To share, press {key:secondary-shift-e} or choose [Export] in the File menu.",                \
      "Zum Teilen drücken Sie {key:secondary-shift-e} oder wählen [Exportieren] im Menü Datei.",                 \
      "Pour partager, appuyez sur {key:secondary-shift-e} ou choisissez [Exporter] dans le menu "                \
      "Fichier.",                                                                                                \
      "Para compartir, pulse {key:secondary-shift-e} o elija [Exportar] en el menú Archivo.",                    \
      "Megosztáshoz nyomja meg a {key:secondary-shift-e} billentyűt, vagy válassza a Fájl menü "            \
      "[Exportálás] pontját.",                                                                                   \
      "Na zdieľanie stlačte {key:secondary-shift-e} alebo v ponuke Súbor vyberte [Exportovať].",                 \
      "Pentru distribuire, apăsați {key:secondary-shift-e} sau alegeți [Export] în meniul "                  \
      "Fișier.")                                                                                                 \
    X(save_step3,                                                                                                \
      "Pick a [Format]: PNG keeps see-through areas, JPEG is small for photos, WebP is small for "               \
      "the web.",                                                                                                \
      "Wählen Sie ein [Format]: PNG behält durchsichtige Bereiche, JPEG ist klein für Fotos, "                \
      "WebP ist klein fürs Web.",                                                                                \
      "Choisissez un [Format] : PNG garde les zones transparentes, JPEG est léger pour les "                    \
      "photos, WebP est léger pour le web.",                                                                     \
      "Elija un [Formato]: PNG conserva las zonas transparentes, JPEG es ligero para fotos, WebP "               \
      "es ligero para la web.",                                                                                  \
      "Válasszon [Formátum] beállítást: a PNG megőrzi az átlátszó részeket, a JPEG fotókhoz "         \
      "kicsi, a WebP a webhez kicsi.",                                                                           \
      "Vyberte [Formát]: PNG zachová priehľadné oblasti, JPEG je malý pre fotografie, WebP je "             \
      "malý pre web.",                                                                                           \
      "Alegeți un [Format]: PNG păstrează zonele transparente, JPEG e mic pentru fotografii, "                \
      "WebP e mic pentru web.")                                                                                  \
    X(save_step4,                                                                                                \
      "Set [Quality] and [Size]. The window shows how large the file will be before you export "                 \
      "it.",                                                                                                     \
      "Stellen Sie [Qualität] und [Größe] ein. Das Fenster zeigt vor dem Export, wie groß die "              \
      "Datei wird.",                                                                                             \
      "Réglez [Qualité] et [Taille]. La fenêtre indique la taille du fichier avant "                          \
      "l’exportation.",                                                                                          \
      "Ajuste [Calidad] y [Tamaño]. La ventana muestra el tamaño del archivo antes de "                        \
      "exportarlo.",                                                                                             \
      "Állítsa be a [Minőség] és a [Méret] értékét. Az ablak exportálás előtt mutatja, mekkora "     \
      "lesz a fájl.",                                                                                            \
      "Nastavte [Kvalita] a [Veľkosť]. Okno pred exportom ukáže, aký veľký bude súbor.",                         \
      "Setați [Calitate] și [Dimensiune]. Fereastra arată cât de mare va fi fișierul înainte de "          \
      "export.")                                                                                                 \
    X(save_step5, "Click [Export] and choose where the copy goes.",                                              \
      "Klicken Sie auf [Exportieren] und wählen Sie, wohin die Kopie kommt.",                                    \
      "Cliquez sur [Exporter] et choisissez où va la copie.",                                                    \
      "Haga clic en [Exportar] y elija adónde va la copia.",                                                     \
      "Kattintson az [Exportálás] gombra, és válassza ki, hová kerüljön a másolat.",                             \
      "Kliknite na [Exportovať] a vyberte, kam pôjde kópia.",                                                    \
      "Faceți clic pe [Export] și alegeți unde merge copia.")                                                    \
    X(save_tip,                                                                                                  \
      "[Quick Export as PNG] ({key:secondary-alt-shift-w}) skips the options and saves a "                       \
      "full-size PNG.",                                                                                          \
      "[Schnellexport als PNG] ({key:secondary-alt-shift-w}) überspringt die Optionen und "                     \
      "speichert ein PNG in voller Größe.",                                                                      \
      "[Export rapide en PNG] ({key:secondary-alt-shift-w}) saute les options et enregistre un "                 \
      "PNG en taille réelle.",                                                                                   \
      "[Exportación rápida como PNG] ({key:secondary-alt-shift-w}) omite las opciones y guarda "               \
      "un PNG a tamaño completo.",                                                                               \
      "A [Gyors exportálás PNG-ként] ({key:secondary-alt-shift-w}) kihagyja a beállításokat, és "         \
      "teljes méretű PNG-t ment.",                                                                               \
      "[Rýchly export do PNG] ({key:secondary-alt-shift-w}) preskočí možnosti a uloží PNG v "              \
      "plnej veľkosti.",                                                                                         \
      "[Export rapid ca PNG] ({key:secondary-alt-shift-w}) sare peste opțiuni și salvează un PNG "            \
      "la dimensiune completă.")                                                                                 \
    X(crop_title, "Crop and straighten", "Zuschneiden und gerade ausrichten",                                    \
      "Recadrer et redresser", "Recortar y enderezar", "Körbevágás és kiegyenesítés",                            \
      "Orezať a vyrovnať", "Decupare și îndreptare")                                                             \
    X(crop_summary, "Level a tilted horizon and frame what matters.",                                            \
      "Einen schiefen Horizont begradigen und das Wichtige einrahmen.",                                          \
      "Remettez d’aplomb un horizon penché et cadrez l’essentiel.",                                              \
      "Nivele un horizonte torcido y encuadre lo importante.",                                                   \
      "Egyenesítse ki a ferde horizontot, és keretezze be a lényeget.",                                          \
      "Vyrovnajte naklonený horizont a orámujte to podstatné.",                                                  \
      "Îndreptați un orizont înclinat și încadrați ce contează.")                                                \
    X(crop_intro,                                                                                                \
      "Cropping cuts away the edges you do not need. [Straighten] turns the picture at the same "                \
      "time, so a sloping horizon becomes level.",                                                               \
      "Zuschneiden entfernt die Ränder, die Sie nicht brauchen. [Gerade ausrichten] dreht das "                 \
      "Bild dabei, sodass ein schräger Horizont waagerecht wird.",                                               \
      "Le recadrage coupe les bords inutiles. [Redresser] fait pivoter l’image en même temps, "               \
      "pour qu’un horizon penché devienne horizontal.",                                                          \
      "Recortar quita los bordes que no necesita. [Enderezar] gira la imagen a la vez, para que "                \
      "un horizonte inclinado quede recto.",                                                                     \
      "A körbevágás levágja a felesleges széleket. A [Kiegyenesítés] közben el is forgatja a "           \
      "képet, így a ferde horizont vízszintes lesz.",                                                            \
      "Orezanie odstráni okraje, ktoré nepotrebujete. [Vyrovnať] zároveň otočí obrázok, takže "         \
      "šikmý horizont bude vodorovný.",                                                                          \
      "Decuparea taie marginile de care nu aveți nevoie. [Îndreptare] rotește imaginea în "                  \
      "același timp, ca un orizont înclinat să devină drept.")                                                   \
    X(crop_step1, "Pick [Crop] on the left or press {key:c}. A frame appears over the picture.",                 \
      "Wählen Sie links [Zuschneiden] oder drücken Sie {key:c}. Ein Rahmen erscheint über dem "               \
      "Bild.",                                                                                                   \
      "Choisissez [Recadrer] à gauche ou appuyez sur {key:c}. Un cadre apparaît sur l’image.",                   \
      "Elija [Recortar] a la izquierda o pulse {key:c}. Aparece un marco sobre la imagen.",                      \
      "Válassza balra a [Körbevágás] eszközt, vagy nyomja meg a {key:c} billentyűt. Keret "                \
      "jelenik meg a képen.",                                                                                    \
      "Vľavo vyberte [Orezať] alebo stlačte {key:c}. Nad obrázkom sa zobrazí rám.",                              \
      "Alegeți [Decupare] în stânga sau apăsați {key:c}. Pe imagine apare un cadru.")                            \
    X(crop_step2, "Drag the edges or corners of the frame. Drag inside it to move it.",                          \
      "Ziehen Sie an den Kanten oder Ecken des Rahmens. Ziehen Sie innen, um ihn zu verschieben.",               \
      "Faites glisser les bords ou les coins du cadre. Faites glisser à l’intérieur pour le "                \
      "déplacer.",                                                                                               \
      "Arrastre los bordes o las esquinas del marco. Arrastre dentro para moverlo.",                             \
      "Húzza a keret széleit vagy sarkait. A belsejét húzva mozgathatja.",                                       \
      "Ťahajte okraje alebo rohy rámu. Ťahaním vnútri ho presuniete.",                                           \
      "Trageți de marginile sau colțurile cadrului. Trageți în interior ca să-l mutați.")                        \
    X(crop_step3,                                                                                                \
      "Choose a [Shape] in the bar above, such as 1:1 for a square or 16:9 for a screen.",                       \
      "Wählen Sie oben in der Leiste eine [Form], etwa 1:1 für ein Quadrat oder 16:9 für einen "              \
      "Bildschirm.",                                                                                             \
      "Choisissez une [Forme] dans la barre du haut, par exemple 1:1 pour un carré ou 16:9 pour "               \
      "un écran.",                                                                                               \
      "Elija una [Forma] en la barra de arriba, como 1:1 para un cuadrado o 16:9 para una "                      \
      "pantalla.",                                                                                               \
      "Válasszon [Forma] beállítást a felső sávban, például 1:1 a négyzethez vagy 16:9 a "              \
      "képernyőhöz.",                                                                                            \
      "V lište hore vyberte [Tvar], napríklad 1:1 pre štvorec alebo 16:9 pre obrazovku.",                        \
      "Alegeți o [Formă] în bara de sus, de exemplu 1:1 pentru pătrat sau 16:9 pentru ecran.")                   \
    X(crop_step4,                                                                                                \
      "Type an angle in [Straighten] until the horizon is level. A negative number turns the "                   \
      "other way.",                                                                                              \
      "Geben Sie bei [Gerade ausrichten] einen Winkel ein, bis der Horizont waagerecht ist. Eine "               \
      "negative Zahl dreht in die andere Richtung.",                                                             \
      "Tapez un angle dans [Redresser] jusqu’à ce que l’horizon soit droit. Un nombre négatif "            \
      "tourne dans l’autre sens.",                                                                               \
      "Escriba un ángulo en [Enderezar] hasta que el horizonte quede recto. Un número negativo "               \
      "gira hacia el otro lado.",                                                                                \
      "Írjon be szöget a [Kiegyenesítés] mezőbe, amíg a horizont vízszintes nem lesz. A negatív "        \
      "szám a másik irányba forgat.",                                                                            \
      "Zadajte uhol do [Vyrovnať], kým nebude horizont vodorovný. Záporné číslo otáča opačným "       \
      "smerom.",                                                                                                 \
      "Scrieți un unghi în [Îndreptare] până când orizontul e drept. Un număr negativ rotește în "      \
      "sens invers.")                                                                                            \
    X(crop_step5, "Press {key:enter} to crop, or {key:escape} to cancel.",                                       \
      "Drücken Sie {key:enter} zum Zuschneiden oder {key:escape} zum Abbrechen.",                                \
      "Appuyez sur {key:enter} pour recadrer, ou sur {key:escape} pour annuler.",                                \
      "Pulse {key:enter} para recortar o {key:escape} para cancelar.",                                           \
      "A {key:enter} körbevág, az {key:escape} megszakítja.",                                                    \
      "Stlačením {key:enter} orežete, {key:escape} zruší.",                                                      \
      "Apăsați {key:enter} ca să decupați sau {key:escape} ca să anulați.")                                      \
    X(crop_tip,                                                                                                  \
      "In [Advanced] mode, [Delete outside] decides whether the cut edges are thrown away or "                   \
      "kept hidden past the edge.",                                                                              \
      "Im Modus [Erweitert] entscheidet [Außerhalb löschen], ob die abgeschnittenen Ränder "                  \
      "verworfen oder verborgen jenseits des Rands behalten werden.",                                            \
      "En mode [Avancé], [Supprimer l’extérieur] décide si les bords coupés sont jetés ou gardés "       \
      "cachés au-delà du bord.",                                                                                 \
      "En el modo [Avanzado], [Eliminar el exterior] decide si los bordes recortados se "                        \
      "descartan o se guardan ocultos más allá del borde.",                                                      \
      "[Haladó] módban a [Külső rész törlése] dönti el, hogy a levágott szélek elvesznek, vagy "       \
      "rejtve megmaradnak a szélen túl.",                                                                        \
      "V režime [Pokročilé] rozhoduje [Odstrániť mimo], či sa orezané okraje zahodia, alebo "             \
      "zostanú skryté za okrajom.",                                                                              \
      "În modul [Avansat], [Șterge exteriorul] decide dacă marginile tăiate sunt aruncate sau "              \
      "păstrate ascunse dincolo de margine.")                                                                    \
    X(brighten_title, "Brighten a dark photo", "Ein dunkles Foto aufhellen",                                     \
      "Éclaircir une photo sombre", "Aclarar una foto oscura", "Sötét fotó világosítása",                        \
      "Zosvetliť tmavú fotografiu", "Luminarea unei fotografii întunecate")                                      \
    X(brighten_summary, "Bring back detail hidden in the shadows.",                                              \
      "Details zurückholen, die in den Schatten verborgen sind.",                                                \
      "Faites réapparaître les détails cachés dans les ombres.",                                                 \
      "Recupere el detalle oculto en las sombras.",                                                              \
      "Hozza vissza az árnyékokban rejtőző részleteket.", "Vráťte detaily skryté v tieňoch.",                    \
      "Readuceți detaliile ascunse în umbre.")                                                                   \
    X(brighten_intro,                                                                                            \
      "A dark photo usually holds more detail than you can see. Lift the shadows first and leave "               \
      "the bright parts alone, so the view through the window keeps its colour.",                                \
      "Ein dunkles Foto enthält meist mehr Details, als man sieht. Hellen Sie zuerst die "                      \
      "Schatten auf und lassen Sie die hellen Stellen in Ruhe, damit der Blick durchs Fenster "                  \
      "seine Farbe behält.",                                                                                     \
      "Une photo sombre contient souvent plus de détails qu’on n’en voit. Relevez d’abord les "           \
      "ombres sans toucher aux parties claires, pour que la vue par la fenêtre garde sa couleur.",               \
      "Una foto oscura suele tener más detalle del que se ve. Levante primero las sombras y deje "              \
      "las zonas claras como están, para que la vista por la ventana conserve su color.",                        \
      "A sötét fotó általában több részletet rejt, mint amennyi látszik. Először az árnyékokat "     \
      "emelje meg, a világos részeket hagyja békén, így az ablakon át látható kép megtartja a "         \
      "színét.",                                                                                                 \
      "Tmavá fotografia zvyčajne obsahuje viac detailov, než vidno. Najprv zosvetlite tiene a "               \
      "svetlé časti nechajte tak, aby pohľad oknom zachoval svoju farbu.",                                       \
      "O fotografie întunecată are de obicei mai multe detalii decât se văd. Ridicați întâi "             \
      "umbrele și lăsați părțile luminoase în pace, ca priveliștea de la fereastră să-și "             \
      "păstreze culoarea.")                                                                                      \
    X(brighten_step1,                                                                                            \
      "Open the [Adjust] tab on the right and press [Auto improve]. Often that is enough.",                      \
      "Öffnen Sie rechts den Tab [Anpassen] und drücken Sie [Automatisch verbessern]. Oft genügt "            \
      "das schon.",                                                                                              \
      "Ouvrez l’onglet [Réglages] à droite et appuyez sur [Amélioration auto]. Souvent, cela "              \
      "suffit.",                                                                                                 \
      "Abra la pestaña [Ajustes] a la derecha y pulse [Mejora automática]. A menudo basta con "                \
      "eso.",                                                                                                    \
      "Nyissa meg jobbra a [Korrekció] lapot, és nyomja meg az [Automatikus javítás] gombot. "               \
      "Gyakran ennyi elég.",                                                                                     \
      "Vpravo otvorte kartu [Úpravy] a stlačte [Automatické vylepšenie]. Často to stačí.",                       \
      "Deschideți fila [Ajustare] din dreapta și apăsați [Îmbunătățire automată]. Adesea ajunge.")               \
    X(brighten_step2,                                                                                            \
      "For more control, click [Shadows and highlights] and raise the shadows until dark corners "               \
      "show their detail.",                                                                                      \
      "Für mehr Kontrolle klicken Sie auf [Tiefen und Lichter] und heben die Tiefen an, bis "                   \
      "dunkle Ecken ihre Details zeigen.",                                                                       \
      "Pour plus de contrôle, cliquez sur [Ombres et hautes lumières] et relevez les ombres "                  \
      "jusqu’à ce que les coins sombres montrent leurs détails.",                                                \
      "Para más control, haga clic en [Sombras e iluminaciones] y suba las sombras hasta que los "              \
      "rincones oscuros muestren su detalle.",                                                                   \
      "Több beállításhoz kattintson az [Árnyékok és csúcsfények] elemre, és emelje az "                \
      "árnyékokat, amíg a sötét sarkok részletei elő nem jönnek.",                                               \
      "Pre väčšiu kontrolu kliknite na [Tiene a svetlá] a zdvihnite tiene, kým tmavé kúty "               \
      "neukážu detaily.",                                                                                        \
      "Pentru mai mult control, faceți clic pe [Umbre și lumini] și ridicați umbrele până când "          \
      "colțurile întunecate își arată detaliile.")                                                               \
    X(brighten_step3,                                                                                            \
      "Open [Levels] with {key:secondary-l} and drag the right marker to the left until the "                    \
      "brightest part is nearly white.",                                                                         \
      "Öffnen Sie [Tonwerte] mit {key:secondary-l} und ziehen Sie den rechten Regler nach links, "              \
      "bis die hellste Stelle fast weiß ist.",                                                                   \
      "Ouvrez [Niveaux] avec {key:secondary-l} et faites glisser le curseur de droite vers la "                  \
      "gauche jusqu’à ce que la partie la plus claire soit presque blanche.",                                    \
      "Abra [Niveles] con {key:secondary-l} y arrastre el marcador derecho hacia la izquierda "                  \
      "hasta que la parte más clara sea casi blanca.",                                                           \
      "Nyissa meg a [Szintek] ablakot a {key:secondary-l} billentyűvel, és húzza a jobb jelölőt "           \
      "balra, amíg a legvilágosabb rész majdnem fehér nem lesz.",                                                \
      "Otvorte [Úrovne] pomocou {key:secondary-l} a ťahajte pravú značku doľava, kým "                     \
      "najsvetlejšia časť nebude takmer biela.",                                                                 \
      "Deschideți [Niveluri] cu {key:secondary-l} și trageți marcajul din dreapta spre stânga "              \
      "până când partea cea mai luminoasă e aproape albă.")                                                      \
    X(brighten_step4,                                                                                            \
      "Each change lands on its own adjustment layer. If one went too far, lower its opacity in "                \
      "[Layers].",                                                                                               \
      "Jede Änderung landet auf einer eigenen Einstellungsebene. Ging eine zu weit, verringern "                \
      "Sie ihre Deckkraft in [Ebenen].",                                                                         \
      "Chaque modification va sur son propre calque de réglage. Si l’une va trop loin, baissez "              \
      "son opacité dans [Calques].",                                                                             \
      "Cada cambio va a su propia capa de ajuste. Si uno se pasó, baje su opacidad en [Capas].",                 \
      "Minden módosítás saját korrekciós rétegre kerül. Ha valamelyik túl erős lett, csökkentse "      \
      "az átlátszatlanságát a [Rétegek] lapon.",                                                                 \
      "Každá zmena sa uloží na vlastnú vrstvu úprav. Ak niektorá zašla priďaleko, znížte jej "        \
      "krytie vo [Vrstvy].",                                                                                     \
      "Fiecare modificare ajunge pe propriul strat de ajustare. Dacă una a mers prea departe, "                 \
      "micșorați-i opacitatea în [Straturi].")                                                                   \
    X(brighten_tip,                                                                                              \
      "Click the eye of an adjustment layer to compare the photo with and without it.",                          \
      "Klicken Sie auf das Auge einer Einstellungsebene, um das Foto mit und ohne sie zu "                       \
      "vergleichen.",                                                                                            \
      "Cliquez sur l’œil d’un calque de réglage pour comparer la photo avec et sans lui.",                       \
      "Haga clic en el ojo de una capa de ajuste para comparar la foto con y sin ella.",                         \
      "Kattintson egy korrekciós réteg szemére, és összehasonlíthatja a fotót vele és nélküle.",                 \
      "Kliknite na oko vrstvy úprav a porovnajte fotografiu s ňou a bez nej.",                                   \
      "Faceți clic pe ochiul unui strat de ajustare ca să comparați fotografia cu și fără el.")                  \
    X(colour_title, "Make colours richer", "Farben kräftiger machen", "Raviver les couleurs",                    \
      "Dar más vida a los colores", "Élénkebb színek", "Sýtejšie farby", "Culori mai bogate")                    \
    X(colour_summary, "Warm up a photo and give dull colours more life.",                                        \
      "Ein Foto wärmer machen und matten Farben mehr Leben geben.",                                              \
      "Réchauffez une photo et donnez plus de vie aux couleurs ternes.",                                         \
      "Dé calidez a una foto y más vida a los colores apagados.",                                                \
      "Melegítse fel a fotót, és adjon több életet a fakó színeknek.",                                           \
      "Zohrejte fotografiu a dodajte matným farbám viac života.",                                                \
      "Încălziți o fotografie și dați mai multă viață culorilor șterse.")                                        \
    X(colour_intro,                                                                                              \
      "Colours in a photo often look flat or a little cold. A few gentle changes make food, "                    \
      "flowers and skies look the way you remember them.",                                                       \
      "Farben wirken auf Fotos oft flach oder etwas kühl. Ein paar behutsame Änderungen lassen "               \
      "Essen, Blumen und Himmel so aussehen, wie Sie sie in Erinnerung haben.",                                  \
      "Les couleurs d’une photo paraissent souvent plates ou un peu froides. Quelques retouches "              \
      "douces rendent plats, fleurs et ciels tels que vous vous en souvenez.",                                   \
      "Los colores de una foto suelen verse planos o algo fríos. Unos cambios suaves hacen que "                \
      "la comida, las flores y el cielo se vean como los recuerda.",                                             \
      "A fotók színei gyakran laposak vagy kissé hidegek. Néhány finom módosítással az étel, a "        \
      "virágok és az ég olyan lesz, amilyennek emlékszik rájuk.",                                                \
      "Farby na fotografii často pôsobia ploché alebo trochu studené. Pár jemných zmien dodá "            \
      "jedlu, kvetom a oblohe vzhľad, aký si pamätáte.",                                                         \
      "Culorile dintr-o fotografie par adesea plate sau puțin reci. Câteva modificări blânde fac "           \
      "mâncarea, florile și cerul să arate cum vi le amintiți.")                                                 \
    X(colour_step1,                                                                                              \
      "Open the [Adjust] tab and click [Vibrance]. Raise it: it strengthens dull colours more "                  \
      "than strong ones, so skin stays natural.",                                                                \
      "Öffnen Sie den Tab [Anpassen] und klicken Sie auf [Dynamik]. Erhöhen Sie sie: Sie "                     \
      "verstärkt matte Farben mehr als kräftige, sodass Haut natürlich bleibt.",                                 \
      "Ouvrez l’onglet [Réglages] et cliquez sur [Vibrance]. Augmentez-la : elle renforce les "               \
      "couleurs ternes plus que les vives, et la peau reste naturelle.",                                         \
      "Abra la pestaña [Ajustes] y haga clic en [Intensidad]. Súbala: refuerza los colores "                   \
      "apagados más que los fuertes, así la piel sigue natural.",                                                \
      "Nyissa meg a [Korrekció] lapot, és kattintson a [Rezgés] elemre. Növelje: a fakó színeket "         \
      "jobban erősíti, mint az erőseket, így a bőr természetes marad.",                                          \
      "Otvorte kartu [Úpravy] a kliknite na [Živosť]. Zvýšte ju: posilní matné farby viac než "          \
      "výrazné, takže pleť zostane prirodzená.",                                                                 \
      "Deschideți fila [Ajustare] și faceți clic pe [Vibranță]. Măriți-o: întărește culorile "         \
      "șterse mai mult decât pe cele puternice, deci pielea rămâne naturală.")                                   \
    X(colour_step2,                                                                                              \
      "Click [Hue and saturation] ({key:secondary-u}) to change all colours at once, or only one "               \
      "range such as the greens.",                                                                               \
      "Klicken Sie auf [Farbton und Sättigung] ({key:secondary-u}), um alle Farben auf einmal zu "              \
      "ändern oder nur einen Bereich wie die Grüntöne.",                                                         \
      "Cliquez sur [Teinte et saturation] ({key:secondary-u}) pour changer toutes les couleurs à "              \
      "la fois, ou une seule gamme comme les verts.",                                                            \
      "Haga clic en [Tono y saturación] ({key:secondary-u}) para cambiar todos los colores a la "               \
      "vez, o solo una gama como los verdes.",                                                                   \
      "Kattintson a [Színezet és telítettség] ({key:secondary-u}) elemre, és egyszerre "                    \
      "módosíthatja az összes színt, vagy csak egy tartományt, például a zöldeket.",                             \
      "Kliknite na [Odtieň a sýtosť] ({key:secondary-u}) a zmeňte všetky farby naraz alebo len "            \
      "jeden rozsah, napríklad zelené.",                                                                         \
      "Faceți clic pe [Nuanță și saturație] ({key:secondary-u}) ca să schimbați toate culorile "          \
      "deodată sau doar o gamă, cum ar fi verdele.")                                                             \
    X(colour_step3,                                                                                              \
      "Press {key:secondary-b} for [Colour balance] to warm the photo with red and yellow, or "                  \
      "cool it with blue.",                                                                                      \
      "Drücken Sie {key:secondary-b} für [Farbbalance], um das Foto mit Rot und Gelb zu wärmen "              \
      "oder mit Blau zu kühlen.",                                                                                \
      "Appuyez sur {key:secondary-b} pour [Balance des couleurs] et réchauffez la photo avec du "               \
      "rouge et du jaune, ou refroidissez-la avec du bleu.",                                                     \
      "Pulse {key:secondary-b} para [Equilibrio de color] y caliente la foto con rojo y "                        \
      "amarillo, o enfríela con azul.",                                                                          \
      "A {key:secondary-b} billentyűvel nyíló [Színegyensúly] pirossal és sárgával melegíti, "          \
      "kékkel hűti a fotót.",                                                                                    \
      "Stlačte {key:secondary-b} pre [Vyváženie farieb] a zohrejte fotografiu červenou a žltou "            \
      "alebo ju ochlaďte modrou.",                                                                               \
      "Apăsați {key:secondary-b} pentru [Echilibru de culoare] ca să încălziți fotografia cu "             \
      "roșu și galben sau s-o răciți cu albastru.")                                                              \
    X(colour_step4,                                                                                              \
      "For fine control open [Curves] with {key:secondary-m}: a gentle S shape adds contrast, "                  \
      "lifting the middle brightens.",                                                                           \
      "Für feine Kontrolle öffnen Sie [Gradationskurven] mit {key:secondary-m}: Eine sanfte "                  \
      "S-Form erhöht den Kontrast, das Anheben der Mitte hellt auf.",                                            \
      "Pour un réglage fin, ouvrez [Courbes] avec {key:secondary-m} : une légère forme en S "                 \
      "ajoute du contraste, relever le milieu éclaircit.",                                                       \
      "Para un control fino, abra [Curvas] con {key:secondary-m}: una S suave añade contraste y "               \
      "subir el centro aclara.",                                                                                 \
      "Finom beállításhoz nyissa meg a [Görbék] ablakot a {key:secondary-m} billentyűvel: egy "            \
      "enyhe S alak kontrasztot ad, a közép emelése világosít.",                                                 \
      "Na jemné ladenie otvorte [Krivky] pomocou {key:secondary-m}: jemný tvar S pridá kontrast, "            \
      "zdvihnutie stredu zosvetlí.",                                                                             \
      "Pentru control fin, deschideți [Curbe] cu {key:secondary-m}: o formă ușoară de S adaugă "            \
      "contrast, ridicarea mijlocului luminează.")                                                               \
    X(colour_tip,                                                                                                \
      "Less is more: if the colours start to look unreal, lower the adjustment layer's opacity "                 \
      "in [Layers].",                                                                                            \
      "Weniger ist mehr: Wirken die Farben unecht, verringern Sie die Deckkraft der "                            \
      "Einstellungsebene in [Ebenen].",                                                                          \
      "Moins, c’est mieux : si les couleurs paraissent irréelles, baissez l’opacité du calque de "         \
      "réglage dans [Calques].",                                                                                 \
      "Menos es más: si los colores empiezan a parecer irreales, baje la opacidad de la capa de "               \
      "ajuste en [Capas].",                                                                                      \
      "A kevesebb több: ha a színek kezdenek valószerűtlenné válni, csökkentse a korrekciós "            \
      "réteg átlátszatlanságát a [Rétegek] lapon.",                                                              \
      "Menej je viac: ak farby začnú pôsobiť neskutočne, znížte krytie vrstvy úprav vo [Vrstvy].",               \
      "Mai puțin înseamnă mai mult: dacă culorile încep să pară nereale, micșorați opacitatea "         \
      "stratului de ajustare în [Straturi].")                                                                    \
    X(spots_title, "Remove spots and blemishes", "Flecken und Makel entfernen",                                  \
      "Retirer taches et imperfections", "Quitar manchas e imperfecciones",                                      \
      "Foltok és bőrhibák eltávolítása", "Odstrániť škvrny a nedokonalosti",                                     \
      "Eliminarea petelor și imperfecțiunilor")                                                                  \
    X(spots_summary, "Paint over a spot and it blends away.",                                                    \
      "Über einen Fleck malen, und er verschwindet.",                                                            \
      "Peignez sur une tache et elle se fond dans le reste.",                                                    \
      "Pinte sobre una mancha y desaparece.",                                                                    \
      "Fessen át egy foltot, és beleolvad a környezetébe.",                                                      \
      "Premaľujte škvrnu a splynie s okolím.", "Pictați peste o pată și se topește în jur.")                     \
    X(spots_intro,                                                                                               \
      "[Remove spots] fills what you paint over with the texture around it. It works best on "                   \
      "small things: a blemish, a stray hair, dust on the lens.",                                                \
      "[Flecken entfernen] füllt, was Sie übermalen, mit der Struktur der Umgebung. Am besten "                \
      "wirkt es bei Kleinem: einem Pickel, einem einzelnen Haar, Staub auf dem Objektiv.",                       \
      "[Retirer les taches] remplit ce que vous peignez avec la texture voisine. Idéal pour les "               \
      "petits défauts : un bouton, un cheveu égaré, de la poussière sur l’objectif.",                            \
      "[Quitar manchas] rellena lo que pinta con la textura de alrededor. Funciona mejor con "                   \
      "cosas pequeñas: una imperfección, un pelo suelto, polvo en el objetivo.",                                 \
      "A [Foltok eltávolítása] a környező textúrával tölti ki, amit átfest. Kis dolgokon működik "    \
      "a legjobban: egy bőrhibán, egy kósza hajszálon, porszemen az objektíven.",                                \
      "[Odstrániť škvrny] vyplní to, čo premaľujete, textúrou okolia. Najlepšie funguje na "             \
      "malých veciach: vyrážke, odstávajúcom vlase, prachu na objektíve.",                                       \
      "[Elimină petele] umple ce pictați cu textura din jur. Merge cel mai bine la lucruri mici: "             \
      "o imperfecțiune, un fir de păr rătăcit, praf pe obiectiv.")                                               \
    X(spots_step1, "Pick [Remove spots] on the left or press {key:j}.",                                          \
      "Wählen Sie links [Flecken entfernen] oder drücken Sie {key:j}.",                                          \
      "Choisissez [Retirer les taches] à gauche ou appuyez sur {key:j}.",                                        \
      "Elija [Quitar manchas] a la izquierda o pulse {key:j}.",                                                  \
      "Válassza balra a [Foltok eltávolítása] eszközt, vagy nyomja meg a {key:j} billentyűt.",                   \
      "Vľavo vyberte [Odstrániť škvrny] alebo stlačte {key:j}.",                                                 \
      "Alegeți [Elimină petele] în stânga sau apăsați {key:j}.")                                                 \
    X(spots_step2, "Make the brush a little larger than the spot with {key:[} and {key:]}.",                     \
      "Machen Sie den Pinsel mit {key:[} und {key:]} etwas größer als den Fleck.",                               \
      "Rendez le pinceau un peu plus grand que la tache avec {key:[} et {key:]}.",                               \
      "Haga el pincel algo más grande que la mancha con {key:[} y {key:]}.",                                     \
      "A {key:[} és a {key:]} billentyűvel tegye az ecsetet kicsit nagyobbra a foltnál.",                        \
      "Pomocou {key:[} a {key:]} nastavte štetec o niečo väčší než škvrna.",                                     \
      "Faceți pensula puțin mai mare decât pata cu {key:[} și {key:]}.")                                         \
    X(spots_step3,                                                                                               \
      "Click the spot, or paint along a line such as a stray hair. Short strokes work better "                   \
      "than long ones.",                                                                                         \
      "Klicken Sie auf den Fleck oder malen Sie an einer Linie wie einem Haar entlang. Kurze "                   \
      "Striche wirken besser als lange.",                                                                        \
      "Cliquez sur la tache, ou peignez le long d’une ligne comme un cheveu. Les traits courts "               \
      "marchent mieux que les longs.",                                                                           \
      "Haga clic en la mancha o pinte a lo largo de una línea, como un pelo suelto. Los trazos "                \
      "cortos funcionan mejor que los largos.",                                                                  \
      "Kattintson a foltra, vagy fessen végig egy vonalon, például egy hajszálon. A rövid "                 \
      "vonások jobbak a hosszúaknál.",                                                                           \
      "Kliknite na škvrnu alebo maľujte pozdĺž čiary, napríklad vlasu. Krátke ťahy fungujú "            \
      "lepšie než dlhé.",                                                                                        \
      "Faceți clic pe pată sau pictați de-a lungul unei linii, ca un fir de păr. Tușele scurte "            \
      "merg mai bine decât cele lungi.")                                                                         \
    X(spots_step4,                                                                                               \
      "Check the result at actual size with {key:secondary-1}, and undo a stroke with "                          \
      "{key:secondary-z} if it took the wrong texture.",                                                         \
      "Prüfen Sie das Ergebnis in Originalgröße mit {key:secondary-1} und machen Sie einen "                  \
      "Strich mit {key:secondary-z} rückgängig, wenn er die falsche Struktur genommen hat.",                     \
      "Vérifiez le résultat en taille réelle avec {key:secondary-1}, et annulez un trait avec "               \
      "{key:secondary-z} s’il a pris la mauvaise texture.",                                                      \
      "Compruebe el resultado a tamaño real con {key:secondary-1} y deshaga un trazo con "                      \
      "{key:secondary-z} si tomó la textura equivocada.",                                                        \
      "Ellenőrizze az eredményt valódi méretben a {key:secondary-1} billentyűvel, és vonjon "              \
      "vissza egy vonást a {key:secondary-z} billentyűvel, ha rossz textúrát vett fel.",                         \
      "Skontrolujte výsledok v skutočnej veľkosti pomocou {key:secondary-1} a ťah vráťte pomocou "         \
      "{key:secondary-z}, ak vzal nesprávnu textúru.",                                                           \
      "Verificați rezultatul la dimensiunea reală cu {key:secondary-1} și anulați o tușă cu "              \
      "{key:secondary-z} dacă a luat textura greșită.")                                                          \
    X(spots_step5,                                                                                               \
      "For something larger, select it and choose [Fill from Surroundings] in the Edit menu.",                   \
      "Bei etwas Größerem wählen Sie es aus und nehmen [Aus Umgebung füllen] im Menü Bearbeiten.",               \
      "Pour quelque chose de plus grand, sélectionnez-le et choisissez [Remplir d’après les "                \
      "alentours] dans le menu Édition.",                                                                        \
      "Para algo más grande, selecciónelo y elija [Rellenar con el entorno] en el menú Edición.",                \
      "Nagyobb dologhoz jelölje ki, és válassza a Szerkesztés menü [Kitöltés a környezetből] "          \
      "pontját.",                                                                                                \
      "Pri niečom väčšom to vyberte a v ponuke Úpravy zvoľte [Vyplniť z okolia].",                               \
      "Pentru ceva mai mare, selectați-l și alegeți [Umplere din împrejurimi] în meniul Editare.")               \
    X(spots_tip,                                                                                                 \
      "[Clone] ({key:s}) copies an exact area instead: hold Alt and click a clean area, then "                   \
      "paint. Also called: Clone Stamp.",                                                                        \
      "[Klonen] ({key:s}) kopiert stattdessen einen genauen Bereich: Halten Sie Alt, klicken Sie "               \
      "auf eine saubere Stelle und malen Sie dann. Auch genannt: Kopierstempel.",                                \
      "[Cloner] ({key:s}) copie plutôt une zone exacte : maintenez Alt et cliquez sur une zone "                \
      "propre, puis peignez. Aussi appelé : tampon de duplication.",                                             \
      "[Clonar] ({key:s}) copia en cambio una zona exacta: mantenga Alt y haga clic en una zona "                \
      "limpia, luego pinte. También llamado: tampón de clonar.",                                                 \
      "A [Klónozás] ({key:s}) ehelyett pontosan lemásol egy területet: tartsa lenyomva az Alt "              \
      "billentyűt, kattintson egy tiszta részre, majd fessen. Más néven: klónozó bélyegző.",                     \
      "[Klonovať] ({key:s}) namiesto toho kopíruje presnú oblasť: podržte Alt, kliknite na čisté "        \
      "miesto a potom maľujte. Tiež nazývané: klonovacia pečiatka.",                                             \
      "[Clonare] ({key:s}) copiază în schimb o zonă exactă: țineți Alt și faceți clic pe o zonă "       \
      "curată, apoi pictați. Numit și: ștampilă de clonare.")                                                    \
    X(repair_title, "Repair an old photo", "Ein altes Foto restaurieren",                                        \
      "Réparer une vieille photo", "Reparar una foto antigua", "Régi fotó javítása",                             \
      "Opraviť starú fotografiu", "Repararea unei fotografii vechi")                                             \
    X(repair_summary, "Remove dust and scratches, bring back faded tones.",                                      \
      "Staub und Kratzer entfernen, verblasste Töne zurückholen.",                                               \
      "Retirez poussières et rayures, ravivez les tons passés.",                                                 \
      "Quite polvo y arañazos y recupere los tonos desvaídos.",                                                  \
      "Távolítsa el a port és a karcokat, hozza vissza a fakult tónusokat.",                                     \
      "Odstráňte prach a škrabance, vráťte vyblednuté tóny.",                                                    \
      "Eliminați praful și zgârieturile, readuceți tonurile decolorate.")                                        \
    X(repair_intro,                                                                                              \
      "Scanned prints and plates collect dust, cracks and fading. Work from the big problems to "                \
      "the small ones, and keep the original on its own layer.",                                                 \
      "Gescannte Abzüge und Platten sammeln Staub, Risse und Verblassen. Arbeiten Sie von den "                 \
      "großen Problemen zu den kleinen und behalten Sie das Original auf einer eigenen Ebene.",                  \
      "Les tirages et plaques numérisés accumulent poussière, fissures et décoloration. Allez "              \
      "des gros problèmes aux petits, et gardez l’original sur son propre calque.",                              \
      "Las copias y placas escaneadas acumulan polvo, grietas y decoloración. Vaya de los "                     \
      "problemas grandes a los pequeños y conserve el original en su propia capa.",                              \
      "A beszkennelt képeken és lemezeken por, repedés és fakulás gyűlik össze. Haladjon a nagy "         \
      "hibáktól a kicsik felé, és tartsa az eredetit külön rétegen.",                                            \
      "Naskenované fotografie a platne zbierajú prach, praskliny a vyblednutie. Postupujte od "                \
      "veľkých problémov k malým a originál nechajte na vlastnej vrstve.",                                       \
      "Fotografiile și plăcile scanate adună praf, crăpături și decolorare. Lucrați de la "               \
      "problemele mari la cele mici și păstrați originalul pe un strat separat.")                                \
    X(repair_step1,                                                                                              \
      "Press {key:secondary-j} to duplicate the photo layer, so the original stays underneath.",                 \
      "Drücken Sie {key:secondary-j}, um die Fotoebene zu duplizieren, damit das Original "                     \
      "darunter bleibt.",                                                                                        \
      "Appuyez sur {key:secondary-j} pour dupliquer le calque de la photo : l’original reste en "              \
      "dessous.",                                                                                                \
      "Pulse {key:secondary-j} para duplicar la capa de la foto, así el original queda debajo.",                 \
      "A {key:secondary-j} billentyűvel kettőzze meg a fotó rétegét, így az eredeti alul marad.",                \
      "Stlačením {key:secondary-j} duplikujte vrstvu fotografie, aby originál zostal pod ňou.",                  \
      "Apăsați {key:secondary-j} ca să duplicați stratul fotografiei, astfel originalul rămâne "           \
      "dedesubt.")                                                                                               \
    X(repair_step2,                                                                                              \
      "Press {key:secondary-shift-l} for [Auto tone] to bring back the contrast of a faded "                     \
      "print.",                                                                                                  \
      "Drücken Sie {key:secondary-shift-l} für [Auto-Tonwert], um den Kontrast eines verblassten "             \
      "Abzugs zurückzuholen.",                                                                                   \
      "Appuyez sur {key:secondary-shift-l} pour [Tons auto] et rendez son contraste à un tirage "               \
      "passé.",                                                                                                  \
      "Pulse {key:secondary-shift-l} para [Tono automático] y devuelva el contraste a una copia "               \
      "desvaída.",                                                                                               \
      "A {key:secondary-shift-l} billentyűvel indított [Automatikus tónus] visszaadja a fakult "              \
      "kép kontrasztját.",                                                                                       \
      "Stlačte {key:secondary-shift-l} pre [Automatický tón] a vráťte kontrast vyblednutej "                \
      "fotografii.",                                                                                             \
      "Apăsați {key:secondary-shift-l} pentru [Ton automat] ca să readuceți contrastul unei "                \
      "fotografii decolorate.")                                                                                  \
    X(repair_step3,                                                                                              \
      "Pick [Remove spots] ({key:j}) and click each speck of dust. Paint along thin scratches.",                 \
      "Wählen Sie [Flecken entfernen] ({key:j}) und klicken Sie auf jedes Staubkorn. Malen Sie "                \
      "an dünnen Kratzern entlang.",                                                                             \
      "Choisissez [Retirer les taches] ({key:j}) et cliquez sur chaque grain de poussière. "                    \
      "Peignez le long des fines rayures.",                                                                      \
      "Elija [Quitar manchas] ({key:j}) y haga clic en cada mota de polvo. Pinte a lo largo de "                 \
      "los arañazos finos.",                                                                                     \
      "Válassza a [Foltok eltávolítása] ({key:j}) eszközt, és kattintson minden porszemre. A "             \
      "vékony karcokon fessen végig.",                                                                           \
      "Vyberte [Odstrániť škvrny] ({key:j}) a kliknite na každé zrnko prachu. Tenké škrabance "           \
      "premaľujte pozdĺž.",                                                                                      \
      "Alegeți [Elimină petele] ({key:j}) și faceți clic pe fiecare fir de praf. Pictați de-a "             \
      "lungul zgârieturilor subțiri.")                                                                           \
    X(repair_step4,                                                                                              \
      "For cracks and missing corners use [Clone] ({key:s}): hold Alt and click a clean area, "                  \
      "then paint over the damage.",                                                                             \
      "Für Risse und fehlende Ecken nehmen Sie [Klonen] ({key:s}): Halten Sie Alt, klicken Sie "                \
      "auf eine saubere Stelle und übermalen Sie dann den Schaden.",                                             \
      "Pour les fissures et les coins manquants, utilisez [Cloner] ({key:s}) : maintenez Alt et "                \
      "cliquez sur une zone propre, puis peignez sur le dégât.",                                                 \
      "Para grietas y esquinas que faltan use [Clonar] ({key:s}): mantenga Alt y haga clic en "                  \
      "una zona limpia, luego pinte sobre el daño.",                                                             \
      "Repedésekhez és hiányzó sarkokhoz használja a [Klónozás] ({key:s}) eszközt: tartsa "              \
      "lenyomva az Alt billentyűt, kattintson egy tiszta részre, majd fesse át a sérülést.",                     \
      "Na praskliny a chýbajúce rohy použite [Klonovať] ({key:s}): podržte Alt, kliknite na "               \
      "čisté miesto a potom premaľujte poškodenie.",                                                             \
      "Pentru crăpături și colțuri lipsă folosiți [Clonare] ({key:s}): țineți Alt și faceți clic "     \
      "pe o zonă curată, apoi pictați peste deteriorare.")                                                       \
    X(repair_step5,                                                                                              \
      "If the photo looks grainy, open the [Filter] menu, then [Grain], and choose [Reduce "                     \
      "grain].",                                                                                                 \
      "Wirkt das Foto körnig, öffnen Sie das Menü [Filter], dann [Körnung], und wählen Sie "                \
      "[Körnung reduzieren].",                                                                                   \
      "Si la photo paraît granuleuse, ouvrez le menu [Filtre], puis [Grain], et choisissez "                    \
      "[Réduire le grain].",                                                                                     \
      "Si la foto parece granulada, abra el menú [Filtro], luego [Grano], y elija [Reducir "                    \
      "grano].",                                                                                                 \
      "Ha a fotó szemcsés, nyissa meg a [Szűrő] menüt, majd a [Szemcse] pontot, és válassza a "           \
      "[Szemcse csökkentése] parancsot.",                                                                        \
      "Ak je fotografia zrnitá, otvorte ponuku [Filter], potom [Zrno] a vyberte [Znížiť zrno].",                 \
      "Dacă fotografia pare granulată, deschideți meniul [Filtru], apoi [Granulație], și alegeți "         \
      "[Reducere granulație].")                                                                                  \
    X(repair_tip, "Hide the top layer now and then to compare your work with the original.",                     \
      "Blenden Sie ab und zu die oberste Ebene aus, um Ihre Arbeit mit dem Original zu "                         \
      "vergleichen.",                                                                                            \
      "Masquez de temps en temps le calque du haut pour comparer votre travail avec l’original.",                \
      "Oculte de vez en cuando la capa superior para comparar su trabajo con el original.",                      \
      "Időnként rejtse el a felső réteget, és hasonlítsa össze a munkáját az eredetivel.",                       \
      "Občas skryte hornú vrstvu a porovnajte svoju prácu s originálom.",                                        \
      "Ascundeți din când în când stratul de sus ca să vă comparați lucrul cu originalul.")                      \
    X(select_title, "Select part of a picture", "Einen Teil des Bildes auswählen",                               \
      "Sélectionner une partie de l’image", "Seleccionar parte de una imagen",                                   \
      "A kép egy részének kijelölése", "Vybrať časť obrázka", "Selectarea unei părți din imagine")               \
    X(select_summary, "Change one area and leave the rest alone.",                                               \
      "Einen Bereich ändern und den Rest in Ruhe lassen.",                                                       \
      "Modifiez une zone sans toucher au reste.", "Cambie una zona y deje el resto como está.",                  \
      "Módosítson egy területet, a többit hagyja érintetlenül.",                                                 \
      "Zmeňte jednu oblasť a zvyšok nechajte tak.", "Schimbați o zonă și lăsați restul neatins.")                \
    X(select_intro,                                                                                              \
      "A selection limits every change to one area, shown by a moving dashed line. Paint, adjust "               \
      "or delete, and only the selected part changes.",                                                          \
      "Eine Auswahl beschränkt jede Änderung auf einen Bereich, gezeigt durch eine wandernde "                 \
      "gestrichelte Linie. Malen, anpassen oder löschen: Nur der ausgewählte Teil ändert sich.",                 \
      "Une sélection limite chaque modification à une zone, montrée par une ligne pointillée "               \
      "animée. Peignez, réglez ou supprimez : seule la partie sélectionnée change.",                             \
      "Una selección limita cada cambio a una zona, marcada por una línea discontinua en "                     \
      "movimiento. Pinte, ajuste o elimine, y solo cambia la parte seleccionada.",                               \
      "A kijelölés minden módosítást egy területre korlátoz, amelyet mozgó szaggatott vonal "            \
      "mutat. Fessen, korrigáljon vagy töröljön: csak a kijelölt rész változik.",                                \
      "Výber obmedzí každú zmenu na jednu oblasť, ktorú ukazuje pohyblivá prerušovaná čiara. "         \
      "Maľujte, upravujte alebo mažte a zmení sa len vybraná časť.",                                             \
      "O selecție limitează orice modificare la o zonă, arătată de o linie punctată în mișcare. "        \
      "Pictați, ajustați sau ștergeți, și se schimbă doar partea selectată.")                                    \
    X(select_step1,                                                                                              \
      "Pick [Box select] ({key:m}) and drag a rectangle, or [Select by painting] ({key:w}) and "                 \
      "paint over the thing you want.",                                                                          \
      "Wählen Sie [Rechteckauswahl] ({key:m}) und ziehen Sie ein Rechteck auf, oder [Malend "                   \
      "auswählen] ({key:w}) und übermalen Sie, was Sie möchten.",                                                \
      "Choisissez [Sélection rectangulaire] ({key:m}) et tracez un rectangle, ou [Sélection au "               \
      "pinceau] ({key:w}) et peignez sur ce que vous voulez.",                                                   \
      "Elija [Selección rectangular] ({key:m}) y arrastre un rectángulo, o [Seleccionar "                      \
      "pintando] ({key:w}) y pinte sobre lo que quiere.",                                                        \
      "Válassza a [Téglalap kijelölés] ({key:m}) eszközt, és húzzon egy téglalapot, vagy a "             \
      "[Kijelölés festéssel] ({key:w}) eszközt, és fesse át, amit szeretne.",                                    \
      "Vyberte [Obdĺžnikový výber] ({key:m}) a ťahajte obdĺžnik, alebo [Výber maľovaním] "             \
      "({key:w}) a premaľujte to, čo chcete.",                                                                   \
      "Alegeți [Selecție dreptunghiulară] ({key:m}) și trageți un dreptunghi, sau [Selectare "              \
      "prin pictare] ({key:w}) și pictați peste ce doriți.")                                                     \
    X(select_step2, "Hold Shift to add to the selection and Alt to take away from it.",                          \
      "Halten Sie Umschalt, um die Auswahl zu erweitern, und Alt, um etwas abzuziehen.",                         \
      "Maintenez Maj pour ajouter à la sélection et Alt pour en retirer.",                                       \
      "Mantenga Mayús para añadir a la selección y Alt para quitar de ella.",                                    \
      "A Shift nyomva tartásával bővítheti a kijelölést, az Alt billentyűvel szűkítheti.",                       \
      "Podržte Shift na pridanie k výberu a Alt na odobratie z neho.",                                           \
      "Țineți Shift ca să adăugați la selecție și Alt ca să scădeți din ea.")                                    \
    X(select_step3,                                                                                              \
      "Choose [Select Subject] in the [Select] menu to have the main subject found for you.",                    \
      "Wählen Sie [Motiv auswählen] im Menü [Auswahl], damit das Hauptmotiv für Sie gefunden "               \
      "wird.",                                                                                                   \
      "Choisissez [Sélectionner le sujet] dans le menu [Sélection] pour que le sujet principal "               \
      "soit trouvé pour vous.",                                                                                  \
      "Elija [Seleccionar sujeto] en el menú [Selección] para que se encuentre el sujeto "                     \
      "principal por usted.",                                                                                    \
      "Válassza a [Kijelölés] menü [Téma kijelölése] pontját, és a program megkeresi a fő témát.",               \
      "V ponuke [Výber] zvoľte [Vybrať objekt] a hlavný objekt sa nájde za vás.",                                \
      "Alegeți [Selectare subiect] în meniul [Selectare] ca subiectul principal să fie găsit "               \
      "pentru dvs.")                                                                                             \
    X(select_step4,                                                                                              \
      "[Refine Edge] ({key:secondary-alt-r}) smooths and softens the border, which helps with "                  \
      "hair and fur.",                                                                                           \
      "[Kante verbessern] ({key:secondary-alt-r}) glättet und mildert den Rand, was bei Haaren "                \
      "und Fell hilft.",                                                                                         \
      "[Améliorer le contour] ({key:secondary-alt-r}) lisse et adoucit la bordure, ce qui aide "                \
      "pour les cheveux et la fourrure.",                                                                        \
      "[Perfeccionar borde] ({key:secondary-alt-r}) suaviza y difumina el borde, lo que ayuda "                  \
      "con el pelo y el pelaje.",                                                                                \
      "Az [Él finomítása] ({key:secondary-alt-r}) kisimítja és lágyítja a szegélyt, ami hajnál "        \
      "és szőrnél segít.",                                                                                       \
      "[Doladiť okraj] ({key:secondary-alt-r}) vyhladí a zjemní okraj, čo pomáha pri vlasoch a "            \
      "srsti.",                                                                                                  \
      "[Rafinare margine] ({key:secondary-alt-r}) netezește și înmoaie marginea, ceea ce ajută "             \
      "la păr și blană.")                                                                                        \
    X(select_step5,                                                                                              \
      "Press {key:secondary-shift-i} to swap what is selected, and {key:secondary-d} to select "                 \
      "nothing.",                                                                                                \
      "Drücken Sie {key:secondary-shift-i}, um die Auswahl umzukehren, und {key:secondary-d}, um "              \
      "nichts auszuwählen.",                                                                                     \
      "Appuyez sur {key:secondary-shift-i} pour inverser la sélection, et sur {key:secondary-d} "               \
      "pour ne rien sélectionner.",                                                                              \
      "Pulse {key:secondary-shift-i} para invertir lo seleccionado y {key:secondary-d} para no "                 \
      "seleccionar nada.",                                                                                       \
      "A {key:secondary-shift-i} megfordítja a kijelölést, a {key:secondary-d} megszünteti.",                    \
      "Stlačením {key:secondary-shift-i} výber obrátite a {key:secondary-d} zruší výber.",                       \
      "Apăsați {key:secondary-shift-i} ca să inversați selecția și {key:secondary-d} ca să nu "           \
      "selectați nimic.")                                                                                        \
    X(select_tip,                                                                                                \
      "Made a careful selection? [Save Selection] in the [Select] menu keeps it with the picture "               \
      "for later.",                                                                                              \
      "Eine sorgfältige Auswahl erstellt? [Auswahl speichern] im Menü [Auswahl] bewahrt sie mit "              \
      "dem Bild für später auf.",                                                                                \
      "Vous avez fait une sélection soignée ? [Enregistrer la sélection] dans le menu "                       \
      "[Sélection] la garde avec l’image pour plus tard.",                                                       \
      "¿Ha hecho una selección cuidadosa? [Guardar selección] en el menú [Selección] la conserva "          \
      "con la imagen para más tarde.",                                                                           \
      "Gondos kijelölést készített? A [Kijelölés] menü [Kijelölés mentése] pontja későbbre "         \
      "megőrzi a képpel együtt.",                                                                                \
      "Urobili ste starostlivý výber? [Uložiť výber] v ponuke [Výber] ho uchová s obrázkom na "          \
      "neskôr.",                                                                                                 \
      "Ați făcut o selecție atentă? [Salvare selecție] din meniul [Selectare] o păstrează cu "            \
      "imaginea pentru mai târziu.")                                                                             \
    X(background_title, "Remove a background", "Einen Hintergrund entfernen",                                    \
      "Supprimer un arrière-plan", "Quitar un fondo", "Háttér eltávolítása", "Odstrániť pozadie",                \
      "Eliminarea fundalului")                                                                                   \
    X(background_summary, "Cut out a person or product in one click.",                                           \
      "Eine Person oder ein Produkt mit einem Klick freistellen.",                                               \
      "Détourez une personne ou un produit en un clic.",                                                         \
      "Recorte a una persona o un producto con un clic.",                                                        \
      "Vágjon ki egy személyt vagy terméket egyetlen kattintással.",                                             \
      "Vystrihnite osobu alebo produkt jedným kliknutím.",                                                       \
      "Decupați o persoană sau un produs dintr-un clic.")                                                        \
    X(background_intro,                                                                                          \
      "[Remove Background] finds the subject and hides everything else with a mask. Nothing is "                 \
      "deleted, so you can paint the background back wherever it is needed.",                                    \
      "[Hintergrund entfernen] findet das Motiv und verbirgt alles andere mit einer Maske. "                     \
      "Nichts wird gelöscht, Sie können den Hintergrund also überall zurückmalen, wo er "                    \
      "gebraucht wird.",                                                                                         \
      "[Supprimer l’arrière-plan] trouve le sujet et masque tout le reste. Rien n’est effacé : "           \
      "vous pouvez repeindre l’arrière-plan là où il le faut.",                                                  \
      "[Quitar fondo] encuentra el sujeto y oculta todo lo demás con una máscara. No se borra "                \
      "nada, así que puede volver a pintar el fondo donde haga falta.",                                          \
      "A [Háttér eltávolítása] megkeresi a témát, és minden mást maszkkal elrejt. Semmi sem "           \
      "törlődik, így a hátteret bárhol visszafestheti, ahol kell.",                                              \
      "[Odstrániť pozadie] nájde objekt a všetko ostatné skryje maskou. Nič sa nezmaže, takže "          \
      "pozadie môžete domaľovať všade, kde treba.",                                                              \
      "[Elimină fundalul] găsește subiectul și ascunde restul cu o mască. Nu se șterge nimic, "            \
      "deci puteți picta fundalul înapoi oriunde e nevoie.")                                                     \
    X(background_step1, "Open the photo and choose [Remove Background] in the [Select] menu.",                   \
      "Öffnen Sie das Foto und wählen Sie [Hintergrund entfernen] im Menü [Auswahl].",                           \
      "Ouvrez la photo et choisissez [Supprimer l’arrière-plan] dans le menu [Sélection].",                      \
      "Abra la foto y elija [Quitar fondo] en el menú [Selección].",                                             \
      "Nyissa meg a fotót, és válassza a [Kijelölés] menü [Háttér eltávolítása] pontját.",                       \
      "Otvorte fotografiu a v ponuke [Výber] zvoľte [Odstrániť pozadie].",                                       \
      "Deschideți fotografia și alegeți [Elimină fundalul] în meniul [Selectare].")                              \
    X(background_step2,                                                                                          \
      "Check the edge at actual size with {key:secondary-1}. The checkerboard shows what is now "                \
      "see-through.",                                                                                            \
      "Prüfen Sie die Kante in Originalgröße mit {key:secondary-1}. Das Schachbrett zeigt, was "              \
      "jetzt durchsichtig ist.",                                                                                 \
      "Vérifiez le contour en taille réelle avec {key:secondary-1}. Le damier montre ce qui est "              \
      "maintenant transparent.",                                                                                 \
      "Compruebe el borde a tamaño real con {key:secondary-1}. El damero muestra lo que ahora es "              \
      "transparente.",                                                                                           \
      "Ellenőrizze a szélt valódi méretben a {key:secondary-1} billentyűvel. A sakktábla "                 \
      "mutatja, mi lett átlátszó.",                                                                              \
      "Skontrolujte okraj v skutočnej veľkosti pomocou {key:secondary-1}. Šachovnica ukazuje, čo "           \
      "je teraz priehľadné.",                                                                                    \
      "Verificați marginea la dimensiunea reală cu {key:secondary-1}. Tabla de șah arată ce este "           \
      "acum transparent.")                                                                                       \
    X(background_step3,                                                                                          \
      "If part of the subject is missing, turn on [Paint the mask] in [Layers], pick the [Brush] "               \
      "({key:b}) and paint with white. Black hides again.",                                                      \
      "Fehlt ein Teil des Motivs, schalten Sie in [Ebenen] [Maske malen] ein, wählen den "                      \
      "[Pinsel] ({key:b}) und malen mit Weiß. Schwarz verbirgt wieder.",                                         \
      "S’il manque une partie du sujet, activez [Peindre le masque] dans [Calques], prenez le "                \
      "[Pinceau] ({key:b}) et peignez en blanc. Le noir masque à nouveau.",                                      \
      "Si falta parte del sujeto, active [Pintar la máscara] en [Capas], elija el [Pincel] "                    \
      "({key:b}) y pinte con blanco. El negro vuelve a ocultar.",                                                \
      "Ha a téma egy része hiányzik, kapcsolja be a [Rétegek] lapon a [Maszk festése] "                     \
      "beállítást, válassza az [Ecset] ({key:b}) eszközt, és fessen fehérrel. A fekete újra "            \
      "elrejt.",                                                                                                 \
      "Ak časť objektu chýba, vo [Vrstvy] zapnite [Maľovať masku], vyberte [Štetec] ({key:b}) a "          \
      "maľujte bielou. Čierna opäť skryje.",                                                                     \
      "Dacă lipsește o parte din subiect, activați [Pictează masca] în [Straturi], alegeți "               \
      "[Pensulă] ({key:b}) și pictați cu alb. Negrul ascunde din nou.")                                          \
    X(background_step4,                                                                                          \
      "Export as PNG with {key:secondary-shift-e} to keep the background see-through.",                          \
      "Exportieren Sie mit {key:secondary-shift-e} als PNG, damit der Hintergrund durchsichtig "                 \
      "bleibt.",                                                                                                 \
      "Exportez en PNG avec {key:secondary-shift-e} pour garder l’arrière-plan transparent.",                    \
      "Exporte como PNG con {key:secondary-shift-e} para mantener el fondo transparente.",                       \
      "Exportáljon PNG-ként a {key:secondary-shift-e} billentyűvel, hogy a háttér átlátszó "             \
      "maradjon.",                                                                                               \
      "Exportujte do PNG pomocou {key:secondary-shift-e}, aby pozadie zostalo priehľadné.",                      \
      "Exportați ca PNG cu {key:secondary-shift-e} ca fundalul să rămână transparent.")                          \
    X(background_tip,                                                                                            \
      "It works best when the subject stands out clearly from a plain background, as the fruit "                 \
      "sample does.",                                                                                            \
      "Am besten klappt es, wenn sich das Motiv klar von einem schlichten Hintergrund abhebt, "                  \
      "wie beim Obst-Beispiel.",                                                                                 \
      "Cela marche le mieux quand le sujet se détache nettement d’un fond uni, comme dans "                   \
      "l’exemple des fruits.",                                                                                   \
      "Funciona mejor cuando el sujeto destaca claramente sobre un fondo liso, como en el "                      \
      "ejemplo de la fruta.",                                                                                    \
      "Akkor működik a legjobban, ha a téma jól elválik az egyszerű háttértől, mint a gyümölcsös "   \
      "mintán.",                                                                                                 \
      "Najlepšie to funguje, keď sa objekt zreteľne odlišuje od jednoduchého pozadia, ako v "               \
      "ukážke s ovocím.",                                                                                        \
      "Merge cel mai bine când subiectul iese clar în evidență pe un fundal simplu, ca în "                 \
      "exemplul cu fructe.")                                                                                     \
    X(mask_title, "Hide parts with a mask", "Teile mit einer Maske verbergen",                                   \
      "Masquer des parties avec un masque", "Ocultar partes con una máscara",                                    \
      "Részek elrejtése maszkkal", "Skryť časti maskou", "Ascunderea unor părți cu o mască")                     \
    X(mask_summary, "Blend layers without erasing anything.",                                                    \
      "Ebenen verschmelzen, ohne etwas zu löschen.", "Fondez des calques sans rien effacer.",                    \
      "Combine capas sin borrar nada.", "Olvasszon össze rétegeket törlés nélkül.",                              \
      "Prelínajte vrstvy bez mazania.", "Îmbinați straturi fără să ștergeți nimic.")                             \
    X(mask_intro,                                                                                                \
      "A mask hides parts of a layer without deleting them. On a mask, black hides and white "                   \
      "shows, and you can paint either at any time.",                                                            \
      "Eine Maske verbirgt Teile einer Ebene, ohne sie zu löschen. Auf einer Maske verbirgt "                   \
      "Schwarz und Weiß zeigt, und Sie können jederzeit beides malen.",                                          \
      "Un masque cache des parties d’un calque sans les effacer. Sur un masque, le noir cache et "             \
      "le blanc montre, et vous pouvez peindre l’un ou l’autre à tout moment.",                                  \
      "Una máscara oculta partes de una capa sin borrarlas. En una máscara, el negro oculta y el "             \
      "blanco muestra, y puede pintar cualquiera de los dos en cualquier momento.",                              \
      "A maszk törlés nélkül rejti el a réteg egyes részeit. A maszkon a fekete elrejt, a fehér "         \
      "megmutat, és bármikor festhet bármelyikkel.",                                                             \
      "Maska skryje časti vrstvy bez ich zmazania. Na maske čierna skrýva a biela ukazuje a "                 \
      "kedykoľvek môžete maľovať jednou aj druhou.",                                                             \
      "O mască ascunde părți ale unui strat fără să le șteargă. Pe mască, negrul ascunde și "          \
      "albul arată, și puteți picta cu oricare oricând.")                                                        \
    X(mask_step1,                                                                                                \
      "Select the layer in [Layers] and click [Add a mask]. If part of the picture is selected, "                \
      "only that part stays visible.",                                                                           \
      "Wählen Sie die Ebene in [Ebenen] und klicken Sie auf [Maske hinzufügen]. Ist ein Teil des "             \
      "Bildes ausgewählt, bleibt nur dieser sichtbar.",                                                          \
      "Sélectionnez le calque dans [Calques] et cliquez sur [Ajouter un masque]. Si une partie "                \
      "de l’image est sélectionnée, seule cette partie reste visible.",                                          \
      "Seleccione la capa en [Capas] y haga clic en [Añadir una máscara]. Si hay una parte de la "             \
      "imagen seleccionada, solo esa parte queda visible.",                                                      \
      "Jelölje ki a réteget a [Rétegek] lapon, és kattintson a [Maszk hozzáadása] gombra. Ha a "           \
      "kép egy része ki van jelölve, csak az marad látható.",                                                    \
      "Vyberte vrstvu vo [Vrstvy] a kliknite na [Pridať masku]. Ak je vybraná časť obrázka, "               \
      "viditeľná zostane len tá.",                                                                               \
      "Selectați stratul în [Straturi] și faceți clic pe [Adaugă o mască]. Dacă o parte din "             \
      "imagine e selectată, doar ea rămâne vizibilă.")                                                           \
    X(mask_step2,                                                                                                \
      "Turn on [Paint the mask]. Your brushes now paint on the mask instead of the picture.",                    \
      "Schalten Sie [Maske malen] ein. Ihre Pinsel malen jetzt auf die Maske statt auf das Bild.",               \
      "Activez [Peindre le masque]. Vos pinceaux peignent maintenant sur le masque au lieu de "                  \
      "l’image.",                                                                                                \
      "Active [Pintar la máscara]. Sus pinceles pintan ahora en la máscara en lugar de en la "                 \
      "imagen.",                                                                                                 \
      "Kapcsolja be a [Maszk festése] beállítást. Az ecsetek most a maszkra festenek a kép "                \
      "helyett.",                                                                                                \
      "Zapnite [Maľovať masku]. Štetce teraz maľujú na masku namiesto obrázka.",                                 \
      "Activați [Pictează masca]. Pensulele pictează acum pe mască în loc de imagine.")                          \
    X(mask_step3,                                                                                                \
      "Pick the [Brush] ({key:b}). Press {key:d} for black and white, and {key:x} to swap the "                  \
      "two.",                                                                                                    \
      "Wählen Sie den [Pinsel] ({key:b}). Drücken Sie {key:d} für Schwarz und Weiß und {key:x}, "            \
      "um beide zu tauschen.",                                                                                   \
      "Prenez le [Pinceau] ({key:b}). Appuyez sur {key:d} pour le noir et le blanc, et sur "                     \
      "{key:x} pour les échanger.",                                                                              \
      "Elija el [Pincel] ({key:b}). Pulse {key:d} para blanco y negro, y {key:x} para "                          \
      "intercambiarlos.",                                                                                        \
      "Válassza az [Ecset] ({key:b}) eszközt. A {key:d} fekete-fehérre állít, az {key:x} "                  \
      "megcseréli a kettőt.",                                                                                    \
      "Vyberte [Štetec] ({key:b}). Stlačte {key:d} pre čiernu a bielu a {key:x} na ich výmenu.",                 \
      "Alegeți [Pensulă] ({key:b}). Apăsați {key:d} pentru negru și alb și {key:x} ca să le "             \
      "inversați.")                                                                                              \
    X(mask_step4,                                                                                                \
      "Paint black to hide and white to bring back. A large, soft brush gives a gentle blend.",                  \
      "Malen Sie Schwarz zum Verbergen und Weiß zum Zurückholen. Ein großer, weicher Pinsel "                 \
      "ergibt einen sanften Übergang.",                                                                          \
      "Peignez en noir pour cacher et en blanc pour faire revenir. Un grand pinceau doux donne "                 \
      "une transition douce.",                                                                                   \
      "Pinte de negro para ocultar y de blanco para recuperar. Un pincel grande y suave da una "                 \
      "transición suave.",                                                                                       \
      "Feketével rejtsen el, fehérrel hozza vissza. Egy nagy, lágy ecset finom átmenetet ad.",                   \
      "Čiernou skrývajte a bielou vracajte späť. Veľký mäkký štetec vytvorí jemný prechod.",                     \
      "Pictați cu negru ca să ascundeți și cu alb ca să readuceți. O pensulă mare și moale dă o "       \
      "trecere lină.")                                                                                           \
    X(mask_step5,                                                                                                \
      "Choose [Apply mask] in the [Layer] menu only when you are sure: it deletes what the mask "                \
      "hides.",                                                                                                  \
      "Wählen Sie [Maske anwenden] im Menü [Ebene] erst, wenn Sie sicher sind: Es löscht, was "               \
      "die Maske verbirgt.",                                                                                     \
      "Ne choisissez [Appliquer le masque] dans le menu [Calque] que si vous êtes sûr : cela "                 \
      "efface ce que le masque cache.",                                                                          \
      "Elija [Aplicar máscara] en el menú [Capa] solo cuando esté seguro: borra lo que oculta la "            \
      "máscara.",                                                                                                \
      "A [Réteg] menü [Maszk alkalmazása] pontját csak akkor válassza, ha biztos benne: törli, "           \
      "amit a maszk elrejt.",                                                                                    \
      "[Použiť masku] v ponuke [Vrstva] zvoľte, len keď ste si istí: zmaže to, čo maska skrýva.",                \
      "Alegeți [Aplică masca] în meniul [Strat] doar când sunteți sigur: șterge ce ascunde "               \
      "masca.")                                                                                                  \
    X(mask_tip,                                                                                                  \
      "To combine two photos, add the second with [Place a Picture] ({key:secondary-shift-p}), "                 \
      "then mask its edges.",                                                                                    \
      "Um zwei Fotos zu kombinieren, fügen Sie das zweite mit [Bild platzieren] "                               \
      "({key:secondary-shift-p}) hinzu und maskieren dann seine Ränder.",                                        \
      "Pour combiner deux photos, ajoutez la seconde avec [Placer une image] "                                   \
      "({key:secondary-shift-p}), puis masquez ses bords.",                                                      \
      "Para combinar dos fotos, añada la segunda con [Colocar una imagen] "                                     \
      "({key:secondary-shift-p}) y luego enmascare sus bordes.",                                                 \
      "Két fotó egyesítéséhez adja hozzá a másodikat a [Kép elhelyezése] "                              \
      "({key:secondary-shift-p}) paranccsal, majd maszkolja a széleit.",                                         \
      "Ak chcete spojiť dve fotografie, pridajte druhú pomocou [Umiestniť obrázok] "                         \
      "({key:secondary-shift-p}) a potom zamaskujte jej okraje.",                                                \
      "Ca să combinați două fotografii, adăugați-o pe a doua cu [Plasează o imagine] "                     \
      "({key:secondary-shift-p}), apoi mascați-i marginile.")                                                    \
    X(text_title, "Add text to a picture", "Text zu einem Bild hinzufügen",                                      \
      "Ajouter du texte à une image", "Añadir texto a una imagen", "Szöveg hozzáadása a képhez",                 \
      "Pridať text do obrázka", "Adăugarea de text pe o imagine")                                                \
    X(text_summary, "Titles and captions that stay editable.",                                                   \
      "Titel und Bildunterschriften, die bearbeitbar bleiben.",                                                  \
      "Des titres et légendes qui restent modifiables.",                                                         \
      "Títulos y pies de foto que siguen siendo editables.",                                                     \
      "Címek és képaláírások, amelyek szerkeszthetők maradnak.",                                                 \
      "Nadpisy a popisky, ktoré zostanú upraviteľné.", "Titluri și legende care rămân editabile.")               \
    X(text_intro,                                                                                                \
      "Text is a layer of its own. Saved as PSD it stays editable, so you can fix a typo or "                    \
      "change the font later.",                                                                                  \
      "Text ist eine eigene Ebene. Als PSD gespeichert bleibt er bearbeitbar, sodass Sie später "               \
      "einen Tippfehler beheben oder die Schrift ändern können.",                                                \
      "Le texte est un calque à part. Enregistré en PSD, il reste modifiable : vous pouvez "                   \
      "corriger une faute ou changer la police plus tard.",                                                      \
      "El texto es una capa propia. Guardado como PSD sigue siendo editable, así que puede "                    \
      "corregir una errata o cambiar la fuente más tarde.",                                                      \
      "A szöveg önálló réteg. PSD-ként mentve szerkeszthető marad, így később kijavíthat egy "        \
      "elírást vagy módosíthatja a betűtípust.",                                                                 \
      "Text je samostatná vrstva. Uložený ako PSD zostane upraviteľný, takže neskôr môžete "            \
      "opraviť preklep alebo zmeniť písmo.",                                                                     \
      "Textul este un strat separat. Salvat ca PSD rămâne editabil, deci puteți corecta o "                   \
      "greșeală sau schimba fontul mai târziu.")                                                                 \
    X(text_step1,                                                                                                \
      "Pick [Text] on the left or press {key:t}, then click where the text should start.",                       \
      "Wählen Sie links [Text] oder drücken Sie {key:t} und klicken Sie dann, wo der Text "                    \
      "beginnen soll.",                                                                                          \
      "Choisissez [Texte] à gauche ou appuyez sur {key:t}, puis cliquez là où le texte doit "                 \
      "commencer.",                                                                                              \
      "Elija [Texto] a la izquierda o pulse {key:t} y haga clic donde debe empezar el texto.",                   \
      "Válassza balra a [Szöveg] eszközt, vagy nyomja meg a {key:t} billentyűt, majd kattintson "            \
      "oda, ahol a szöveg kezdődjön.",                                                                           \
      "Vľavo vyberte [Text] alebo stlačte {key:t} a kliknite tam, kde má text začínať.",                         \
      "Alegeți [Text] în stânga sau apăsați {key:t}, apoi faceți clic unde trebuie să înceapă "         \
      "textul.")                                                                                                 \
    X(text_step2,                                                                                                \
      "Type your words in the panel on the right, and choose the [Font], size and colour there.",                \
      "Tippen Sie Ihre Worte im Bedienfeld rechts und wählen Sie dort [Schrift], Größe und "                  \
      "Farbe.",                                                                                                  \
      "Tapez vos mots dans le panneau de droite et choisissez-y la [Police], la taille et la "                   \
      "couleur.",                                                                                                \
      "Escriba sus palabras en el panel de la derecha y elija allí la [Fuente], el tamaño y el "               \
      "color.",                                                                                                  \
      "Írja be a szöveget a jobb oldali panelen, és ott válassza ki a [Betűtípus], a méret és a "        \
      "szín értékét.",                                                                                           \
      "Napíšte slová do panela vpravo a tam vyberte [Písmo], veľkosť a farbu.",                                  \
      "Scrieți cuvintele în panoul din dreapta și alegeți acolo [Font], dimensiunea și culoarea.")               \
    X(text_step3,                                                                                                \
      "Pick [Move] ({key:v}) and drag the text into place. The arrow keys nudge it by one pixel.",               \
      "Wählen Sie [Verschieben] ({key:v}) und ziehen Sie den Text an seinen Platz. Die "                        \
      "Pfeiltasten schieben ihn um ein Pixel.",                                                                  \
      "Choisissez [Déplacer] ({key:v}) et faites glisser le texte en place. Les flèches le "                   \
      "décalent d’un pixel.",                                                                                    \
      "Elija [Mover] ({key:v}) y arrastre el texto a su sitio. Las flechas lo desplazan un "                     \
      "píxel.",                                                                                                  \
      "Válassza a [Mozgatás] ({key:v}) eszközt, és húzza a szöveget a helyére. A nyílbillentyűk "       \
      "egy képponttal tolják el.",                                                                               \
      "Vyberte [Presunúť] ({key:v}) a ťahajte text na miesto. Šípky ho posunú o jeden pixel.",                   \
      "Alegeți [Mutare] ({key:v}) și trageți textul la locul lui. Săgețile îl mută cu un pixel.")                \
    X(text_step4, "For an outline or a shadow, choose [Layer Style] in the [Layer] menu.",                       \
      "Für eine Kontur oder einen Schatten wählen Sie [Ebenenstil] im Menü [Ebene].",                            \
      "Pour un contour ou une ombre, choisissez [Style de calque] dans le menu [Calque].",                       \
      "Para un contorno o una sombra, elija [Estilo de capa] en el menú [Capa].",                                \
      "Körvonalhoz vagy árnyékhoz válassza a [Réteg] menü [Rétegstílus] pontját.",                               \
      "Pre obrys alebo tieň zvoľte [Štýl vrstvy] v ponuke [Vrstva].",                                            \
      "Pentru contur sau umbră, alegeți [Stil de strat] în meniul [Strat].")                                     \
    X(text_step5,                                                                                                \
      "To change it later, select the text layer in [Layers] and edit it in the panel.",                         \
      "Um ihn später zu ändern, wählen Sie die Textebene in [Ebenen] und bearbeiten sie im "                  \
      "Bedienfeld.",                                                                                             \
      "Pour le modifier plus tard, sélectionnez le calque de texte dans [Calques] et modifiez-le "              \
      "dans le panneau.",                                                                                        \
      "Para cambiarlo más tarde, seleccione la capa de texto en [Capas] y edítela en el panel.",                 \
      "Későbbi módosításhoz jelölje ki a szövegréteget a [Rétegek] lapon, és szerkessze a "            \
      "panelen.",                                                                                                \
      "Ak ho chcete neskôr zmeniť, vyberte textovú vrstvu vo [Vrstvy] a upravte ju v paneli.",                   \
      "Ca să-l schimbați mai târziu, selectați stratul de text în [Straturi] și editați-l în "           \
      "panou.")                                                                                                  \
    X(text_tip, "Set [Box width] to wrap a long caption into lines of the same width.",                          \
      "Legen Sie eine [Feldbreite] fest, um eine lange Bildunterschrift in gleich breite Zeilen "                \
      "umzubrechen.",                                                                                            \
      "Réglez [Largeur du cadre] pour répartir une longue légende en lignes de même largeur.",                   \
      "Ajuste [Ancho del cuadro] para dividir un pie de foto largo en líneas del mismo ancho.",                  \
      "Állítsa be a [Keretszélesség] értékét, és a hosszú képaláírás azonos szélességű sorokra " \
      "tördelődik.",                                                                                             \
      "Nastavte [Šírka poľa], aby sa dlhý popisok zalomil do riadkov rovnakej šírky.",                           \
      "Setați [Lățime casetă] ca o legendă lungă să se împartă în rânduri de aceeași lățime.")

namespace l10n {
L10N_DECLARE_GROUP(LearnGuideTexts, L10N_LEARN_GUIDE_TEXTS);
extern const Table<LearnGuideTexts> learn_guide_table;
inline const LearnGuideTexts& learn_guides() {
    return learn_guide_table.current();
}
}  // namespace l10n
