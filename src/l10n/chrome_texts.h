#pragma once
// Texts of the editor window's frame: title bar, status bar, document info and chips.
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
    X(close_window, "Close", "Schließen", "Fermer", "Cerrar", "Bezárás", "Zavrieť", "Închide")

namespace l10n {
L10N_DECLARE_GROUP(ChromeTexts, L10N_CHROME_TEXTS);
extern const Table<ChromeTexts> chrome_table;
inline const ChromeTexts& chrome() {
    return chrome_table.current();
}
}  // namespace l10n
