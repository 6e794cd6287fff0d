#pragma once
// Labels of the editor's menu bar that the shell's texts do not already hold.
#include "l10n/l10n.h"

#define L10N_MENU_TEXTS(X)                                                                         \
    X(edit, "Edit", "Bearbeiten", "Édition", "Edición", "Szerkesztés", "Upraviť", "Editare")       \
    X(image, "Image", "Bild", "Image", "Imagen", "Kép", "Obrázok", "Imagine")                      \
    X(layer, "Layer", "Ebene", "Calque", "Capa", "Réteg", "Vrstva", "Strat")                       \
    X(select, "Select", "Auswahl", "Sélection", "Selección", "Kijelölés", "Výber", "Selecție")     \
    X(filter, "Filter", "Filter", "Filtre", "Filtro", "Szűrő", "Filter", "Filtru")                 \
    X(new_picture, "New Picture…", "Neues Bild…", "Nouvelle image…", "Nueva imagen…", "Új kép…",   \
      "Nový obrázok…", "Imagine nouă…")                                                            \
    X(show_start, "Show Start Screen", "Startbildschirm zeigen", "Afficher l’écran d’accueil",     \
      "Mostrar la pantalla de inicio", "Kezdőképernyő megjelenítése", "Zobraziť úvodnú obrazovku", \
      "Afișează ecranul de start")                                                                 \
    X(open, "Open…", "Öffnen…", "Ouvrir…", "Abrir…", "Megnyitás…", "Otvoriť…", "Deschide…")        \
    X(open_recent, "Open Recent", "Zuletzt geöffnet", "Ouvrir un fichier récent",                  \
      "Abrir reciente", "Legutóbbi megnyitása", "Otvoriť nedávne", "Deschide recente")             \
    X(save, "Save", "Speichern", "Enregistrer", "Guardar", "Mentés", "Uložiť", "Salvează")         \
    X(save_as, "Save As…", "Speichern unter…", "Enregistrer sous…", "Guardar como…",               \
      "Mentés másként…", "Uložiť ako…", "Salvează ca…")                                            \
    X(revert, "Revert to Saved", "Auf Gespeichertes zurücksetzen",                                 \
      "Revenir à la version enregistrée", "Volver a lo guardado", "Visszaállítás a mentettre",     \
      "Vrátiť na uložené", "Revino la versiunea salvată")                                          \
    X(duplicate_picture, "Duplicate Picture", "Bild duplizieren", "Dupliquer l’image",             \
      "Duplicar imagen", "Kép kettőzése", "Duplikovať obrázok", "Duplică imaginea")                \
    X(place, "Place a Picture…", "Bild platzieren…", "Placer une image…", "Colocar una imagen…",   \
      "Kép elhelyezése…", "Umiestniť obrázok…", "Plasează o imagine…")                             \
    X(export_menu, "Export…", "Exportieren…", "Exporter…", "Exportar…", "Exportálás…",             \
      "Exportovať…", "Exportă…")                                                                   \
    X(quick_export, "Quick Export as PNG", "Schnell als PNG exportieren", "Export rapide en PNG",  \
      "Exportación rápida como PNG", "Gyors exportálás PNG-be", "Rýchly export do PNG",            \
      "Export rapid ca PNG")                                                                       \
    X(undo, "Undo", "Rückgängig", "Annuler", "Deshacer", "Visszavonás", "Späť", "Anulează")        \
    X(redo, "Redo", "Wiederholen", "Rétablir", "Rehacer", "Újra", "Znova", "Refă")                 \
    X(cut, "Cut", "Ausschneiden", "Couper", "Cortar", "Kivágás", "Vystrihnúť", "Decupează")        \
    X(copy, "Copy", "Kopieren", "Copier", "Copiar", "Másolás", "Kopírovať", "Copiază")             \
    X(copy_merged, "Copy Everything Visible", "Alles Sichtbare kopieren",                          \
      "Copier tout ce qui est visible", "Copiar todo lo visible", "Minden látható másolása",       \
      "Kopírovať všetko viditeľné", "Copiază tot ce este vizibil")                                 \
    X(paste, "Paste", "Einfügen", "Coller", "Pegar", "Beillesztés", "Vložiť", "Lipește")           \
    X(delete_menu, "Delete", "Löschen", "Supprimer", "Eliminar", "Törlés", "Odstrániť", "Șterge")  \
    X(fill, "Fill…", "Füllen…", "Remplir…", "Rellenar…", "Kitöltés…", "Vyplniť…", "Umple…")        \
    X(content_fill, "Fill from Surroundings", "Aus der Umgebung füllen",                           \
      "Remplir d’après les alentours", "Rellenar con el entorno", "Kitöltés a környezetből",       \
      "Vyplniť z okolia", "Umple din împrejurimi")                                                 \
    X(outline_selection, "Outline Selection…", "Auswahl umranden…", "Contourer la sélection…",     \
      "Contornear la selección…", "Kijelölés körvonalazása…", "Obrysovať výber…",                  \
      "Conturează selecția…")                                                                      \
    X(free_transform, "Free transform", "Frei transformieren", "Transformation libre",             \
      "Transformación libre", "Szabad alakítás", "Voľná transformácia", "Transformare liberă")     \
    X(numeric_transform, "Move and Turn by Numbers…", "Nach Zahlen verschieben und drehen…",       \
      "Déplacer et tourner par valeurs…", "Mover y girar con números…",                            \
      "Mozgatás és forgatás számokkal…", "Posunúť a otočiť podľa čísel…",                          \
      "Mută și rotește după valori…")                                                              \
    X(mirror_layer_h, "Mirror layer left to right", "Ebene links-rechts spiegeln",                 \
      "Retourner le calque de gauche à droite", "Reflejar la capa de izquierda a derecha",         \
      "Réteg tükrözése balról jobbra", "Zrkadliť vrstvu zľava doprava",                            \
      "Oglindește stratul de la stânga la dreapta")                                                \
    X(mirror_layer_v, "Mirror layer top to bottom", "Ebene oben-unten spiegeln",                   \
      "Retourner le calque de haut en bas", "Reflejar la capa de arriba abajo",                    \
      "Réteg tükrözése fentről lefelé", "Zrkadliť vrstvu zhora nadol",                             \
      "Oglindește stratul de sus în jos")                                                          \
    X(adjustments, "Adjustments", "Korrekturen", "Réglages", "Ajustes", "Korrekciók", "Úpravy",    \
      "Ajustări")                                                                                  \
    X(colours, "Colours", "Farben", "Couleurs", "Colores", "Színek", "Farby", "Culori")            \
    X(picture_size, "Picture Size…", "Bildgröße…", "Taille de l’image…", "Tamaño de imagen…",      \
      "Képméret…", "Veľkosť obrázka…", "Dimensiunea imaginii…")                                    \
    X(canvas_size, "Canvas Size…", "Arbeitsfläche…", "Taille de la zone de travail…",              \
      "Tamaño del lienzo…", "Vászonméret…", "Veľkosť plátna…", "Dimensiunea pânzei…")              \
    X(turn_and_mirror, "Turn and Mirror", "Drehen und spiegeln", "Tourner et retourner",           \
      "Girar y reflejar", "Forgatás és tükrözés", "Otočiť a zrkadliť", "Rotire și oglindire")      \
    X(crop_to_selection, "Crop to Selection", "Auf Auswahl zuschneiden",                           \
      "Recadrer sur la sélection", "Recortar a la selección", "Körbevágás a kijelölésre",          \
      "Orezať na výber", "Decupează la selecție")                                                  \
    X(trim, "Trim See-through Edges", "Durchsichtige Ränder abschneiden",                          \
      "Rogner les bords transparents", "Recortar los bordes transparentes",                        \
      "Átlátszó szélek levágása", "Orezať priehľadné okraje", "Taie marginile transparente")       \
    X(auto_tone, "Auto tone", "Autom. Tonwert", "Tons automatiques", "Tono automático",            \
      "Automatikus tónus", "Automatický tón", "Ton automat")                                       \
    X(auto_contrast, "Auto contrast", "Autom. Kontrast", "Contraste automatique",                  \
      "Contraste automático", "Automatikus kontraszt", "Automatický kontrast", "Contrast automat") \
    X(auto_colour, "Auto colour", "Autom. Farbe", "Couleur automatique", "Color automático",       \
      "Automatikus szín", "Automatická farba", "Culoare automată")                                 \
    X(auto_improve, "Auto improve", "Autom. verbessern", "Amélioration automatique",               \
      "Mejora automática", "Automatikus javítás", "Automatické vylepšenie",                        \
      "Îmbunătățire automată")                                                                     \
    X(rgb_colour, "RGB colour", "RGB-Farbe", "Couleurs RVB", "Color RGB", "RGB-szín", "Farby RGB", \
      "Culoare RGB")                                                                               \
    X(greyscale, "Greyscale", "Graustufen", "Niveaux de gris", "Escala de grises",                 \
      "Szürkeárnyalat", "Odtiene sivej", "Tonuri de gri")                                          \
    X(bits_8, "8 bits per channel", "8 Bit pro Kanal", "8 bits par couche", "8 bits por canal",    \
      "8 bit csatornánként", "8 bitov na kanál", "8 biți pe canal")                                \
    X(bits_16, "16 bits per channel", "16 Bit pro Kanal", "16 bits par couche",                    \
      "16 bits por canal", "16 bit csatornánként", "16 bitov na kanál", "16 biți pe canal")        \
    X(turn_180, "Turn 180°", "Um 180° drehen", "Tourner à 180°", "Girar 180°",                     \
      "Forgatás 180°-kal", "Otočiť o 180°", "Rotește cu 180°")                                     \
    X(turn_right, "Turn Right", "Nach rechts drehen", "Tourner à droite", "Girar a la derecha",    \
      "Forgatás jobbra", "Otočiť doprava", "Rotește la dreapta")                                   \
    X(turn_left, "Turn Left", "Nach links drehen", "Tourner à gauche", "Girar a la izquierda",     \
      "Forgatás balra", "Otočiť doľava", "Rotește la stânga")                                      \
    X(turn_angle, "Turn by an Angle…", "Um einen Winkel drehen…", "Tourner selon un angle…",       \
      "Girar un ángulo…", "Forgatás adott szöggel…", "Otočiť o uhol…", "Rotește cu un unghi…")     \
    X(mirror_picture_h, "Mirror Picture Left to Right", "Bild links-rechts spiegeln",              \
      "Retourner l’image de gauche à droite", "Reflejar la imagen de izquierda a derecha",         \
      "Kép tükrözése balról jobbra", "Zrkadliť obrázok zľava doprava",                             \
      "Oglindește imaginea de la stânga la dreapta")                                               \
    X(mirror_picture_v, "Mirror Picture Top to Bottom", "Bild oben-unten spiegeln",                \
      "Retourner l’image de haut en bas", "Reflejar la imagen de arriba abajo",                    \
      "Kép tükrözése fentről lefelé", "Zrkadliť obrázok zhora nadol",                              \
      "Oglindește imaginea de sus în jos")                                                         \
    X(new_layer, "New layer", "Neue Ebene", "Nouveau calque", "Nueva capa", "Új réteg",            \
      "Nová vrstva", "Strat nou")                                                                  \
    X(duplicate_layer, "Duplicate layer", "Ebene duplizieren", "Dupliquer le calque",              \
      "Duplicar capa", "Réteg kettőzése", "Duplikovať vrstvu", "Duplică stratul")                  \
    X(delete_layer, "Delete layer", "Ebene löschen", "Supprimer le calque", "Eliminar capa",       \
      "Réteg törlése", "Odstrániť vrstvu", "Șterge stratul")                                       \
    X(new_fill_layer, "New Fill Layer", "Neue Füllebene", "Nouveau calque de remplissage",         \
      "Nueva capa de relleno", "Új kitöltőréteg", "Nová výplňová vrstva", "Strat de umplere nou")  \
    X(solid_colour, "Solid colour", "Volltonfarbe", "Couleur unie", "Color sólido", "Egyszínű",    \
      "Jednoliata farba", "Culoare uniformă")                                                      \
    X(gradient, "Gradient", "Verlauf", "Dégradé", "Degradado", "Színátmenet", "Prechod",           \
      "Degradeu")                                                                                  \
    X(pattern, "Pattern", "Muster", "Motif", "Motivo", "Minta", "Vzor", "Model")                   \
    X(new_adjustment_layer, "New Adjustment Layer", "Neue Korrekturebene",                         \
      "Nouveau calque de réglage", "Nueva capa de ajuste", "Új korrekciós réteg",                  \
      "Nová vrstva úprav", "Strat de ajustare nou")                                                \
    X(mask, "Mask", "Maske", "Masque", "Máscara", "Maszk", "Maska", "Mască")                       \
    X(mask_show_all, "Show all", "Alles zeigen", "Tout afficher", "Mostrar todo", "Mindent mutat", \
      "Zobraziť všetko", "Arată tot")                                                              \
    X(mask_hide_all, "Hide all", "Alles verbergen", "Tout masquer", "Ocultar todo",                \
      "Mindent elrejt", "Skryť všetko", "Ascunde tot")                                             \
    X(mask_from_selection, "From Selection", "Aus der Auswahl", "À partir de la sélection",        \
      "Desde la selección", "A kijelölésből", "Z výberu", "Din selecție")                          \
    X(paint_mask, "Paint the mask", "Maske malen", "Peindre le masque", "Pintar la máscara",       \
      "Maszk festése", "Maľovať masku", "Pictează masca")                                          \
    X(apply_mask, "Apply mask", "Maske anwenden", "Appliquer le masque", "Aplicar máscara",        \
      "Maszk alkalmazása", "Použiť masku", "Aplică masca")                                         \
    X(delete_mask, "Delete mask", "Maske löschen", "Supprimer le masque", "Eliminar máscara",      \
      "Maszk törlése", "Odstrániť masku", "Șterge masca")                                          \
    X(clip, "Show only inside the layer below", "Nur innerhalb der Ebene darunter zeigen",         \
      "Afficher seulement dans le calque du dessous", "Mostrar solo dentro de la capa inferior",   \
      "Csak az alatta lévő rétegen belül", "Zobraziť len vnútri vrstvy pod ňou",                   \
      "Arată doar în interiorul stratului de dedesubt")                                            \
    X(layer_style, "Layer Style…", "Ebenenstil…", "Style de calque…", "Estilo de capa…",           \
      "Rétegstílus…", "Štýl vrstvy…", "Stil de strat…")                                            \
    X(group_layers, "Group Layers", "Ebenen gruppieren", "Grouper les calques", "Agrupar capas",   \
      "Rétegek csoportosítása", "Zoskupiť vrstvy", "Grupează straturile")                          \
    X(ungroup, "Ungroup", "Gruppierung aufheben", "Dissocier", "Desagrupar", "Csoport bontása",    \
      "Zrušiť zoskupenie", "Degrupează")                                                           \
    X(arrange, "Arrange", "Anordnen", "Disposition", "Organizar", "Elrendezés", "Usporiadať",      \
      "Aranjare")                                                                                  \
    X(bring_to_front, "Bring to front", "In den Vordergrund", "Mettre au premier plan",            \
      "Traer al frente", "Előre hozás", "Presunúť dopredu", "Adu în față")                         \
    X(bring_forward, "Bring forward", "Schrittweise nach vorne", "Avancer", "Hacia delante",       \
      "Eggyel előrébb", "Posunúť dopredu o krok", "Adu mai în față")                               \
    X(send_backward, "Send backward", "Schrittweise nach hinten", "Reculer", "Hacia atrás",        \
      "Eggyel hátrébb", "Posunúť dozadu o krok", "Trimite mai în spate")                           \
    X(send_to_back, "Send to back", "In den Hintergrund", "Mettre à l’arrière-plan",               \
      "Enviar al fondo", "Hátra küldés", "Presunúť dozadu", "Trimite în spate")                    \
    X(centre_h, "Centre left to right", "Waagerecht zentrieren", "Centrer de gauche à droite",     \
      "Centrar de izquierda a derecha", "Középre balról jobbra", "Vycentrovať zľava doprava",      \
      "Centrează de la stânga la dreapta")                                                         \
    X(centre_v, "Centre top to bottom", "Senkrecht zentrieren", "Centrer de haut en bas",          \
      "Centrar de arriba abajo", "Középre fentről lefelé", "Vycentrovať zhora nadol",              \
      "Centrează de sus în jos")                                                                   \
    X(rasterize, "Turn into Pixels", "In Pixel umwandeln", "Convertir en pixels",                  \
      "Convertir en píxeles", "Átalakítás képpontokká", "Premeniť na pixely",                      \
      "Transformă în pixeli")                                                                      \
    X(merge_down, "Merge Down", "Auf darunterliegende Ebene reduzieren",                           \
      "Fusionner avec le calque inférieur", "Combinar hacia abajo", "Egyesítés lefelé",            \
      "Zlúčiť nadol", "Îmbină în jos")                                                             \
    X(merge_visible, "Merge Visible", "Sichtbare zusammenfügen", "Fusionner les calques visibles", \
      "Combinar visibles", "Láthatók egyesítése", "Zlúčiť viditeľné", "Îmbină vizibilele")         \
    X(flatten, "Flatten Picture", "Auf eine Ebene reduzieren", "Aplatir l’image",                  \
      "Acoplar imagen", "Kép egyesítése egy rétegre", "Zlúčiť obrázok do jednej vrstvy",           \
      "Aplatizează imaginea")                                                                      \
    X(select_all, "Select All", "Alles auswählen", "Tout sélectionner", "Seleccionar todo",        \
      "Az összes kijelölése", "Vybrať všetko", "Selectează tot")                                   \
    X(deselect, "Deselect", "Auswahl aufheben", "Désélectionner", "Deseleccionar",                 \
      "Kijelölés megszüntetése", "Zrušiť výber", "Deselectează")                                   \
    X(reselect, "Reselect", "Erneut auswählen", "Resélectionner", "Volver a seleccionar",          \
      "Újbóli kijelölés", "Znova vybrať", "Reselectează")                                          \
    X(invert_selection, "Invert Selection", "Auswahl umkehren", "Inverser la sélection",           \
      "Invertir selección", "Kijelölés megfordítása", "Invertovať výber", "Inversează selecția")   \
    X(save_selection, "Save Selection", "Auswahl speichern", "Enregistrer la sélection",           \
      "Guardar selección", "Kijelölés mentése", "Uložiť výber", "Salvează selecția")               \
    X(load_selection, "Load Selection…", "Auswahl laden…", "Récupérer la sélection…",              \
      "Cargar selección…", "Kijelölés betöltése…", "Načítať výber…", "Încarcă selecția…")          \
    X(quick_mask, "Paint the Selection (Quick Mask)", "Auswahl malen (Maskierungsmodus)",          \
      "Peindre la sélection (masque rapide)", "Pintar la selección (máscara rápida)",              \
      "Kijelölés festése (gyorsmaszk)", "Maľovať výber (rýchla maska)",                            \
      "Pictează selecția (mască rapidă)")                                                          \
    X(select_subject, "Select Subject", "Motiv auswählen", "Sélectionner le sujet",                \
      "Seleccionar sujeto", "Téma kijelölése", "Vybrať objekt", "Selectează subiectul")            \
    X(remove_background, "Remove Background", "Hintergrund entfernen", "Supprimer l’arrière-plan", \
      "Quitar fondo", "Háttér eltávolítása", "Odstrániť pozadie", "Elimină fundalul")              \
    X(select_by_colour, "Select by Colour…", "Nach Farbe auswählen…", "Sélectionner par couleur…", \
      "Seleccionar por color…", "Kijelölés szín szerint…", "Vybrať podľa farby…",                  \
      "Selectează după culoare…")                                                                  \
    X(refine_edge, "Refine Edge…", "Kante verbessern…", "Améliorer le contour…",                   \
      "Perfeccionar borde…", "Él finomítása…", "Spresniť okraj…", "Rafinează marginea…")           \
    X(select_layer_pixels, "Select the Layer’s Pixels", "Pixel der Ebene auswählen",               \
      "Sélectionner les pixels du calque", "Seleccionar los píxeles de la capa",                   \
      "A réteg képpontjainak kijelölése", "Vybrať pixely vrstvy", "Selectează pixelii stratului")  \
    X(change_selection, "Change Selection", "Auswahl ändern", "Modifier la sélection",             \
      "Modificar selección", "Kijelölés módosítása", "Zmeniť výber", "Modifică selecția")          \
    X(soft_edge, "Soft Edge…", "Weiche Kante…", "Contour progressif…", "Borde suave…", "Lágy él…", \
      "Mäkký okraj…", "Margine moale…")                                                            \
    X(grow, "Grow…", "Erweitern…", "Étendre…", "Expandir…", "Bővítés…", "Rozšíriť…", "Extinde…")   \
    X(shrink, "Shrink…", "Verkleinern…", "Contracter…", "Contraer…", "Szűkítés…", "Zúžiť…",        \
      "Restrânge…")                                                                                \
    X(border, "Border…", "Rand…", "Bordure…", "Borde…", "Szegély…", "Okraj…", "Bordură…")          \
    X(smooth, "Smooth…", "Glätten…", "Lisser…", "Suavizar…", "Simítás…", "Vyhladiť…",              \
      "Netezește…")                                                                                \
    X(zoom_in, "Zoom In", "Einzoomen", "Zoom avant", "Acercar", "Nagyítás", "Priblížiť",           \
      "Mărește")                                                                                   \
    X(zoom_out, "Zoom Out", "Auszoomen", "Zoom arrière", "Alejar", "Kicsinyítés", "Oddialiť",      \
      "Micșorează")                                                                                \
    X(fit_screen, "Fit on Screen", "An Bildschirm anpassen", "Ajuster à l’écran",                  \
      "Ajustar a la pantalla", "Igazítás a képernyőhöz", "Prispôsobiť obrazovke",                  \
      "Potrivește pe ecran")                                                                       \
    X(actual_pixels, "Actual pixels", "Originalpixel", "Pixels réels", "Píxeles reales",           \
      "Tényleges képpontok", "Skutočné pixely", "Pixeli reali")                                    \
    X(turn_view_left, "Turn view left", "Ansicht nach links drehen", "Tourner la vue à gauche",    \
      "Girar la vista a la izquierda", "Nézet forgatása balra", "Otočiť zobrazenie doľava",        \
      "Rotește vizualizarea la stânga")                                                            \
    X(turn_view_right, "Turn view right", "Ansicht nach rechts drehen", "Tourner la vue à droite", \
      "Girar la vista a la derecha", "Nézet forgatása jobbra", "Otočiť zobrazenie doprava",        \
      "Rotește vizualizarea la dreapta")                                                           \
    X(straighten_view, "Straighten View", "Ansicht gerade stellen", "Redresser la vue",            \
      "Enderezar la vista", "Nézet kiegyenesítése", "Narovnať zobrazenie",                         \
      "Îndreaptă vizualizarea")                                                                    \
    X(rulers, "Rulers", "Lineale", "Règles", "Reglas", "Vonalzók", "Pravítka", "Rigle")            \
    X(grid, "Grid", "Raster", "Grille", "Cuadrícula", "Rács", "Mriežka", "Grilă")                  \
    X(guides, "Guides", "Hilfslinien", "Repères", "Guías", "Segédvonalak", "Vodiace čiary",        \
      "Ghidaje")                                                                                   \
    X(pixel_grid, "Pixel Grid", "Pixelraster", "Grille de pixels", "Cuadrícula de píxeles",        \
      "Képpontrács", "Mriežka pixelov", "Grila de pixeli")                                         \
    X(new_guide, "New Guide…", "Neue Hilfslinie…", "Nouveau repère…", "Nueva guía…",               \
      "Új segédvonal…", "Nová vodiaca čiara…", "Ghidaj nou…")                                      \
    X(lock_guides, "Lock Guides", "Hilfslinien fixieren", "Verrouiller les repères",               \
      "Bloquear guías", "Segédvonalak zárolása", "Zamknúť vodiace čiary", "Blochează ghidajele")   \
    X(snap, "Snap", "Ausrichten", "Magnétisme", "Ajustar", "Illesztés", "Prichytávanie",           \
      "Aliniere magnetică")                                                                        \
    X(clear_guides, "Clear Guides", "Hilfslinien löschen", "Effacer les repères", "Borrar guías",  \
      "Segédvonalak törlése", "Vymazať vodiace čiary", "Șterge ghidajele")                         \
    X(navigator, "Navigator", "Navigator", "Navigation", "Navegador", "Navigátor", "Navigátor",    \
      "Navigator")                                                                                 \
    X(toggle_panels, "Show or Hide Panels", "Bedienfelder ein- oder ausblenden",                   \
      "Afficher ou masquer les panneaux", "Mostrar u ocultar paneles",                             \
      "Panelek megjelenítése vagy elrejtése", "Zobraziť alebo skryť panely",                       \
      "Arată sau ascunde panourile")                                                               \
    X(search_commands, "Search Commands…", "Befehle suchen…", "Rechercher des commandes…",         \
      "Buscar comandos…", "Parancsok keresése…", "Hľadať príkazy…", "Caută comenzi…")              \
    X(keyboard_shortcuts, "Keyboard Shortcuts", "Tastenkürzel", "Raccourcis clavier",              \
      "Atajos de teclado", "Billentyűparancsok", "Klávesové skratky",                              \
      "Comenzi rapide de la tastatură")                                                            \
    X(ai_connect, "AI Connect", "AI Connect", "AI Connect", "AI Connect", "AI Connect",            \
      "AI Connect", "AI Connect")                                                                  \
    X(ai_turn_off, "Turn Off AI Connect", "AI Connect ausschalten", "Désactiver AI Connect",       \
      "Desactivar AI Connect", "AI Connect kikapcsolása", "Vypnúť AI Connect",                     \
      "Dezactivează AI Connect")                                                                   \
    X(ai_turn_on, "Turn On for This Session", "Für diese Sitzung einschalten",                     \
      "Activer pour cette session", "Activar para esta sesión", "Bekapcsolás erre a munkamenetre", \
      "Zapnúť pre túto reláciu", "Activează pentru această sesiune")                               \
    X(ai_settings, "AI Connect Settings…", "AI-Connect-Einstellungen…",                            \
      "Paramètres d’AI Connect…", "Configuración de AI Connect…", "AI Connect beállításai…",       \
      "Nastavenia AI Connect…", "Setări AI Connect…")

namespace l10n {
L10N_DECLARE_GROUP(MenuTexts, L10N_MENU_TEXTS);
extern const Table<MenuTexts> menu_table;
inline const MenuTexts& menu() {
    return menu_table.current();
}
}  // namespace l10n
