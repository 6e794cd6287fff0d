#pragma once
// Why an edit of the picture was refused, and the texts the image operations give new layers.
#include "l10n/l10n.h"

#define L10N_EDIT_TEXTS(X)                                                                           \
    X(layer_locked, "The layer is locked. Unlock it in the Layers tab first.",                       \
      "Die Ebene ist gesperrt. Entsperren Sie sie zuerst im Bereich Ebenen.",                        \
      "Le calque est verrouillé. Déverrouillez-le d’abord dans l’onglet Calques.",                   \
      "La capa está bloqueada. Desbloquéela primero en la pestaña Capas.",                           \
      "A réteg zárolva van. Előbb oldja fel a Rétegek lapon.",                                       \
      "Vrstva je zamknutá. Najprv ju odomknite na karte Vrstvy.",                                    \
      "Stratul este blocat. Deblocați-l mai întâi în fila Straturi.")                                \
    X(drawn_from_settings,                                                                           \
      "This layer is drawn from its settings. Turn it into pixels first (Layer menu).",              \
      "Diese Ebene wird aus ihren Einstellungen gezeichnet. Wandeln Sie sie zuerst in Pixel um "     \
      "(Menü Ebene).",                                                                               \
      "Ce calque est dessiné d’après ses réglages. Convertissez-le d’abord en pixels (menu "  \
      "Calque).",                                                                                    \
      "Esta capa se dibuja a partir de sus ajustes. Conviértala primero en píxeles (menú Capa).",    \
      "Ez a réteg a beállításaiból készül. Előbb alakítsa képpontokká (Réteg menü).",                \
      "Táto vrstva sa kreslí podľa svojich nastavení. Najprv ju premeňte na pixely (ponuka "    \
      "Vrstva).",                                                                                    \
      "Acest strat este desenat din setările sale. Transformați-l mai întâi în pixeli (meniul " \
      "Strat).")                                                                                     \
    X(group_has_no_pixels, "A group has no pixels of its own. Choose a layer inside it.",            \
      "Eine Gruppe hat keine eigenen Pixel. Wählen Sie eine Ebene darin.",                           \
      "Un groupe n’a pas de pixels propres. Choisissez un calque à l’intérieur.",                    \
      "Un grupo no tiene píxeles propios. Elija una capa dentro de él.",                             \
      "Egy csoportnak nincsenek saját képpontjai. Válasszon egy réteget benne.",                     \
      "Skupina nemá vlastné pixely. Vyberte vrstvu v nej.",                                          \
      "Un grup nu are pixeli proprii. Alegeți un strat din interiorul lui.")                         \
    X(adjustment_layer,                                                                              \
      "This is an adjustment layer: it has no pixels to paint on. Choose a picture layer.",          \
      "Dies ist eine Einstellungsebene: Sie hat keine Pixel zum Malen. Wählen Sie eine "            \
      "Bildebene.",                                                                                  \
      "Ceci est un calque de réglage : il n’a pas de pixels sur lesquels peindre. Choisissez un " \
      "calque d’image.",                                                                             \
      "Esta es una capa de ajuste: no tiene píxeles en los que pintar. Elija una capa de imagen.",   \
      "Ez egy korrekciós réteg: nincsenek képpontjai, amelyekre festeni lehetne. Válasszon "     \
      "képréteget.",                                                                                 \
      "Toto je vrstva úprav: nemá pixely, na ktoré by sa dalo maľovať. Vyberte obrazovú vrstvu.",    \
      "Acesta este un strat de ajustare: nu are pixeli pe care să pictați. Alegeți un strat de "  \
      "imagine.")                                                                                    \
    X(select_area_first, "Select an area first.", "Wählen Sie zuerst einen Bereich aus.",            \
      "Sélectionnez d’abord une zone.", "Seleccione primero un área.",                               \
      "Előbb jelöljön ki egy "                                                                    \
      "területet.",                                                                                  \
      "Najprv vyberte oblasť.", "Selectați mai întâi o zonă.")                                       \
    X(last_layer, "The last layer cannot be deleted.",                                               \
      "Die letzte Ebene kann nicht gelöscht werden.",                                                \
      "Le dernier calque ne peut pas être "                                                         \
      "supprimé.",                                                                                   \
      "La última capa no se puede eliminar.", "Az utolsó réteg nem törölhető.",                      \
      "Poslednú vrstvu nemožno odstrániť.", "Ultimul strat nu poate fi șters.")                      \
    X(no_layer_below, "There is no layer below this one.",                                           \
      "Unter dieser Ebene liegt keine "                                                              \
      "Ebene.",                                                                                      \
      "Il n’y a aucun calque sous celui-ci.", "No hay ninguna capa debajo de esta.",                 \
      "E réteg alatt nincs másik réteg.", "Pod touto vrstvou nie je žiadna vrstva.",                 \
      "Nu există niciun strat sub acesta.")                                                          \
    X(choose_layer_first, "Choose a layer first.", "Wählen Sie zuerst eine Ebene.",                  \
      "Choisissez d’abord un calque.", "Elija primero una capa.", "Előbb válasszon réteget.",        \
      "Najprv vyberte vrstvu.", "Alegeți mai întâi un strat.")                                       \
    X(nothing_to_change, "There is nothing to change here.", "Hier gibt es nichts zu ändern.",       \
      "Il n’y a rien à modifier ici.", "Aquí no hay nada que cambiar.",                              \
      "Itt nincs mit "                                                                               \
      "módosítani.",                                                                                 \
      "Tu nie je čo zmeniť.", "Aici nu este nimic de schimbat.")                                     \
    X(too_large, "That is too large.", "Das ist zu groß.", "C’est trop grand.",                      \
      "Es demasiado grande.", "Ez túl nagy.", "To je príliš veľké.", "Este prea mare.")              \
    X(colour_pictures_only,                                                                          \
      "This works on colour pictures only. Change the picture to colour first.",                     \
      "Dies funktioniert nur bei Farbbildern. Wandeln Sie das Bild zuerst in Farbe um.",             \
      "Cela ne fonctionne que sur les images en couleur. Passez d’abord l’image en couleur.",        \
      "Esto solo funciona con imágenes en color. Cambie primero la imagen a color.",                 \
      "Ez csak színes képeken működik. Előbb alakítsa a képet színessé.",                            \
      "Funguje to len na farebných obrázkoch. Najprv zmeňte obrázok na farebný.",                    \
      "Acest lucru funcționează doar pe imagini color. Schimbați mai întâi imaginea în color.")      \
    X(background, "Background", "Hintergrund", "Arrière-plan", "Fondo", "Háttér", "Pozadie",         \
      "Fundal")

namespace l10n {
L10N_DECLARE_GROUP(EditTexts, L10N_EDIT_TEXTS);
extern const Table<EditTexts> edit_table;
inline const EditTexts& edit() {
    return edit_table.current();
}
}  // namespace l10n
