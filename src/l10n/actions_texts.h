#pragma once
// Texts of the recorded actions: the panel's messages, the names of the layers a replay adds,
// the history label of Play and the folder run's dialogs and report.
#include "l10n/l10n.h"

#define L10N_ACTIONS_TEXTS(X)                                                                               \
    X(action_n, "Action {n}", "Aktion {n}", "Action {n}", "Acción {n}", "{n}. művelet",                     \
      "Akcia {n}", "Acțiunea {n}")                                                                          \
    X(saved_action, "Saved “{name}”.", "„{name}“ gespeichert.", "« {name} » enregistrée.",                  \
      "Se guardó «{name}».", "„{name}” mentve.", "„{name}“ je uložená.",                                    \
      "„{name}” a fost salvată.")                                                                           \
    X(save_failed, "“{name}” could not be saved; it is kept only until you quit.",                          \
      "„{name}“ konnte nicht gespeichert werden; es bleibt nur bis zum Beenden erhalten.",                  \
      "« {name} » n’a pas pu être enregistrée ; elle n’est gardée que jusqu’à la fermeture.",               \
      "No se pudo guardar «{name}»; solo se conserva hasta que salga.",                                     \
      "„{name}” nem menthető; csak a kilépésig marad meg.",                                                 \
      "„{name}“ sa nepodarilo uložiť; zostane len do ukončenia programu.",                                  \
      "„{name}” nu a putut fi salvată; se păstrează doar până la închidere.")                               \
    X(changes_not_saved, "The recorded actions could not be saved.",                                        \
      "Die aufgezeichneten Aktionen konnten nicht gespeichert werden.",                                     \
      "Les actions enregistrées n’ont pas pu être sauvegardées.",                                           \
      "No se pudieron guardar las acciones grabadas.",                                                      \
      "A rögzített műveleteket nem sikerült menteni.", "Zaznamenané akcie sa nepodarilo uložiť.",           \
      "Acțiunile înregistrate nu au putut fi salvate.")                                                     \
    X(nothing_recorded, "Nothing was recorded.", "Es wurde nichts aufgezeichnet.",                          \
      "Rien n’a été enregistré.", "No se grabó nada.", "Semmi sem lett rögzítve.",                          \
      "Nič sa nezaznamenalo.", "Nu s-a înregistrat nimic.")                                                 \
    X(step_limit, "An action holds at most 500 steps; this step was not recorded.",                         \
      "Eine Aktion fasst höchstens 500 Schritte; dieser Schritt wurde nicht aufgezeichnet.",                \
      "Une action contient au plus 500 étapes ; cette étape n’a pas été enregistrée.",                      \
      "Una acción admite como máximo 500 pasos; este paso no se grabó.",                                    \
      "Egy művelet legfeljebb 500 lépésből állhat; ez a lépés nem lett rögzítve.",                          \
      "Akcia môže mať najviac 500 krokov; tento krok sa nezaznamenal.",                                     \
      "O acțiune are cel mult 500 de pași; acest pas nu a fost înregistrat.")                               \
    X(action_limit, "There are already 200 actions. Delete one to keep a new recording.",                   \
      "Es gibt bereits 200 Aktionen. Löschen Sie eine, um eine neue Aufzeichnung zu behalten.",             \
      "Il y a déjà 200 actions. Supprimez-en une pour garder un nouvel enregistrement.",                    \
      "Ya hay 200 acciones. Elimine una para conservar una nueva grabación.",                               \
      "Már 200 művelet van. Töröljön egyet, hogy megtarthasson egy új felvételt.",                          \
      "Už existuje 200 akcií. Odstráňte jednu, aby ste si mohli ponechať nový záznam.",                     \
      "Există deja 200 de acțiuni. Ștergeți una pentru a păstra o înregistrare nouă.")                      \
    X(set_aside, "Your recorded actions could not be read. The old file was kept as “{name}”.",             \
      "Ihre aufgezeichneten Aktionen konnten nicht gelesen werden. Die alte Datei wurde als "               \
      "„{name}“ aufbewahrt.",                                                                               \
      "Vos actions enregistrées n’ont pas pu être lues. L’ancien fichier a été gardé sous le nom " \
      "« {name} ».",                                                                                        \
      "No se pudieron leer sus acciones grabadas. El archivo antiguo se guardó como «{name}».",             \
      "A rögzített műveleteit nem sikerült beolvasni. A régi fájl „{name}” néven megmaradt.",               \
      "Vaše zaznamenané akcie sa nepodarilo načítať. Starý súbor sa zachoval ako „{name}“.",                \
      "Acțiunile înregistrate nu au putut fi citite. Fișierul vechi a fost păstrat ca „{name}”.")           \
    X(play_name, "Play {name}", "{name} abspielen", "Lire {name}", "Reproducir {name}",                     \
      "{name} lejátszása", "Prehrať {name}", "Redă {name}")                                                 \
    X(layer_levels, "Levels", "Tonwerte", "Niveaux", "Niveles", "Szintek", "Úrovne", "Niveluri")            \
    X(layer_curves, "Curves", "Kurven", "Courbes", "Curvas", "Görbék", "Krivky", "Curbe")                   \
    X(layer_brightness_contrast, "Brightness and contrast", "Helligkeit und Kontrast",                      \
      "Luminosité et contraste", "Brillo y contraste", "Fényerő és kontraszt", "Jas a kontrast",            \
      "Luminozitate și contrast")                                                                           \
    X(layer_hue_saturation, "Hue and saturation", "Farbton und Sättigung", "Teinte et saturation",          \
      "Tono y saturación", "Színárnyalat és telítettség", "Odtieň a sýtosť",                                \
      "Nuanță și saturație")                                                                                \
    X(layer_remove_colour, "Remove colour", "Farbe entfernen", "Retirer la couleur",                        \
      "Quitar el color", "Szín eltávolítása", "Odstrániť farbu", "Elimină culoarea")                        \
    X(layer_vibrance, "Vibrance", "Dynamik", "Vibrance", "Intensidad", "Rezgés", "Živosť",                  \
      "Vivacitate")                                                                                         \
    X(layer_colour_balance, "Colour balance", "Farbbalance", "Balance des couleurs",                        \
      "Equilibrio de color", "Színegyensúly", "Vyváženie farieb", "Echilibru de culoare")                   \
    X(layer_black_white, "Black and white", "Schwarzweiß", "Noir et blanc", "Blanco y negro",               \
      "Fekete-fehér", "Čiernobiela", "Alb-negru")                                                           \
    X(layer_exposure, "Exposure", "Belichtung", "Exposition", "Exposición", "Expozíció",                    \
      "Expozícia", "Expunere")                                                                              \
    X(layer_invert, "Invert colours", "Farben umkehren", "Inverser les couleurs",                           \
      "Invertir colores", "Színek invertálása", "Invertovať farby", "Inversează culorile")                  \
    X(layer_threshold, "Black or white", "Schwarz oder Weiß", "Noir ou blanc", "Blanco o negro",            \
      "Fekete vagy fehér", "Čierna alebo biela", "Negru sau alb")                                           \
    X(layer_posterize, "Fewer colours", "Weniger Farben", "Moins de couleurs", "Menos colores",             \
      "Kevesebb szín", "Menej farieb", "Mai puține culori")                                                 \
    X(layer_gradient_map, "Colour by brightness", "Farbe nach Helligkeit",                                  \
      "Couleur selon la luminosité", "Color según el brillo", "Szín fényerő szerint",                       \
      "Farba podľa jasu", "Culoare după luminozitate")                                                      \
    X(layer_photo_filter, "Photo filter", "Fotofilter", "Filtre photo", "Filtro fotográfico",               \
      "Fotószűrő", "Fotografický filter", "Filtru foto")                                                    \
    X(layer_channel_mixer, "Mix colour channels", "Farbkanäle mischen",                                     \
      "Mélanger les canaux de couleur", "Mezclar canales de color", "Színcsatornák keverése",               \
      "Miešať farebné kanály", "Amestecă canalele de culoare")                                              \
    X(layer_selective_color, "Adjust one colour", "Eine Farbe anpassen", "Ajuster une couleur",             \
      "Ajustar un color", "Egy szín igazítása", "Upraviť jednu farbu", "Ajustează o culoare")               \
    X(layer_replace_color, "Replace a colour", "Eine Farbe ersetzen", "Remplacer une couleur",              \
      "Reemplazar un color", "Egy szín cseréje", "Nahradiť farbu", "Înlocuiește o culoare")                 \
    X(layer_shadows_highlights, "Shadows and highlights", "Tiefen und Lichter",                             \
      "Ombres et hautes lumières", "Sombras e iluminaciones", "Árnyékok és csúcsfények",                    \
      "Tiene a svetlá", "Umbre și lumini")                                                                  \
    X(layer_auto_improve, "Auto improve", "Automatisch verbessern", "Amélioration automatique",             \
      "Mejora automática", "Automatikus javítás", "Automatické vylepšenie",                                 \
      "Îmbunătățire automată")                                                                              \
    X(layer_auto_tone, "Auto tone", "Auto-Tonwert", "Tons automatiques", "Tono automático",                 \
      "Automatikus tónus", "Automatický tón", "Ton automat")                                                \
    X(choose_pictures_folder, "Choose the folder with the pictures",                                        \
      "Wählen Sie den Ordner mit den Bildern", "Choisissez le dossier des images",                          \
      "Elija la carpeta con las imágenes", "Válassza ki a képeket tartalmazó mappát",                       \
      "Vyberte priečinok s obrázkami", "Alegeți dosarul cu imaginile")                                      \
    X(choose_results_folder, "Choose where the results go",                                                 \
      "Wählen Sie, wohin die Ergebnisse kommen", "Choisissez où vont les résultats",                        \
      "Elija dónde van los resultados", "Válassza ki, hová kerüljenek az eredmények",                       \
      "Vyberte, kam sa uložia výsledky", "Alegeți unde ajung rezultatele")                                  \
    X(working_through_folder, "Working through the folder…", "Der Ordner wird bearbeitet…",                 \
      "Traitement du dossier…", "Procesando la carpeta…", "A mappa feldolgozása…",                          \
      "Priečinok sa spracúva…", "Se prelucrează dosarul…")                                                  \
    X(folder_not_opened, "One of the folders could not be opened.",                                         \
      "Einer der Ordner konnte nicht geöffnet werden.",                                                     \
      "L’un des dossiers n’a pas pu être ouvert.", "No se pudo abrir una de las carpetas.",                 \
      "Az egyik mappát nem sikerült megnyitni.", "Jeden z priečinkov sa nepodarilo otvoriť.",               \
      "Unul dintre dosare nu a putut fi deschis.")                                                          \
    X(choose_different_folder,                                                                              \
      "Choose a different folder for the results, so your originals stay as they are.",                     \
      "Wählen Sie einen anderen Ordner für die Ergebnisse, damit Ihre Originale unverändert "            \
      "bleiben.",                                                                                           \
      "Choisissez un autre dossier pour les résultats, afin que vos originaux restent intacts.",            \
      "Elija otra carpeta para los resultados, para que sus originales queden como están.",                 \
      "Válasszon másik mappát az eredményeknek, hogy az eredetik változatlanok maradjanak.",                \
      "Vyberte pre výsledky iný priečinok, aby vaše originály zostali nezmenené.",                          \
      "Alegeți alt dosar pentru rezultate, ca originalele să rămână neschimbate.")                          \
    X(pictures_done, "Pictures done: {n}.", "Fertige Bilder: {n}.", "Images traitées : {n}.",               \
      "Imágenes terminadas: {n}.", "Elkészült képek: {n}.", "Hotové obrázky: {n}.",                         \
      "Imagini terminate: {n}.")                                                                            \
    X(pictures_skipped,                                                                                     \
      "Skipped:", "Übersprungen:", "Ignorées :", "Omitidas:", "Kihagyva:", "Vynechané:", "Omise:")          \
    X(skipped_line, "{name}: {reason}", "{name}: {reason}", "{name} : {reason}",                            \
      "{name}: {reason}", "{name}: {reason}", "{name}: {reason}", "{name}: {reason}")                       \
    X(skip_not_opened, "it could not be opened", "es konnte nicht geöffnet werden",                         \
      "elle n’a pas pu être ouverte", "no se pudo abrir", "nem sikerült megnyitni",                         \
      "nepodarilo sa ho otvoriť", "nu a putut fi deschisă")                                                 \
    X(skip_refused, "a step could not be applied ({reason})",                                               \
      "ein Schritt war nicht anwendbar ({reason})",                                                         \
      "une étape n’a pas pu être appliquée ({reason})", "no se pudo aplicar un paso ({reason})",            \
      "egy lépést nem lehetett alkalmazni ({reason})", "krok sa nedal použiť ({reason})",                   \
      "un pas nu a putut fi aplicat ({reason})")                                                            \
    X(skip_not_encoded, "it could not be saved in the chosen format",                                       \
      "es konnte nicht im gewählten Format gespeichert werden",                                             \
      "elle n’a pas pu être enregistrée dans le format choisi",                                             \
      "no se pudo guardar en el formato elegido", "nem sikerült a választott formátumban menteni",          \
      "nepodarilo sa ho uložiť vo zvolenom formáte", "nu a putut fi salvată în formatul ales")              \
    X(skip_not_written, "the result could not be written",                                                  \
      "das Ergebnis konnte nicht geschrieben werden", "le résultat n’a pas pu être écrit",                  \
      "no se pudo escribir el resultado", "az eredményt nem sikerült kiírni",                               \
      "výsledok sa nepodarilo zapísať", "rezultatul nu a putut fi scris")

namespace l10n {
L10N_DECLARE_GROUP(ActionsTexts, L10N_ACTIONS_TEXTS);
extern const Table<ActionsTexts> actions_table;
inline const ActionsTexts& actions() {
    return actions_table.current();
}
}  // namespace l10n
