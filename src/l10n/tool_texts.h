#pragma once
// The tools' names, button labels, tooltips and the names users may know them by from other
// editors.
#include "l10n/l10n.h"

#define L10N_TOOL_TEXTS(X)                                                                                 \
    X(name_move, "Move", "Verschieben", "Déplacer", "Mover", "Mozgatás", "Presun", "Mutare")               \
    X(name_box_select, "Box select", "Rechteckauswahl", "Sélection rectangulaire",                         \
      "Selección rectangular", "Téglalap-kijelölés", "Obdĺžnikový výber",                                  \
      "Selecție dreptunghiulară")                                                                          \
    X(name_oval_select, "Oval select", "Ovale Auswahl", "Sélection ovale", "Selección ovalada",            \
      "Ovális kijelölés", "Oválny výber", "Selecție ovală")                                                \
    X(name_freehand_select, "Freehand select", "Freihandauswahl", "Sélection à main levée",                \
      "Selección a mano alzada", "Szabadkézi kijelölés", "Výber voľnou rukou",                             \
      "Selecție cu mâna liberă")                                                                           \
    X(name_point_select, "Point-to-point select", "Punkt-zu-Punkt-Auswahl",                                \
      "Sélection point par point", "Selección punto a punto", "Pontról pontra kijelölés",                  \
      "Výber bod po bode", "Selecție punct cu punct")                                                      \
    X(name_paint_select, "Select by painting", "Auswahl durch Malen", "Sélection au pinceau",              \
      "Selección pintando", "Kijelölés festéssel", "Výber maľovaním", "Selecție prin pictare")             \
    X(name_similar_select, "Select similar colour", "Ähnliche Farbe auswählen",                            \
      "Sélection de couleur similaire", "Seleccionar color similar", "Hasonló szín kijelölése",            \
      "Výber podobnej farby", "Selectare culoare similară")                                                \
    X(name_crop, "Crop", "Zuschneiden", "Recadrer", "Recortar", "Körbevágás", "Orezanie",                  \
      "Decupare")                                                                                          \
    X(name_picker, "Colour picker", "Farbpipette", "Pipette", "Cuentagotas", "Színválasztó",               \
      "Kvapkadlo", "Pipetă")                                                                               \
    X(name_spots, "Remove spots", "Flecken entfernen", "Supprimer les taches", "Quitar manchas",           \
      "Foltok eltávolítása", "Odstrániť škvrny", "Eliminare pete")                                         \
    X(name_patch, "Patch", "Flicken", "Retouche", "Parche", "Foltozás", "Záplata", "Petic")                \
    X(name_red_eye, "Red eye", "Rote Augen", "Yeux rouges", "Ojos rojos", "Vörösszem",                     \
      "Červené oči", "Ochi roșii")                                                                         \
    X(name_clone, "Clone", "Klonen", "Cloner", "Clonar", "Klónozás", "Klonovanie", "Clonare")              \
    X(name_brush, "Brush", "Pinsel", "Pinceau", "Pincel", "Ecset", "Štetec", "Pensulă")                    \
    X(name_pencil, "Pencil", "Stift", "Crayon", "Lápiz", "Ceruza", "Ceruzka", "Creion")                    \
    X(name_recolour, "Replace colour", "Farbe ersetzen", "Remplacer la couleur",                           \
      "Reemplazar color", "Szín cseréje", "Nahradiť farbu", "Înlocuire culoare")                           \
    X(name_paint_back, "Paint back", "Zurückmalen", "Repeindre l’original", "Pintar lo anterior",          \
      "Visszafestés", "Maľovať späť", "Pictare înapoi")                                                    \
    X(name_eraser, "Eraser", "Radiergummi", "Gomme", "Borrador", "Radír", "Guma", "Radieră")               \
    X(name_erase_bg, "Erase background", "Hintergrund radieren", "Effacer l’arrière-plan",                 \
      "Borrar fondo", "Háttér radírozása", "Vymazať pozadie", "Ștergere fundal")                           \
    X(name_erase_similar, "Erase similar colour", "Ähnliche Farbe radieren",                               \
      "Effacer une couleur similaire", "Borrar color similar", "Hasonló szín radírozása",                  \
      "Vymazať podobnú farbu", "Ștergere culoare similară")                                                \
    X(name_gradient, "Gradient", "Verlauf", "Dégradé", "Degradado", "Színátmenet", "Prechod",              \
      "Degrade")                                                                                           \
    X(name_fill, "Fill", "Füllen", "Remplissage", "Relleno", "Kitöltés", "Výplň", "Umplere")               \
    X(name_soften, "Soften", "Weichzeichnen", "Adoucir", "Suavizar", "Lágyítás", "Zjemniť",                \
      "Estompare")                                                                                         \
    X(name_sharpen, "Sharpen brush", "Scharfzeichnen-Pinsel", "Pinceau de netteté",                        \
      "Pincel de enfoque", "Élesítő ecset", "Štetec zaostrenia", "Pensulă de clarificare")                 \
    X(name_smudge, "Smudge", "Verwischen", "Étaler", "Difuminar", "Elkenés", "Rozmazanie",                 \
      "Întindere")                                                                                         \
    X(name_lighten, "Lighten brush", "Aufhellen-Pinsel", "Pinceau éclaircir", "Pincel aclarar",            \
      "Világosító ecset", "Štetec zosvetlenia", "Pensulă de luminare")                                     \
    X(name_darken, "Darken brush", "Abdunkeln-Pinsel", "Pinceau assombrir", "Pincel oscurecer",            \
      "Sötétítő ecset", "Štetec stmavenia", "Pensulă de întunecare")                                       \
    X(name_colour_strength, "Colour strength brush", "Farbstärke-Pinsel",                                  \
      "Pinceau d’intensité des couleurs", "Pincel de intensidad de color", "Színerősség-ecset",            \
      "Štetec sýtosti farieb", "Pensulă pentru intensitatea culorii")                                      \
    X(name_pen, "Pen", "Zeichenstift", "Plume", "Pluma", "Toll", "Pero", "Peniță")                         \
    X(name_edit_points, "Edit path points", "Pfadpunkte bearbeiten",                                       \
      "Modifier les points du tracé", "Editar puntos del trazado", "Útvonalpontok szerkesztése",           \
      "Upraviť body cesty", "Editare puncte traseu")                                                       \
    X(name_add_point, "Add path point", "Pfadpunkt hinzufügen", "Ajouter un point au tracé",               \
      "Añadir punto al trazado", "Útvonalpont hozzáadása", "Pridať bod cesty",                             \
      "Adăugare punct traseu")                                                                             \
    X(name_delete_point, "Delete path point", "Pfadpunkt löschen", "Supprimer un point du tracé",          \
      "Eliminar punto del trazado", "Útvonalpont törlése", "Odstrániť bod cesty",                          \
      "Ștergere punct traseu")                                                                             \
    X(name_text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                               \
    X(name_shapes, "Shapes", "Formen", "Formes", "Formas", "Alakzatok", "Tvary", "Forme")                  \
    X(name_hand, "Hand", "Hand", "Main", "Mano", "Kéz", "Ruka", "Mână")                                    \
    X(name_zoom, "Zoom", "Zoom", "Zoom", "Zoom", "Nagyítás", "Lupa", "Zoom")                               \
    X(short_move, "Move", "Verschieben", "Déplacer", "Mover", "Mozgatás", "Presun", "Mutare")              \
    X(short_box_select, "Select", "Auswahl", "Sélection", "Selección", "Kijelölés", "Výber",               \
      "Selecție")                                                                                          \
    X(short_oval_select, "Oval", "Oval", "Ovale", "Óvalo", "Ovális", "Ovál", "Oval")                       \
    X(short_freehand_select, "Lasso", "Lasso", "Lasso", "Lazo", "Lasszó", "Laso", "Lasou")                 \
    X(short_point_select, "Points", "Punkte", "Points", "Puntos", "Pontok", "Body", "Puncte")              \
    X(short_paint_select, "Cut out", "Freistellen", "Détourer", "Recortar", "Kivágás",                     \
      "Vystrihnúť", "Decupaj")                                                                             \
    X(short_similar_select, "Wand", "Zauberstab", "Baguette", "Varita", "Varázspálca", "Prútik",           \
      "Baghetă")                                                                                           \
    X(short_crop, "Crop", "Zuschnitt", "Recadrer", "Recorte", "Vágás", "Orezať", "Decupare")               \
    X(short_picker, "Picker", "Pipette", "Pipette", "Cuentagotas", "Pipetta", "Kvapkadlo",                 \
      "Pipetă")                                                                                            \
    X(short_spots, "Spots", "Flecken", "Taches", "Manchas", "Foltok", "Škvrny", "Pete")                    \
    X(short_patch, "Patch", "Flicken", "Retouche", "Parche", "Folt", "Záplata", "Petic")                   \
    X(short_red_eye, "Red eye", "Rote Augen", "Yeux rouges", "Ojos rojos", "Vörösszem",                    \
      "Červené oči", "Ochi roșii")                                                                         \
    X(short_clone, "Clone", "Klonen", "Cloner", "Clonar", "Klón", "Klon", "Clonă")                         \
    X(short_brush, "Brush", "Pinsel", "Pinceau", "Pincel", "Ecset", "Štetec", "Pensulă")                   \
    X(short_pencil, "Pencil", "Stift", "Crayon", "Lápiz", "Ceruza", "Ceruzka", "Creion")                   \
    X(short_recolour, "Recolour", "Umfärben", "Recolorer", "Recolorear", "Átszínezés",                     \
      "Prefarbiť", "Recolorare")                                                                           \
    X(short_paint_back, "Restore", "Zurück", "Restaurer", "Restaurar", "Vissza", "Obnoviť",                \
      "Restaurare")                                                                                        \
    X(short_eraser, "Eraser", "Radierer", "Gomme", "Borrador", "Radír", "Guma", "Radieră")                 \
    X(short_erase_bg, "Erase bg", "Hgr. radieren", "Effacer fond", "Borrar fondo", "Háttér ki",            \
      "Zmazať poz.", "Șterge fundal")                                                                      \
    X(short_erase_similar, "Erase area", "Bereich radieren", "Effacer zone", "Borrar área",                \
      "Terület ki", "Zmazať oblasť", "Șterge zonă")                                                        \
    X(short_gradient, "Gradient", "Verlauf", "Dégradé", "Degradado", "Átmenet", "Prechod",                 \
      "Degrade")                                                                                           \
    X(short_fill, "Fill", "Füllen", "Remplir", "Rellenar", "Kitöltés", "Výplň", "Umplere")                 \
    X(short_soften, "Soften", "Weich", "Adoucir", "Suavizar", "Lágyítás", "Zjemniť", "Estompare")          \
    X(short_sharpen, "Sharpen", "Schärfen", "Netteté", "Enfocar", "Élesítés", "Zaostriť",                  \
      "Clarificare")                                                                                       \
    X(short_smudge, "Smudge", "Wischen", "Étaler", "Difuminar", "Elkenés", "Rozmazať",                     \
      "Întindere")                                                                                         \
    X(short_lighten, "Lighten", "Aufhellen", "Éclaircir", "Aclarar", "Világosítás", "Zosvetliť",           \
      "Luminare")                                                                                          \
    X(short_darken, "Darken", "Abdunkeln", "Assombrir", "Oscurecer", "Sötétítés", "Stmaviť",               \
      "Întunecare")                                                                                        \
    X(short_colour_strength, "Colour", "Farbe", "Couleur", "Color", "Szín", "Farba", "Culoare")            \
    X(short_pen, "Pen", "Stift", "Plume", "Pluma", "Toll", "Pero", "Peniță")                               \
    X(short_edit_points, "Points", "Punkte", "Points", "Puntos", "Pontok", "Body", "Puncte")               \
    X(short_add_point, "Add point", "Punkt +", "Ajout point", "Añadir punto", "Pont hozzá",                \
      "Pridať bod", "Adaugă punct")                                                                        \
    X(short_delete_point, "Delete point", "Punkt −", "Suppr. point", "Quitar punto",                       \
      "Pont törlése", "Zmazať bod", "Șterge punct")                                                        \
    X(short_text, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                              \
    X(short_shapes, "Shapes", "Formen", "Formes", "Formas", "Alakzatok", "Tvary", "Forme")                 \
    X(short_hand, "Hand", "Hand", "Main", "Mano", "Kéz", "Ruka", "Mână")                                   \
    X(short_zoom, "Zoom", "Zoom", "Zoom", "Zoom", "Nagyítás", "Lupa", "Zoom")                              \
    X(tip_move, "Drag the selected layer. Arrow keys nudge by one pixel.",                                 \
      "Ziehen Sie die ausgewählte Ebene. Pfeiltasten verschieben um ein Pixel.",                           \
      "Faites glisser le calque sélectionné. Les flèches le décalent d’un pixel.",                         \
      "Arrastre la capa seleccionada. Las flechas la desplazan un píxel.",                                 \
      "Húzza a kijelölt réteget. A nyílbillentyűk egy képponttal tolják el.",                              \
      "Potiahnite vybranú vrstvu. Šípky ju posunú o jeden pixel.",                                         \
      "Trageți stratul selectat. Săgețile îl mută cu un pixel.")                                           \
    X(tip_box_select, "Drag a box to limit changes to that area. Hold Shift for a square.",                \
      "Ziehen Sie ein Rechteck, um Änderungen auf diesen Bereich zu begrenzen. Mit Umschalt "             \
      "entsteht ein Quadrat.",                                                                             \
      "Tracez un rectangle pour limiter les modifications à cette zone. Maintenez Maj pour un "           \
      "carré.",                                                                                            \
      "Arrastre un rectángulo para limitar los cambios a esa zona. Mantenga Mayús para un "              \
      "cuadrado.",                                                                                         \
      "Húzzon egy téglalapot, hogy a változások arra a területre korlátozódjanak. A Shift "         \
      "lenyomásával négyzet lesz.",                                                                        \
      "Potiahnutím obdĺžnika obmedzíte zmeny na túto oblasť. So Shiftom vznikne štvorec.",                 \
      "Trageți un dreptunghi pentru a limita modificările la acea zonă. Țineți Shift pentru un "      \
      "pătrat.")                                                                                           \
    X(tip_oval_select, "Drag an oval to limit changes to that area. Hold Shift for a circle.",             \
      "Ziehen Sie ein Oval, um Änderungen auf diesen Bereich zu begrenzen. Mit Umschalt entsteht "        \
      "ein Kreis.",                                                                                        \
      "Tracez un ovale pour limiter les modifications à cette zone. Maintenez Maj pour un "               \
      "cercle.",                                                                                           \
      "Arrastre un óvalo para limitar los cambios a esa zona. Mantenga Mayús para un círculo.",            \
      "Húzzon egy oválist, hogy a változások arra a területre korlátozódjanak. A Shift "            \
      "lenyomásával kör lesz.",                                                                            \
      "Potiahnutím oválu obmedzíte zmeny na túto oblasť. So Shiftom vznikne kruh.",                        \
      "Trageți un oval pentru a limita modificările la acea zonă. Țineți Shift pentru un cerc.")           \
    X(tip_freehand_select, "Draw around an area by hand to select it.",                                    \
      "Umfahren Sie einen Bereich von Hand, um ihn auszuwählen.",                                          \
      "Dessinez à main levée autour d’une zone pour la sélectionner.",                                     \
      "Dibuje a mano alrededor de una zona para seleccionarla.",                                           \
      "Rajzolja körbe szabadkézzel a területet a kijelöléshez.",                                           \
      "Obkreslite oblasť voľnou rukou a vyberiete ju.",                                                    \
      "Desenați cu mâna liberă în jurul unei zone pentru a o selecta.")                                    \
    X(tip_point_select, "Click point by point around an area to select it.",                               \
      "Klicken Sie Punkt für Punkt um einen Bereich, um ihn auszuwählen.",                                 \
      "Cliquez point par point autour d’une zone pour la sélectionner.",                                   \
      "Haga clic punto a punto alrededor de una zona para seleccionarla.",                                 \
      "Kattintson pontról pontra a terület körül a kijelöléshez.",                                         \
      "Klikajte bod po bode okolo oblasti a vyberiete ju.",                                                \
      "Faceți clic punct cu punct în jurul unei zone pentru a o selecta.")                                 \
    X(tip_paint_select, "Paint over the subject; the selection grows to similar colours.",                 \
      "Malen Sie über das Motiv; die Auswahl wächst auf ähnliche Farben.",                                 \
      "Peignez sur le sujet ; la sélection s’étend aux couleurs similaires.",                              \
      "Pinte sobre el motivo; la selección se extiende a colores similares.",                              \
      "Fessen a téma fölé; a kijelölés a hasonló színekre terjed ki.",                                     \
      "Maľujte po objekte; výber sa rozšíri na podobné farby.",                                            \
      "Pictați peste subiect; selecția se extinde la culorile asemănătoare.")                              \
    X(tip_similar_select, "Click a colour to select the area around it with a similar colour.",            \
      "Klicken Sie auf eine Farbe, um den umliegenden Bereich ähnlicher Farbe auszuwählen.",               \
      "Cliquez sur une couleur pour sélectionner la zone voisine de couleur similaire.",                   \
      "Haga clic en un color para seleccionar la zona de alrededor con un color similar.",                 \
      "Kattintson egy színre, hogy kijelölje a környező, hasonló színű területet.",                        \
      "Kliknite na farbu a vyberiete okolitú oblasť podobnej farby.",                                      \
      "Faceți clic pe o culoare pentru a selecta zona din jur cu o culoare asemănătoare.")                 \
    X(tip_crop, "Trim the edges, change the shape or straighten the picture.",                             \
      "Ränder beschneiden, das Format ändern oder das Bild gerade richten.",                               \
      "Rognez les bords, changez la forme ou redressez l’image.",                                          \
      "Recorte los bordes, cambie la forma o enderece la imagen.",                                         \
      "Vágja le a széleket, változtasson az alakon, vagy egyenesítse ki a képet.",                         \
      "Orežte okraje, zmeňte tvar alebo vyrovnajte obrázok.",                                              \
      "Tăiați marginile, schimbați forma sau îndreptați imaginea.")                                        \
    X(tip_picker,                                                                                          \
      "Click anywhere in the picture to use that colour. Alt-click sets the second colour.",               \
      "Klicken Sie irgendwo ins Bild, um diese Farbe zu verwenden. Alt-Klick setzt die zweite "            \
      "Farbe.",                                                                                            \
      "Cliquez n’importe où dans l’image pour utiliser cette couleur. Alt-clic définit la "          \
      "seconde couleur.",                                                                                  \
      "Haga clic en cualquier punto de la imagen para usar ese color. Alt-clic fija el segundo "           \
      "color.",                                                                                            \
      "Kattintson bárhová a képen az ottani szín használatához. Alt-kattintás a második színt "   \
      "állítja be.",                                                                                       \
      "Kliknite kdekoľvek do obrázka a použijete tú farbu. Alt-kliknutie nastaví druhú farbu.",            \
      "Faceți clic oriunde în imagine pentru a folosi acea culoare. Alt-clic setează a doua "           \
      "culoare.")                                                                                          \
    X(tip_spots, "Paint over a blemish or speck and it is filled from its surroundings.",                  \
      "Malen Sie über einen Makel oder Fleck, und er wird aus der Umgebung gefüllt.",                      \
      "Peignez sur une imperfection ou une tache : elle est remplie à partir de ses alentours.",           \
      "Pinte sobre una imperfección o mota y se rellena con su entorno.",                                  \
      "Fessen át egy hibát vagy pöttyöt, és a környezetéből töltődik ki.",                                 \
      "Premaľujte chybičku alebo škvrnu a vyplní sa z okolia.",                                            \
      "Pictați peste o imperfecțiune sau un punct și este umplut din împrejurimi.")                        \
    X(tip_patch, "Draw around an area, then drag it onto a good part of the picture.",                     \
      "Umfahren Sie einen Bereich und ziehen Sie ihn dann auf eine gute Stelle des Bildes.",               \
      "Entourez une zone, puis faites-la glisser sur une bonne partie de l’image.",                        \
      "Dibuje alrededor de una zona y arrástrela a una parte buena de la imagen.",                         \
      "Rajzoljon körbe egy területet, majd húzza a kép egy jó részére.",                                   \
      "Obkreslite oblasť a potom ju potiahnite na dobrú časť obrázka.",                                    \
      "Desenați în jurul unei zone, apoi trageți-o peste o parte bună a imaginii.")                        \
    X(tip_red_eye, "Click a red eye, or drag a box around it.",                                            \
      "Klicken Sie auf ein rotes Auge oder ziehen Sie ein Rechteck darum.",                                \
      "Cliquez sur un œil rouge ou tracez un rectangle autour.",                                           \
      "Haga clic en un ojo rojo o arrastre un rectángulo a su alrededor.",                                 \
      "Kattintson egy vörös szemre, vagy húzzon köré egy téglalapot.",                                     \
      "Kliknite na červené oko alebo okolo neho potiahnite obdĺžnik.",                                     \
      "Faceți clic pe un ochi roșu sau trageți un dreptunghi în jurul lui.")                               \
    X(tip_clone, "Alt-click a good area, then paint to copy it over another area.",                        \
      "Alt-klicken Sie auf einen guten Bereich und malen Sie dann, um ihn über einen anderen zu "         \
      "kopieren.",                                                                                         \
      "Alt-cliquez sur une bonne zone, puis peignez pour la copier sur une autre.",                        \
      "Haga Alt-clic en una zona buena y luego pinte para copiarla sobre otra.",                           \
      "Alt-kattintással jelöljön ki egy jó területet, majd festéssel másolja át egy másikra.",             \
      "Alt-kliknite na dobrú oblasť a potom maľovaním ju skopírujte na inú.",                              \
      "Alt-clic pe o zonă bună, apoi pictați pentru a o copia peste altă zonă.")                           \
    X(tip_brush, "Paint with the colour shown at the bottom of this bar.",                                 \
      "Malen Sie mit der Farbe, die unten in dieser Leiste angezeigt wird.",                               \
      "Peignez avec la couleur affichée en bas de cette barre.",                                           \
      "Pinte con el color que se muestra al pie de esta barra.",                                           \
      "Fessen a sáv alján látható színnel.",                                                               \
      "Maľujte farbou zobrazenou v dolnej časti tohto panela.",                                            \
      "Pictați cu culoarea afișată în partea de jos a acestei bare.")                                      \
    X(tip_pencil, "Paint hard-edged lines, pixel by pixel.",                                               \
      "Malen Sie hartkantige Linien, Pixel für Pixel.",                                                    \
      "Peignez des lignes à bords nets, pixel par pixel.",                                                 \
      "Pinte líneas de bordes duros, píxel a píxel.",                                                      \
      "Fessen éles szélű vonalakat, képpontról képpontra.",                                                \
      "Maľujte čiary s ostrými okrajmi, pixel po pixeli.",                                                 \
      "Pictați linii cu margini dure, pixel cu pixel.")                                                    \
    X(tip_recolour, "Paint to change the hue to the main colour; light and shade stay.",                   \
      "Malen Sie, um den Farbton in die Hauptfarbe zu ändern; Licht und Schatten bleiben.",                \
      "Peignez pour passer la teinte à la couleur principale ; lumière et ombre restent.",                 \
      "Pinte para cambiar el tono al color principal; luces y sombras se mantienen.",                      \
      "Festéssel az árnyalat a fő színre változik; a fények és árnyékok megmaradnak.",                     \
      "Maľovaním zmeníte odtieň na hlavnú farbu; svetlo a tieň zostanú.",                                  \
      "Pictați pentru a schimba nuanța în culoarea principală; lumina și umbra rămân.")                    \
    X(tip_paint_back, "Paint back how the picture looked before.",                                         \
      "Malen Sie zurück, wie das Bild vorher aussah.",                                                     \
      "Repeignez l’image telle qu’elle était avant.", "Pinte de nuevo cómo era la imagen antes.",          \
      "Fesse vissza, milyen volt korábban a kép.", "Namaľujte späť, ako obrázok vyzeral predtým.",         \
      "Pictați înapoi cum arăta imaginea înainte.")                                                        \
    X(tip_eraser, "Erase to see-through. On a mask, it hides the layer instead.",                          \
      "Radiert bis zur Durchsichtigkeit. Auf einer Maske verbirgt er stattdessen die Ebene.",              \
      "Efface jusqu’à la transparence. Sur un masque, il masque le calque à la place.",                    \
      "Borra hasta dejar transparente. En una máscara, oculta la capa en su lugar.",                       \
      "Átlátszóra radíroz. Maszkon ehelyett elrejti a réteget.",                                           \
      "Vymaže do priehľadnosti. Na maske namiesto toho skryje vrstvu.",                                    \
      "Șterge până la transparență. Pe o mască, ascunde în schimb stratul.")                               \
    X(tip_erase_bg, "Erases colours like the one under the brush centre.",                                 \
      "Radiert Farben, die der Farbe unter der Pinselmitte gleichen.",                                     \
      "Efface les couleurs semblables à celle sous le centre du pinceau.",                                 \
      "Borra los colores parecidos al que hay bajo el centro del pincel.",                                 \
      "Az ecset közepe alatti színhez hasonló színeket radírozza.",                                        \
      "Vymaže farby podobné tej pod stredom štetca.",                                                      \
      "Șterge culorile asemănătoare celei de sub centrul pensulei.")                                       \
    X(tip_erase_similar, "Click to remove an area of similar colour.",                                     \
      "Klicken Sie, um einen Bereich ähnlicher Farbe zu entfernen.",                                       \
      "Cliquez pour supprimer une zone de couleur similaire.",                                             \
      "Haga clic para quitar una zona de color similar.",                                                  \
      "Kattintson egy hasonló színű terület eltávolításához.",                                             \
      "Kliknutím odstránite oblasť podobnej farby.",                                                       \
      "Faceți clic pentru a elimina o zonă de culoare asemănătoare.")                                      \
    X(tip_gradient, "Drag to blend from one colour into another.",                                         \
      "Ziehen Sie, um von einer Farbe in eine andere überzublenden.",                                      \
      "Faites glisser pour passer d’une couleur à une autre.",                                             \
      "Arrastre para fundir un color con otro.", "Húzással egyik színből a másikba olvaszt át.",           \
      "Potiahnutím prejdete z jednej farby do druhej.",                                                    \
      "Trageți pentru a trece treptat de la o culoare la alta.")                                           \
    X(tip_fill, "Click to fill an area of similar colour.",                                                \
      "Klicken Sie, um einen Bereich ähnlicher Farbe zu füllen.",                                          \
      "Cliquez pour remplir une zone de couleur similaire.",                                               \
      "Haga clic para rellenar una zona de color similar.",                                                \
      "Kattintson egy hasonló színű terület kitöltéséhez.",                                                \
      "Kliknutím vyplníte oblasť podobnej farby.",                                                         \
      "Faceți clic pentru a umple o zonă de culoare asemănătoare.")                                        \
    X(tip_soften, "Paint to soften details and skin.",                                                     \
      "Malen Sie, um Details und Haut weicher zu machen.",                                                 \
      "Peignez pour adoucir les détails et la peau.", "Pinte para suavizar detalles y piel.",              \
      "Festéssel lágyítja a részleteket és a bőrt.", "Maľovaním zjemníte detaily a pleť.",                 \
      "Pictați pentru a estompa detaliile și pielea.")                                                     \
    X(tip_sharpen, "Paint to make details crisper.", "Malen Sie, um Details schärfer zu machen.",          \
      "Peignez pour rendre les détails plus nets.",                                                        \
      "Pinte para que los detalles sean más nítidos.", "Festéssel élesebbé teszi a részleteket.",          \
      "Maľovaním zaostríte detaily.", "Pictați pentru a face detaliile mai clare.")                        \
    X(tip_smudge, "Drag colour along like a finger in wet paint.",                                         \
      "Ziehen Sie Farbe mit wie ein Finger in nasser Farbe.",                                              \
      "Étalez la couleur comme un doigt dans de la peinture fraîche.",                                     \
      "Arrastre el color como un dedo en pintura fresca.",                                                 \
      "Húzza magával a színt, mint ujj a nedves festékben.",                                               \
      "Ťahajte farbu ako prstom v mokrej farbe.", "Trageți culoarea ca un deget prin vopsea udă.")         \
    X(tip_lighten, "Paint to lighten shadows, midtones or highlights.",                                    \
      "Malen Sie, um Tiefen, Mitteltöne oder Lichter aufzuhellen.",                                        \
      "Peignez pour éclaircir les ombres, les tons moyens ou les hautes lumières.",                        \
      "Pinte para aclarar sombras, medios tonos o iluminaciones.",                                         \
      "Festéssel világosítja az árnyékokat, a középtónusokat vagy a csúcsfényeket.",                       \
      "Maľovaním zosvetlíte tiene, stredné tóny alebo svetlá.",                                            \
      "Pictați pentru a lumina umbrele, tonurile medii sau luminile.")                                     \
    X(tip_darken, "Paint to darken shadows, midtones or highlights.",                                      \
      "Malen Sie, um Tiefen, Mitteltöne oder Lichter abzudunkeln.",                                        \
      "Peignez pour assombrir les ombres, les tons moyens ou les hautes lumières.",                        \
      "Pinte para oscurecer sombras, medios tonos o iluminaciones.",                                       \
      "Festéssel sötétíti az árnyékokat, a középtónusokat vagy a csúcsfényeket.",                          \
      "Maľovaním stmavíte tiene, stredné tóny alebo svetlá.",                                              \
      "Pictați pentru a întuneca umbrele, tonurile medii sau luminile.")                                   \
    X(tip_colour_strength, "Paint to make colours stronger or quieter.",                                   \
      "Malen Sie, um Farben kräftiger oder ruhiger zu machen.",                                            \
      "Peignez pour rendre les couleurs plus vives ou plus sourdes.",                                      \
      "Pinte para que los colores sean más intensos o más apagados.",                                      \
      "Festéssel erősebbé vagy visszafogottabbá teszi a színeket.",                                        \
      "Maľovaním zosilníte alebo stlmíte farby.",                                                          \
      "Pictați pentru a face culorile mai puternice sau mai discrete.")                                    \
    X(tip_pen, "Click for corners, drag for curves. Makes precise outlines and selections.",               \
      "Klicken für Ecken, ziehen für Kurven. Erzeugt genaue Umrisse und Auswahlen.",                       \
      "Cliquez pour des angles, faites glisser pour des courbes. Crée des contours et des "               \
      "sélections précis.",                                                                                \
      "Haga clic para esquinas y arrastre para curvas. Crea contornos y selecciones precisos.",            \
      "Kattintson a sarkokhoz, húzzon az ívekhez. Pontos körvonalakat és kijelöléseket készít.",           \
      "Klikaním vytvoríte rohy, ťahaním krivky. Vytvára presné obrysy a výbery.",                          \
      "Faceți clic pentru colțuri, trageți pentru curbe. Creează contururi și selecții precise.")          \
    X(tip_edit_points,                                                                                     \
      "Drag a point or handle to reshape the path. Drag a line to move its part. Shift adds "              \
      "points to the choice, Alt-click turns a point smooth or sharp, Alt-drag moves one handle "          \
      "alone.",                                                                                            \
      "Ziehen Sie einen Punkt oder Griff, um den Pfad umzuformen. Ziehen Sie eine Linie, um "              \
      "ihren Teil zu verschieben. Umschalt fügt Punkte zur Auswahl hinzu, Alt-Klick macht einen "         \
      "Punkt glatt oder spitz, Alt-Ziehen bewegt einen Griff allein.",                                     \
      "Faites glisser un point ou une poignée pour remodeler le tracé. Faites glisser une ligne "        \
      "pour déplacer sa partie. Maj ajoute des points au choix, Alt-clic rend un point lisse ou "         \
      "anguleux, Alt-glisser déplace une seule poignée.",                                                  \
      "Arrastre un punto o tirador para cambiar la forma del trazado. Arrastre una línea para "           \
      "mover su parte. Mayús añade puntos a la elección, Alt-clic vuelve un punto suave o "             \
      "anguloso, Alt-arrastrar mueve un solo tirador.",                                                    \
      "Húzzon egy pontot vagy fogantyút az útvonal átformálásához. Húzzon egy vonalat a része "   \
      "mozgatásához. A Shift pontokat ad a választáshoz, az Alt-kattintás simává vagy csúcsossá " \
      "teszi a pontot, az Alt-húzás egyetlen fogantyút mozgat.",                                           \
      "Potiahnutím bodu alebo úchytu zmeníte tvar cesty. Potiahnutím čiary posuniete jej časť. "    \
      "Shift pridá body do výberu, Alt-kliknutie urobí bod hladkým alebo ostrým, Alt-ťahanie "       \
      "posunie jeden úchyt samostatne.",                                                                   \
      "Trageți un punct sau un mâner pentru a remodela traseul. Trageți o linie pentru a-i muta "       \
      "partea. Shift adaugă puncte la alegere, Alt-clic face un punct neted sau ascuțit, "               \
      "Alt-tragere mută un singur mâner.")                                                                 \
    X(tip_add_point, "Click a line of the path to add a point there.",                                     \
      "Klicken Sie auf eine Linie des Pfads, um dort einen Punkt hinzuzufügen.",                           \
      "Cliquez sur une ligne du tracé pour y ajouter un point.",                                           \
      "Haga clic en una línea del trazado para añadir un punto allí.",                                     \
      "Kattintson az útvonal egy vonalára, hogy ott pontot adjon hozzá.",                                  \
      "Kliknutím na čiaru cesty tam pridáte bod.",                                                         \
      "Faceți clic pe o linie a traseului pentru a adăuga acolo un punct.")                                \
    X(tip_delete_point,                                                                                    \
      "Click a point of the path to remove it. The path keeps its shape as well as it can.",               \
      "Klicken Sie auf einen Punkt des Pfads, um ihn zu entfernen. Der Pfad behält seine Form, "          \
      "so gut es geht.",                                                                                   \
      "Cliquez sur un point du tracé pour le supprimer. Le tracé garde sa forme du mieux "               \
      "possible.",                                                                                         \
      "Haga clic en un punto del trazado para quitarlo. El trazado conserva su forma lo mejor "            \
      "posible.",                                                                                          \
      "Kattintson az útvonal egy pontjára az eltávolításához. Az útvonal a lehető legjobban "      \
      "megtartja alakját.",                                                                                \
      "Kliknutím na bod cesty ho odstránite. Cesta si čo najlepšie zachová tvar.",                         \
      "Faceți clic pe un punct al traseului pentru a-l elimina. Traseul își păstrează forma cât "    \
      "de bine poate.")                                                                                    \
    X(tip_text, "Click to add a line of text that stays editable.",                                        \
      "Klicken Sie, um eine Textzeile hinzuzufügen, die bearbeitbar bleibt.",                              \
      "Cliquez pour ajouter une ligne de texte qui reste modifiable.",                                     \
      "Haga clic para añadir una línea de texto que sigue siendo editable.",                               \
      "Kattintson egy szerkeszthető szövegsor hozzáadásához.",                                             \
      "Kliknutím pridáte riadok textu, ktorý zostane upraviteľný.",                                        \
      "Faceți clic pentru a adăuga o linie de text care rămâne editabilă.")                                \
    X(tip_shapes, "Draw a rectangle, ellipse, polygon or line. Shapes stay sharp when resized.",           \
      "Zeichnen Sie ein Rechteck, eine Ellipse, ein Vieleck oder eine Linie. Formen bleiben beim "         \
      "Skalieren scharf.",                                                                                 \
      "Dessinez un rectangle, une ellipse, un polygone ou une ligne. Les formes restent nettes "           \
      "une fois redimensionnées.",                                                                         \
      "Dibuje un rectángulo, una elipse, un polígono o una línea. Las formas siguen nítidas al "       \
      "cambiar de tamaño.",                                                                                \
      "Rajzoljon téglalapot, ellipszist, sokszöget vagy vonalat. Az alakzatok átméretezve is "         \
      "élesek maradnak.",                                                                                  \
      "Nakreslite obdĺžnik, elipsu, mnohouholník alebo čiaru. Tvary zostanú ostré aj pri zmene "     \
      "veľkosti.",                                                                                         \
      "Desenați un dreptunghi, o elipsă, un poligon sau o linie. Formele rămân clare la "              \
      "redimensionare.")                                                                                   \
    X(tip_hand, "Drag to move around. Hold Space with any tool for the same.",                             \
      "Ziehen Sie, um sich umherzubewegen. Mit jedem Werkzeug geht das auch mit gedrückter "              \
      "Leertaste.",                                                                                        \
      "Faites glisser pour vous déplacer. Maintenez Espace avec n’importe quel outil pour faire "       \
      "de même.",                                                                                          \
      "Arrastre para desplazarse. Mantenga Espacio con cualquier herramienta para lo mismo.",              \
      "Húzással mozoghat a képen. Bármely eszközzel ugyanez a Szóköz nyomva tartásával.",                  \
      "Ťahaním sa pohybujete. S ľubovoľným nástrojom to isté urobíte podržaním medzerníka.",               \
      "Trageți pentru a vă deplasa. Țineți Spațiu cu orice instrument pentru același efect.")              \
    X(tip_zoom, "Click to zoom in, Alt-click to zoom out.",                                                \
      "Klicken zum Vergrößern, Alt-Klick zum Verkleinern.",                                                \
      "Cliquez pour zoomer, Alt-clic pour dézoomer.",                                                      \
      "Haga clic para acercar y Alt-clic para alejar.",                                                    \
      "Kattintson a nagyításhoz, Alt-kattintással kicsinyít.",                                             \
      "Kliknutím priblížite, Alt-kliknutím oddialite.",                                                    \
      "Faceți clic pentru a mări, Alt-clic pentru a micșora.")                                             \
    X(alias_box_select, "Also called: Rectangular Marquee", "Auch bekannt als: Auswahlrechteck",           \
      "Aussi appelé : Rectangle de sélection", "También llamado: Marco rectangular",                       \
      "Más néven: Téglalap alakú kijelölő", "Známe aj ako: Obdĺžnikový výber",                             \
      "Numit și: Marcaj dreptunghiular")                                                                   \
    X(alias_oval_select, "Also called: Elliptical Marquee", "Auch bekannt als: Auswahlellipse",            \
      "Aussi appelé : Ellipse de sélection", "También llamado: Marco elíptico",                            \
      "Más néven: Ellipszis alakú kijelölő", "Známe aj ako: Eliptický výber",                              \
      "Numit și: Marcaj eliptic")                                                                          \
    X(alias_freehand_select, "Also called: Lasso", "Auch bekannt als: Lasso",                              \
      "Aussi appelé : Lasso", "También llamado: Lazo", "Más néven: Lasszó", "Známe aj ako: Laso",          \
      "Numit și: Lasou")                                                                                   \
    X(alias_point_select, "Also called: Polygonal Lasso", "Auch bekannt als: Polygon-Lasso",               \
      "Aussi appelé : Lasso polygonal", "También llamado: Lazo poligonal",                                 \
      "Más néven: Sokszög lasszó", "Známe aj ako: Mnohouholníkové laso",                                   \
      "Numit și: Lasou poligonal")                                                                         \
    X(alias_paint_select, "Also called: Quick Selection", "Auch bekannt als: Schnellauswahl",              \
      "Aussi appelé : Sélection rapide", "También llamado: Selección rápida",                              \
      "Más néven: Gyorskijelölés", "Známe aj ako: Rýchly výber", "Numit și: Selecție rapidă")              \
    X(alias_similar_select, "Also called: Magic Wand", "Auch bekannt als: Zauberstab",                     \
      "Aussi appelé : Baguette magique", "También llamado: Varita mágica",                                 \
      "Más néven: Varázspálca", "Známe aj ako: Čarovný prútik", "Numit și: Baghetă magică")                \
    X(alias_picker, "Also called: Eyedropper", "Auch bekannt als: Pipette",                                \
      "Aussi appelé : Pipette", "También llamado: Cuentagotas", "Más néven: Pipetta",                      \
      "Známe aj ako: Kvapkadlo", "Numit și: Pipetă")                                                       \
    X(alias_spots, "Also called: Spot Healing Brush",                                                      \
      "Auch bekannt als: Bereichsreparatur-Pinsel", "Aussi appelé : Correcteur localisé",                  \
      "También llamado: Pincel corrector puntual", "Más néven: Foltjavító ecset",                          \
      "Známe aj ako: Bodový korekčný štetec", "Numit și: Pensulă de corectare punctuală")                  \
    X(alias_patch, "Also called: Patch tool", "Auch bekannt als: Ausbessern-Werkzeug",                     \
      "Aussi appelé : Outil Pièce", "También llamado: Herramienta Parche",                                 \
      "Más néven: Foltozó eszköz", "Známe aj ako: Nástroj Záplata",                                        \
      "Numit și: Instrumentul Petic")                                                                      \
    X(alias_clone, "Also called: Clone Stamp", "Auch bekannt als: Kopierstempel",                          \
      "Aussi appelé : Tampon de duplication", "También llamado: Tampón de clonar",                         \
      "Más néven: Klónbélyegző", "Známe aj ako: Klonovacia pečiatka",                                      \
      "Numit și: Ștampilă de clonare")                                                                     \
    X(alias_recolour, "Also called: Color Replacement",                                                    \
      "Auch bekannt als: Farbe-ersetzen-Werkzeug", "Aussi appelé : Remplacement de couleur",               \
      "También llamado: Sustitución de color", "Más néven: Színcsere",                                     \
      "Známe aj ako: Nahradenie farby", "Numit și: Înlocuire de culoare")                                  \
    X(alias_paint_back, "Also called: History Brush", "Auch bekannt als: Protokoll-Pinsel",                \
      "Aussi appelé : Forme d’historique", "También llamado: Pincel de historia",                          \
      "Más néven: Előzmény ecset", "Známe aj ako: Štetec histórie",                                        \
      "Numit și: Pensulă de istoric")                                                                      \
    X(alias_erase_bg, "Also called: Background Eraser",                                                    \
      "Auch bekannt als: Hintergrund-Radiergummi", "Aussi appelé : Gomme d’arrière-plan",                  \
      "También llamado: Borrador de fondos", "Más néven: Háttérradír",                                     \
      "Známe aj ako: Guma pozadia", "Numit și: Radieră de fundal")                                         \
    X(alias_erase_similar, "Also called: Magic Eraser", "Auch bekannt als: Magischer Radiergummi",         \
      "Aussi appelé : Gomme magique", "También llamado: Borrador mágico",                                  \
      "Más néven: Varázsradír", "Známe aj ako: Čarovná guma", "Numit și: Radieră magică")                  \
    X(alias_fill, "Also called: Paint Bucket", "Auch bekannt als: Füllwerkzeug",                           \
      "Aussi appelé : Pot de peinture", "También llamado: Bote de pintura",                                \
      "Más néven: Festékesvödör", "Známe aj ako: Vedro s farbou", "Numit și: Găleată cu vopsea")           \
    X(alias_smudge, "Also called: Smudge tool", "Auch bekannt als: Wischfinger",                           \
      "Aussi appelé : Outil Doigt", "También llamado: Herramienta Dedo",                                   \
      "Más néven: Elkenő eszköz", "Známe aj ako: Nástroj Rozmazanie",                                      \
      "Numit și: Instrumentul Deget")                                                                      \
    X(alias_lighten, "Also called: Dodge tool", "Auch bekannt als: Abwedler",                              \
      "Aussi appelé : Outil Densité −", "También llamado: Herramienta Sobreexponer",                       \
      "Más néven: Világosító eszköz", "Známe aj ako: Nástroj Zosvetlenie",                                 \
      "Numit și: Instrumentul Luminare")                                                                   \
    X(alias_darken, "Also called: Burn tool", "Auch bekannt als: Nachbelichter",                           \
      "Aussi appelé : Outil Densité +", "También llamado: Herramienta Subexponer",                         \
      "Más néven: Sötétítő eszköz", "Známe aj ako: Nástroj Stmavenie",                                     \
      "Numit și: Instrumentul Ardere")                                                                     \
    X(alias_colour_strength, "Also called: Sponge tool", "Auch bekannt als: Schwamm",                      \
      "Aussi appelé : Outil Éponge", "También llamado: Herramienta Esponja",                               \
      "Más néven: Szivacs eszköz", "Známe aj ako: Nástroj Špongia",                                        \
      "Numit și: Instrumentul Burete")                                                                     \
    X(alias_edit_points, "Direct Selection", "Direktauswahl", "Sélection directe",                         \
      "Selección directa", "Közvetlen kijelölés", "Priamy výber", "Selecție directă")                      \
    X(alias_add_point, "Add Anchor Point", "Ankerpunkt hinzufügen", "Ajout de point d’ancrage",            \
      "Añadir punto de ancla", "Horgonypont hozzáadása", "Pridať kotviaci bod",                            \
      "Adăugare punct de ancorare")                                                                        \
    X(alias_delete_point, "Delete Anchor Point", "Ankerpunkt löschen",                                     \
      "Suppression de point d’ancrage", "Eliminar punto de ancla", "Horgonypont törlése",                  \
      "Odstrániť kotviaci bod", "Ștergere punct de ancorare")

namespace l10n {
L10N_DECLARE_GROUP(ToolTexts, L10N_TOOL_TEXTS);
extern const Table<ToolTexts> tool_table;
inline const ToolTexts& tools() {
    return tool_table.current();
}
}  // namespace l10n
