#pragma once
// The coach marks that "Show me" of a Learn guide points with in the editor window.
#include "l10n/l10n.h"

#define L10N_TOUR_TEXTS(X)                                                                                       \
    X(tools_title, "Your tools", "Ihre Werkzeuge", "Vos outils", "Sus herramientas",                             \
      "Az eszközei", "Vaše nástroje", "Instrumentele dvs.")                                                      \
    X(tools_body, "Click a tool or press its letter. Hover over one to see what it does.",                       \
      "Klicken Sie auf ein Werkzeug oder drücken Sie seinen Buchstaben. Zeigen Sie darauf, um zu "              \
      "sehen, was es tut.",                                                                                      \
      "Cliquez sur un outil ou tapez sa lettre. Survolez-en un pour voir ce qu’il fait.",                        \
      "Haga clic en una herramienta o pulse su letra. Pase el puntero por encima para ver qué "                 \
      "hace.",                                                                                                   \
      "Kattintson egy eszközre, vagy nyomja meg a betűjét. Vigye fölé az egeret, és látja, mit "          \
      "csinál.",                                                                                                 \
      "Kliknite na nástroj alebo stlačte jeho písmeno. Podržte nad ním ukazovateľ a uvidíte, čo "        \
      "robí.",                                                                                                   \
      "Faceți clic pe un instrument sau apăsați litera lui. Țineți cursorul deasupra ca să "               \
      "vedeți ce face.")                                                                                         \
    X(layers_title, "Layers", "Ebenen", "Calques", "Capas", "Rétegek", "Vrstvy", "Straturi")                     \
    X(layers_body, "Each row is a layer. Rows higher up cover the ones below them.",                             \
      "Jede Zeile ist eine Ebene. Höhere Zeilen verdecken die darunter.",                                        \
      "Chaque ligne est un calque. Les lignes du haut couvrent celles du dessous.",                              \
      "Cada fila es una capa. Las filas de arriba cubren las de abajo.",                                         \
      "Minden sor egy réteg. A feljebb lévő sorok eltakarják az alattuk lévőket.",                               \
      "Každý riadok je vrstva. Vyššie riadky zakrývajú tie pod nimi.",                                           \
      "Fiecare rând este un strat. Rândurile de sus le acoperă pe cele de dedesubt.")                            \
    X(crop_title, "Crop", "Zuschneiden", "Recadrer", "Recortar", "Körbevágás", "Orezať",                         \
      "Decupare")                                                                                                \
    X(crop_body, "Trim the edges, change the shape or straighten the picture.",                                  \
      "Ränder beschneiden, die Form ändern oder das Bild gerade ausrichten.",                                    \
      "Coupez les bords, changez la forme ou redressez l’image.",                                                \
      "Recorte los bordes, cambie la forma o enderece la imagen.",                                               \
      "Vágja le a széleket, módosítsa a formát, vagy egyenesítse ki a képet.",                                   \
      "Orežte okraje, zmeňte tvar alebo vyrovnajte obrázok.",                                                    \
      "Tăiați marginile, schimbați forma sau îndreptați imaginea.")                                              \
    X(adjust_title, "Adjust", "Anpassen", "Réglages", "Ajustes", "Korrekció", "Úpravy",                          \
      "Ajustare")                                                                                                \
    X(adjust_body,                                                                                               \
      "Each adjustment goes on its own layer, so the photo underneath stays as it was.",                         \
      "Jede Anpassung kommt auf eine eigene Ebene, das Foto darunter bleibt unverändert.",                       \
      "Chaque réglage va sur son propre calque : la photo en dessous reste intacte.",                            \
      "Cada ajuste va en su propia capa, así la foto de debajo queda como estaba.",                              \
      "Minden korrekció saját rétegre kerül, így az alatta lévő fotó változatlan marad.",                        \
      "Každá úprava ide na vlastnú vrstvu, takže fotografia pod ňou zostane, aká bola.",                         \
      "Fiecare ajustare merge pe propriul strat, deci fotografia de dedesubt rămâne neschimbată.")               \
    X(spots_title, "Remove spots", "Flecken entfernen", "Retirer les taches", "Quitar manchas",                  \
      "Foltok eltávolítása", "Odstrániť škvrny", "Elimină petele")                                               \
    X(spots_body, "Paint over a blemish or speck and it is filled from its surroundings.",                       \
      "Malen Sie über einen Makel oder ein Staubkorn, und es wird aus der Umgebung gefüllt.",                    \
      "Peignez sur une imperfection ou une poussière : elle est remplie d’après les alentours.",                 \
      "Pinte sobre una imperfección o una mota y se rellena con su entorno.",                                    \
      "Fessen át egy hibát vagy porszemet, és a környezetéből töltődik ki.",                                     \
      "Premaľujte nedokonalosť alebo zrnko a vyplní sa z okolia.",                                               \
      "Pictați peste o imperfecțiune sau un fir de praf și se umple din împrejurimi.")                           \
    X(select_title, "Select by painting", "Malend auswählen", "Sélection au pinceau",                            \
      "Seleccionar pintando", "Kijelölés festéssel", "Výber maľovaním", "Selectare prin pictare")                \
    X(select_body, "Paint over the subject; the selection grows to similar colours.",                            \
      "Malen Sie über das Motiv; die Auswahl wächst zu ähnlichen Farben.",                                       \
      "Peignez sur le sujet : la sélection s’étend aux couleurs proches.",                                       \
      "Pinte sobre el sujeto; la selección crece hacia colores parecidos.",                                      \
      "Fesse át a témát; a kijelölés a hasonló színekre terjed ki.",                                             \
      "Premaľujte objekt; výber sa rozšíri na podobné farby.",                                                   \
      "Pictați peste subiect; selecția se extinde la culori asemănătoare.")                                      \
    X(background_body,                                                                                           \
      "Paint over the fruit to select it, or choose Remove Background in the Select menu.",                      \
      "Malen Sie über das Obst, um es auszuwählen, oder wählen Sie Hintergrund entfernen im Menü "           \
      "Auswahl.",                                                                                                \
      "Peignez sur le fruit pour le sélectionner, ou choisissez Supprimer l’arrière-plan dans le "           \
      "menu Sélection.",                                                                                         \
      "Pinte sobre la fruta para seleccionarla, o elija Quitar fondo en el menú Selección.",                     \
      "Fesse át a gyümölcsöt a kijelöléshez, vagy válassza a Kijelölés menü Háttér eltávolítása " \
      "pontját.",                                                                                                \
      "Premaľujte ovocie a vyberte ho, alebo v ponuke Výber zvoľte Odstrániť pozadie.",                          \
      "Pictați peste fruct ca să-l selectați sau alegeți Elimină fundalul în meniul Selectare.")                 \
    X(mask_title, "Paint the mask", "Maske malen", "Peindre le masque", "Pintar la máscara",                     \
      "Maszk festése", "Maľovať masku", "Pictează masca")                                                        \
    X(mask_body, "Brushes paint on the mask: black hides, white brings back.",                                   \
      "Pinsel malen auf die Maske: Schwarz verbirgt, Weiß holt zurück.",                                         \
      "Les pinceaux peignent sur le masque : le noir cache, le blanc fait revenir.",                             \
      "Los pinceles pintan en la máscara: el negro oculta, el blanco recupera.",                                 \
      "Az ecsetek a maszkra festenek: a fekete elrejt, a fehér visszahoz.",                                      \
      "Štetce maľujú na masku: čierna skrýva, biela vracia.",                                                    \
      "Pensulele pictează pe mască: negrul ascunde, albul readuce.")                                             \
    X(text_title, "Text", "Text", "Texte", "Texto", "Szöveg", "Text", "Text")                                    \
    X(text_body, "Click to add a line of text that stays editable.",                                             \
      "Klicken Sie, um eine Textzeile hinzuzufügen, die bearbeitbar bleibt.",                                    \
      "Cliquez pour ajouter une ligne de texte qui reste modifiable.",                                           \
      "Haga clic para añadir una línea de texto que sigue siendo editable.",                                     \
      "Kattintson, és szerkeszthető szövegsort ad hozzá.",                                                       \
      "Kliknutím pridáte riadok textu, ktorý zostane upraviteľný.",                                              \
      "Faceți clic ca să adăugați un rând de text care rămâne editabil.")

namespace l10n {
L10N_DECLARE_GROUP(TourTexts, L10N_TOUR_TEXTS);
extern const Table<TourTexts> tour_table;
inline const TourTexts& tour() {
    return tour_table.current();
}
}  // namespace l10n
