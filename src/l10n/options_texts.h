#pragma once
// Texts of the tool options bar: the controls of every tool and of liquify and the free
// transform, their tooltips and segment names.
#include "l10n/l10n.h"

#define L10N_OPTIONS_TEXTS(X)                                                                               \
    X(new_selection, "New selection", "Neue Auswahl", "Nouvelle sélection", "Nueva selección",              \
      "Új kijelölés", "Nový výber", "Selecție nouă")                                                        \
    X(add_selection, "Add to the selection", "Zur Auswahl hinzufügen", "Ajouter à la sélection",            \
      "Añadir a la selección", "Hozzáadás a kijelöléshez", "Pridať k výberu",                               \
      "Adaugă la selecție")                                                                                 \
    X(subtract_selection, "Take away from the selection", "Von der Auswahl abziehen",                       \
      "Retirer de la sélection", "Quitar de la selección", "Elvétel a kijelölésből",                        \
      "Odobrať z výberu", "Scade din selecție")                                                             \
    X(intersect_selection, "Keep the overlap", "Nur die Überschneidung behalten",                           \
      "Garder le chevauchement", "Conservar la intersección", "Csak az átfedés megtartása",                 \
      "Ponechať prekrytie", "Păstrează suprapunerea")                                                       \
    X(selection_mode, "Selection mode", "Auswahlmodus", "Mode de sélection", "Modo de selección",           \
      "Kijelölési mód", "Režim výberu", "Mod de selecție")                                                  \
    X(soft_edge, "Soft edge", "Weiche Kante", "Bord adouci", "Borde suave", "Lágy szél",                    \
      "Mäkký okraj", "Margine moale")                                                                       \
    X(size, "Size", "Größe", "Taille", "Tamaño", "Méret", "Veľkosť", "Mărime")                              \
    X(smooth_edges, "Smooth edges", "Glatte Kanten", "Bords lissés", "Bordes suaves",                       \
      "Sima szélek", "Hladké okraje", "Margini netede")                                                     \
    X(smooth_edges_tip, "Soften jagged steps along curved edges. Also called: anti-alias.",                 \
      "Glättet Treppenstufen an gebogenen Kanten. Auch genannt: Glätten.",                                  \
      "Adoucit les marches sur les bords courbes. Aussi appelé : lissage.",                                 \
      "Suaviza los escalones de los bordes curvos. También llamado: suavizado.",                            \
      "Elsimítja a lépcsőket az íves széleken. Más néven: élsimítás.",                                      \
      "Zjemní schodíky na zakrivených okrajoch. Známe aj ako: vyhladzovanie.",                              \
      "Netezește treptele de pe marginile curbe. Numit și: anti-aliasing.")                                 \
    X(refine_edge, "Refine edge", "Kante verbessern", "Améliorer le contour",                               \
      "Perfeccionar borde", "Él finomítása", "Upresniť okraj", "Rafinează marginea")                        \
    X(subject_tip_model,                                                                                    \
      "Finds the main subject with the subject model downloaded to this computer.",                         \
      "Findet das Hauptmotiv mit dem auf diesen Computer geladenen Motivmodell.",                           \
      "Trouve le sujet principal avec le modèle de sujet téléchargé sur cet ordinateur.",                   \
      "Encuentra el sujeto principal con el modelo de sujetos descargado en este equipo.",                  \
      "Megkeresi a fő témát a számítógépre letöltött témamodellel.",                                        \
      "Nájde hlavný objekt pomocou modelu objektov stiahnutého do tohto počítača.",                         \
      "Găsește subiectul principal cu modelul de subiecte descărcat pe acest computer.")                    \
    X(subject_tip_simple,                                                                                   \
      "Uses a simpler method on this computer: finds what stands out from the colours along the "           \
      "picture's edges, so it works best on plain backgrounds.",                                            \
      "Nutzt auf diesem Computer ein einfacheres Verfahren: Es findet, was sich von den Farben "            \
      "an den Bildrändern abhebt, und wirkt daher am besten vor schlichtem Hintergrund.",                   \
      "Utilise une méthode plus simple sur cet ordinateur : trouve ce qui se détache des "                \
      "couleurs des bords de l’image, et fonctionne donc mieux sur un fond uni.",                           \
      "Usa un método más sencillo en este equipo: encuentra lo que destaca de los colores de los "        \
      "bordes de la imagen, por lo que funciona mejor con fondos lisos.",                                   \
      "Egyszerűbb módszert használ ezen a gépen: azt keresi, ami elüt a kép széleinek színeitől, " \
      "ezért egyszínű háttéren működik a legjobban.",                                                       \
      "Na tomto počítači používa jednoduchší spôsob: nájde to, čo vyniká z farieb pri okrajoch " \
      "obrázka, preto funguje najlepšie na jednoduchom pozadí.",                                            \
      "Folosește o metodă mai simplă pe acest computer: găsește ce iese în evidență față de "     \
      "culorile de pe marginile imaginii, deci funcționează cel mai bine pe fundaluri simple.")             \
    X(remove_background_tip,                                                                                \
      "Finds the subject and hides everything else with a mask, so the background can come back.",          \
      "Findet das Motiv und blendet alles andere mit einer Maske aus, sodass der Hintergrund "              \
      "zurückkommen kann.",                                                                                 \
      "Trouve le sujet et masque tout le reste, pour que l’arrière-plan puisse revenir.",                   \
      "Encuentra el sujeto y oculta todo lo demás con una máscara, para que el fondo pueda "              \
      "volver.",                                                                                            \
      "Megkeresi a témát, és minden mást maszkkal elrejt, így a háttér visszahozható.",                     \
      "Nájde objekt a všetko ostatné skryje maskou, takže pozadie sa môže vrátiť.",                         \
      "Găsește subiectul și ascunde restul cu o mască, ca fundalul să poată reveni.")                       \
    X(flip_h, "Mirror layer left to right", "Ebene waagerecht spiegeln",                                    \
      "Retourner le calque de gauche à droite", "Reflejar la capa de izquierda a derecha",                  \
      "Réteg tükrözése balról jobbra", "Zrkadliť vrstvu zľava doprava",                                     \
      "Oglindește stratul de la stânga la dreapta")                                                         \
    X(flip_v, "Mirror layer top to bottom", "Ebene senkrecht spiegeln",                                     \
      "Retourner le calque de haut en bas", "Reflejar la capa de arriba abajo",                             \
      "Réteg tükrözése fentről lefelé", "Zrkadliť vrstvu zhora nadol",                                      \
      "Oglindește stratul de sus în jos")                                                                   \
    X(shape, "Shape", "Form", "Forme", "Forma", "Forma", "Tvar", "Formă")                                   \
    X(free, "Free", "Frei", "Libre", "Libre", "Szabad", "Voľný", "Liber")                                   \
    X(straighten, "Straighten", "Begradigen", "Redresser", "Enderezar", "Kiegyenesítés",                    \
      "Vyrovnať", "Îndreptare")                                                                             \
    X(delete_outside, "Delete outside", "Außen löschen", "Supprimer l’extérieur",                           \
      "Eliminar el exterior", "Külső rész törlése", "Odstrániť zvonka", "Șterge exteriorul")                \
    X(delete_outside_tip,                                                                                   \
      "Throw away what lies outside the frame. Off keeps it hidden past the edge.",                         \
      "Verwirft, was außerhalb des Rahmens liegt. Aus: Es bleibt verborgen jenseits des Rands "            \
      "erhalten.",                                                                                          \
      "Jette ce qui est hors du cadre. Désactivé, il reste caché au-delà du bord.",                         \
      "Descarta lo que queda fuera del marco. Desactivado, queda oculto más allá del borde.",               \
      "Eldobja, ami a kereten kívül esik. Kikapcsolva a szélen túl rejtve megmarad.",                       \
      "Zahodí, čo leží mimo rámu. Vypnuté to ponechá skryté za okrajom.",                                   \
      "Aruncă ce se află în afara cadrului. Oprit, rămâne ascuns dincolo de margine.")                      \
    X(cancel_esc, "Cancel (Esc)", "Abbrechen (Esc)", "Annuler (Échap)", "Cancelar (Esc)",                   \
      "Mégse (Esc)", "Zrušiť (Esc)", "Anulare (Esc)")                                                       \
    X(crop, "Crop", "Zuschneiden", "Recadrer", "Recortar", "Körbevágás", "Orezať", "Decupează")             \
    X(straight, "Straight", "Gerade", "Droit", "Recto", "Egyenes", "Priamy", "Drept")                       \
    X(round, "Round", "Rund", "Rond", "Redondo", "Kör", "Kruhový", "Rotund")                                \
    X(mirrored, "Mirrored", "Gespiegelt", "Réfléchi", "Reflejado", "Tükrözött", "Zrkadlový",                \
      "Oglindit")                                                                                           \
    X(fade_out, "Fade out", "Ausblenden", "Fondu", "Desvanecer", "Elhalványulás", "Vyblednúť",              \
      "Estompare")                                                                                          \
    X(fade_out_tip, "Blend from the main colour into see-through instead of the second colour.",            \
      "Blendet von der Hauptfarbe ins Durchsichtige über statt in die Zweitfarbe.",                         \
      "Passe de la couleur principale à la transparence au lieu de la seconde couleur.",                    \
      "Pasa del color principal a transparente en lugar del segundo color.",                                \
      "A fő színből átlátszóba vált a második szín helyett.",                                               \
      "Prechádza z hlavnej farby do priehľadnej namiesto druhej farby.",                                    \
      "Trece de la culoarea principală la transparent în loc de a doua culoare.")                           \
    X(opacity, "Opacity", "Deckkraft", "Opacité", "Opacidad", "Átlátszatlanság", "Krytie",                  \
      "Opacitate")                                                                                          \
    X(no_path, "No path yet: click on the picture to start one.",                                           \
      "Noch kein Pfad: Klicken Sie ins Bild, um einen zu beginnen.",                                        \
      "Pas encore de tracé : cliquez sur l’image pour en commencer un.",                                    \
      "Aún no hay trazado: haga clic en la imagen para empezar uno.",                                       \
      "Még nincs útvonal: kattintson a képre egy új kezdéséhez.",                                           \
      "Zatiaľ žiadna cesta: kliknutím na obrázok ju začnete.",                                              \
      "Încă nu există un traseu: faceți clic pe imagine pentru a începe unul.")                             \
    X(make_selection, "Make a selection", "Auswahl erstellen", "Créer une sélection",                       \
      "Crear una selección", "Kijelölés készítése", "Vytvoriť výber", "Creează o selecție")                 \
    X(fill, "Fill", "Füllen", "Remplir", "Rellenar", "Kitöltés", "Vyplniť", "Umple")                        \
    X(outline, "Outline", "Kontur", "Contour", "Contorno", "Körvonal", "Obrys", "Contur")                   \
    X(make_shape, "Make a shape", "Form erstellen", "Créer une forme", "Crear una forma",                   \
      "Alakzat készítése", "Vytvoriť tvar", "Creează o formă")                                              \
    X(clear, "Clear", "Löschen", "Effacer", "Borrar", "Törlés", "Vymazať", "Șterge")                        \
    X(hardness, "Hardness", "Härte", "Dureté", "Dureza", "Keménység", "Tvrdosť", "Duritate")                \
    X(strength, "Strength", "Stärke", "Intensité", "Intensidad", "Erősség", "Sila", "Intensitate")          \
    X(flow, "Flow", "Fluss", "Flux", "Flujo", "Áramlás", "Tok", "Flux")                                     \
    X(steady, "Steady", "Ruhig", "Stabilité", "Estabilidad", "Nyugodt vonal", "Stabilita",                  \
      "Stabilitate")                                                                                        \
    X(mix_mode, "Mix mode", "Mischmodus", "Mode de mélange", "Modo de mezcla", "Keverési mód",              \
      "Režim miešania", "Mod de amestec")                                                                   \
    X(mix_mode_tip,                                                                                         \
      "How the paint mixes with the picture under it: Normal covers it, Multiply darkens, Screen "          \
      "lightens. Also called: Blend mode.",                                                                 \
      "Wie sich die Farbe mit dem Bild darunter mischt: Normal deckt es ab, Multiplizieren "                \
      "dunkelt ab, Negativ multiplizieren hellt auf. Auch genannt: Füllmethode.",                           \
      "Comment la peinture se mêle à l’image dessous : Normal la couvre, Produit assombrit, "           \
      "Superposition inverse éclaircit. Aussi appelé : mode de fusion.",                                    \
      "Cómo se mezcla la pintura con la imagen de debajo: Normal la cubre, Multiplicar oscurece, "         \
      "Trama aclara. También llamado: modo de fusión.",                                                     \
      "Hogyan keveredik a festék az alatta lévő képpel: a Normál eltakarja, a Szorzás sötétít, a " \
      "Szita világosít. Más néven: keverési mód.",                                                          \
      "Ako sa farba mieša s obrázkom pod ňou: Normálny ho zakryje, Násobiť stmaví, Zosvetliť "      \
      "zosvetlí. Známe aj ako: režim prelínania.",                                                          \
      "Cum se amestecă vopseaua cu imaginea de dedesubt: Normal o acoperă, Multiplicare "                 \
      "întunecă, Ecran luminează. Numit și: mod de amestecare.")                                            \
    X(keep_offset, "Keep the offset", "Abstand beibehalten", "Garder le décalage",                          \
      "Mantener el desplazamiento", "Eltolás megtartása", "Zachovať posun", "Păstrează decalajul")          \
    X(keep_offset_tip, "Each new stroke keeps copying from the same distance and direction.",               \
      "Jeder neue Strich kopiert weiter aus demselben Abstand und derselben Richtung.",                     \
      "Chaque nouveau trait continue de copier depuis la même distance et la même direction.",              \
      "Cada trazo nuevo sigue copiando desde la misma distancia y dirección.",                              \
      "Minden új vonás ugyanabból a távolságból és irányból másol tovább.",                                 \
      "Každý nový ťah kopíruje z rovnakej vzdialenosti a smeru.",                                           \
      "Fiecare tușă nouă copiază în continuare de la aceeași distanță și direcție.")                        \
    X(all_layers, "All layers", "Alle Ebenen", "Tous les calques", "Todas las capas",                       \
      "Minden réteg", "Všetky vrstvy", "Toate straturile")                                                  \
    X(all_layers_tip, "Look at the whole picture, not only the selected layer.",                            \
      "Das ganze Bild betrachten, nicht nur die gewählte Ebene.",                                           \
      "Regarder toute l’image, pas seulement le calque choisi.",                                            \
      "Mirar toda la imagen, no solo la capa seleccionada.",                                                \
      "Az egész képet nézi, nem csak a kijelölt réteget.",                                                  \
      "Pozerať sa na celý obrázok, nielen na vybranú vrstvu.",                                              \
      "Privește întreaga imagine, nu doar stratul selectat.")                                               \
    X(range, "Range", "Bereich", "Plage", "Rango", "Tartomány", "Rozsah", "Interval")                       \
    X(shadows, "Shadows", "Tiefen", "Ombres", "Sombras", "Árnyékok", "Tiene", "Umbre")                      \
    X(midtones, "Midtones", "Mitteltöne", "Tons moyens", "Medios tonos", "Középtónusok",                    \
      "Stredné tóny", "Tonuri medii")                                                                       \
    X(highlights, "Highlights", "Lichter", "Hautes lumières", "Iluminaciones", "Csúcsfények",               \
      "Svetlá", "Lumini")                                                                                   \
    X(more_colour, "More colour", "Mehr Farbe", "Plus de couleur", "Más color", "Több szín",                \
      "Viac farby", "Mai multă culoare")                                                                    \
    X(less_colour, "Less colour", "Weniger Farbe", "Moins de couleur", "Menos color",                       \
      "Kevesebb szín", "Menej farby", "Mai puțină culoare")                                                 \
    X(mode, "Mode", "Modus", "Mode", "Modo", "Mód", "Režim", "Mod")                                         \
    X(painting_mask, "Painting the mask", "Maske wird bemalt", "Peinture du masque",                        \
      "Pintando la máscara", "Maszk festése", "Maľuje sa maska", "Se pictează masca")                       \
    X(touching_only, "Touching only", "Nur zusammenhängend", "Contigu uniquement",                          \
      "Solo contiguo", "Csak összefüggő", "Len súvislé", "Doar alăturat")                                   \
    X(touching_only_tip, "Only the area connected to where you click. Also called: contiguous.",            \
      "Nur der Bereich, der mit der Klickstelle verbunden ist. Auch genannt: benachbart.",                  \
      "Seulement la zone reliée à l’endroit du clic. Aussi appelé : contigu.",                              \
      "Solo la zona conectada con donde hace clic. También llamado: contiguo.",                             \
      "Csak a kattintás helyéhez kapcsolódó terület. Más néven: összefüggő.",                               \
      "Len oblasť spojená s miestom kliknutia. Známe aj ako: súvislé.",                                     \
      "Doar zona legată de locul unde faceți clic. Numit și: contiguu.")                                    \
    X(font, "Font", "Schrift", "Police", "Fuente", "Betűtípus", "Písmo", "Font")                            \
    X(font_tip, "Pick from the fonts on this computer.",                                                    \
      "Aus den Schriften auf diesem Computer wählen.",                                                      \
      "Choisir parmi les polices de cet ordinateur.", "Elegir entre las fuentes de este equipo.",           \
      "Válasszon a számítógép betűtípusai közül.", "Vyberte z písiem v tomto počítači.",                    \
      "Alegeți dintre fonturile de pe acest computer.")                                                     \
    X(bold, "Bold", "Fett", "Gras", "Negrita", "Félkövér", "Tučné", "Aldin")                                \
    X(italic, "Italic", "Kursiv", "Italique", "Cursiva", "Dőlt", "Kurzíva", "Cursiv")                       \
    X(alignment, "Alignment", "Ausrichtung", "Alignement", "Alineación", "Igazítás", "Zarovnanie",          \
      "Aliniere")                                                                                           \
    X(align_left, "Left", "Links", "Gauche", "Izquierda", "Balra", "Vľavo", "Stânga")                       \
    X(align_centre, "Centre", "Mitte", "Centre", "Centro", "Középre", "Na stred", "Centru")                 \
    X(align_right, "Right", "Rechts", "Droite", "Derecha", "Jobbra", "Vpravo", "Dreapta")                   \
    X(rectangle, "Rectangle", "Rechteck", "Rectangle", "Rectángulo", "Téglalap", "Obdĺžnik",                \
      "Dreptunghi")                                                                                         \
    X(rounded_rectangle, "Rounded rectangle", "Abgerundetes Rechteck", "Rectangle arrondi",                 \
      "Rectángulo redondeado", "Lekerekített téglalap", "Zaoblený obdĺžnik",                                \
      "Dreptunghi rotunjit")                                                                                \
    X(ellipse, "Ellipse", "Ellipse", "Ellipse", "Elipse", "Ellipszis", "Elipsa", "Elipsă")                  \
    X(polygon, "Polygon", "Vieleck", "Polygone", "Polígono", "Sokszög", "Mnohouholník", "Poligon")          \
    X(line, "Line", "Linie", "Ligne", "Línea", "Vonal", "Čiara", "Linie")                                   \
    X(shape_fill_tip, "Fill the shape with the main colour.",                                               \
      "Die Form mit der Hauptfarbe füllen.", "Remplir la forme avec la couleur principale.",                \
      "Rellenar la forma con el color principal.", "Az alakzat kitöltése a fő színnel.",                    \
      "Vyplniť tvar hlavnou farbou.", "Umple forma cu culoarea principală.")                                \
    X(shape_outline_tip, "Draw an outline in the second colour.",                                           \
      "Eine Kontur in der Zweitfarbe zeichnen.", "Tracer un contour dans la seconde couleur.",              \
      "Dibujar un contorno con el segundo color.", "Körvonal rajzolása a második színnel.",                 \
      "Nakresliť obrys druhou farbou.", "Desenează un contur cu a doua culoare.")                           \
    X(outline_width, "Outline width", "Konturbreite", "Épaisseur du contour",                               \
      "Grosor del contorno", "Körvonal vastagsága", "Hrúbka obrysu", "Grosimea conturului")                 \
    X(dashed, "Dashed", "Gestrichelt", "Pointillé", "Discontinuo", "Szaggatott", "Prerušovaný",             \
      "Întrerupt")                                                                                          \
    X(corner_radius, "Corner radius", "Eckenradius", "Rayon des coins", "Radio de esquina",                 \
      "Sarokkerekítés", "Polomer rohov", "Raza colțurilor")                                                 \
    X(sides, "Sides", "Seiten", "Côtés", "Lados", "Oldalak", "Strany", "Laturi")                            \
    X(box, "Box", "Rahmen", "Cadre", "Caja", "Keret", "Rámik", "Cadru")                                     \
    X(angle, "Angle", "Winkel", "Angle", "Ángulo", "Szög", "Uhol", "Unghi")                                 \
    X(perspective, "Perspective", "Perspektive", "Perspective", "Perspectiva", "Perspektíva",               \
      "Perspektíva", "Perspectivă")                                                                         \
    X(perspective_tip,                                                                                      \
      "Moving a corner moves its neighbour the opposite way, like tilting the picture.",                    \
      "Eine Ecke zu bewegen bewegt ihre Nachbarin in die Gegenrichtung, als würde das Bild "               \
      "gekippt.",                                                                                           \
      "Déplacer un coin déplace son voisin dans l’autre sens, comme si l’image basculait.",                 \
      "Mover una esquina mueve su vecina en sentido contrario, como si se inclinara la imagen.",            \
      "Egy sarok mozgatása a szomszédját ellenkező irányba mozdítja, mintha megdöntené a képet.",           \
      "Posun rohu posunie jeho suseda opačným smerom, akoby sa obrázok naklonil.",                          \
      "Mutarea unui colț îl mută pe vecinul său în sens opus, ca și cum ați înclina imaginea.")             \
    X(apply_enter, "Apply (Enter)", "Anwenden (Eingabe)", "Appliquer (Entrée)", "Aplicar (Intro)",          \
      "Alkalmaz (Enter)", "Použiť (Enter)", "Aplică (Enter)")                                               \
    X(liquify, "Liquify", "Verflüssigen", "Fluidité", "Licuar", "Folyósítás", "Skvapalniť",                 \
      "Lichefiere")                                                                                         \
    X(push, "Push", "Schieben", "Pousser", "Empujar", "Tolás", "Posunúť", "Împinge")                        \
    X(twirl, "Twirl", "Strudel", "Tourbillon", "Remolino", "Örvény", "Vír", "Răsucire")                     \
    X(pinch, "Pinch", "Zusammenziehen", "Pincer", "Contraer", "Összehúzás", "Stiahnuť", "Strânge")          \
    X(bloat, "Bloat", "Aufblasen", "Dilater", "Inflar", "Felfúvás", "Nafúknuť", "Umflă")                    \
    X(restore, "Restore", "Zurückholen", "Restaurer", "Restaurar", "Visszaállítás", "Obnoviť",              \
      "Restabilește")                                                                                       \
    X(push_tip, "Moves the picture along with the brush. Also called: forward warp.",                       \
      "Schiebt das Bild mit dem Pinsel mit. Auch genannt: Vorwärts-Krümmen.",                               \
      "Déplace l’image avec le pinceau. Aussi appelé : déformation avant.",                                 \
      "Mueve la imagen junto con el pincel. También llamado: deformar hacia delante.",                      \
      "Az ecsettel együtt mozgatja a képet. Más néven: előre torzítás.",                                    \
      "Posúva obrázok spolu so štetcom. Známe aj ako: deformácia vpred.",                                   \
      "Mută imaginea odată cu pensula. Numit și: deformare înainte.")                                       \
    X(twirl_tip, "Turns the picture under the brush around its middle.",                                    \
      "Dreht das Bild unter dem Pinsel um dessen Mitte.",                                                   \
      "Fait tourner l’image sous le pinceau autour de son centre.",                                         \
      "Gira la imagen bajo el pincel alrededor de su centro.",                                              \
      "Elforgatja az ecset alatti képet a közepe körül.",                                                   \
      "Otáča obrázok pod štetcom okolo jeho stredu.",                                                       \
      "Rotește imaginea de sub pensulă în jurul centrului ei.")                                             \
    X(pinch_tip, "Draws the picture in towards the middle of the brush. Also called: pucker.",              \
      "Zieht das Bild zur Mitte des Pinsels hin. Auch genannt: Zusammenziehen.",                            \
      "Attire l’image vers le centre du pinceau. Aussi appelé : contraction.",                              \
      "Atrae la imagen hacia el centro del pincel. También llamado: fruncir.",                              \
      "A képet az ecset közepe felé húzza. Más néven: összehúzás.",                                         \
      "Vťahuje obrázok k stredu štetca. Známe aj ako: zvraštenie.",                                         \
      "Trage imaginea spre mijlocul pensulei. Numit și: încrețire.")                                        \
    X(bloat_tip, "Pushes the picture out from the middle of the brush.",                                    \
      "Drückt das Bild von der Mitte des Pinsels nach außen.",                                              \
      "Repousse l’image depuis le centre du pinceau.",                                                      \
      "Empuja la imagen hacia fuera desde el centro del pincel.",                                           \
      "A képet az ecset közepétől kifelé tolja.", "Vytláča obrázok zo stredu štetca von.",                  \
      "Împinge imaginea în afară din mijlocul pensulei.")                                                   \
    X(restore_tip,                                                                                          \
      "Brings the picture under the brush back to how it was. Also called: reconstruct.",                   \
      "Bringt das Bild unter dem Pinsel in den alten Zustand zurück. Auch genannt: "                       \
      "Rekonstruieren.",                                                                                    \
      "Ramène l’image sous le pinceau à son état d’origine. Aussi appelé : reconstruction.",                \
      "Devuelve la imagen bajo el pincel a como estaba. También llamado: reconstruir.",                     \
      "Az ecset alatti képet visszaállítja az eredetire. Más néven: rekonstrukció.",                        \
      "Vráti obrázok pod štetcom do pôvodného stavu. Známe aj ako: rekonštrukcia.",                         \
      "Readuce imaginea de sub pensulă la cum era. Numit și: reconstruire.")                                \
    X(start_over, "Start over", "Neu beginnen", "Recommencer", "Empezar de nuevo", "Újrakezdés",            \
      "Začať odznova", "Ia de la capăt")

namespace l10n {
L10N_DECLARE_GROUP(OptionsTexts, L10N_OPTIONS_TEXTS);
extern const Table<OptionsTexts> options_table;
inline const OptionsTexts& options() {
    return options_table.current();
}
}  // namespace l10n
