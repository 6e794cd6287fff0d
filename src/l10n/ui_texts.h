#pragma once
// The widget library's own texts: tour cards, tooltips, toasts, sliders, tabs and layer rows.
#include "l10n/l10n.h"

// clang-format off
#define L10N_UI_TEXTS(X)                                                                          \
    X(tour_step, "Step {current} of {total}", "Schritt {current} von {total}",                    \
      "Étape {current} sur {total}", "Paso {current} de {total}", "{current}/{total}. lépés",     \
      "Krok {current} z {total}", "Pasul {current} din {total}")                                  \
    X(next, "Next", "Weiter", "Suivant", "Siguiente", "Tovább", "Ďalej", "Înainte")               \
    X(back, "Back", "Zurück", "Retour", "Atrás", "Vissza", "Späť", "Înapoi")                      \
    X(done, "Done", "Fertig", "Terminé", "Listo", "Kész", "Hotovo", "Gata")                       \
    X(skip_tour, "Skip tour", "Tour überspringen", "Passer la visite", "Saltar el recorrido",      \
      "Bemutató kihagyása", "Preskočiť prehliadku", "Omite turul")                                \
    X(also_called, "Also called: {name}", "Auch genannt: {name}", "Aussi appelé : {name}",        \
      "También llamado: {name}", "Más néven: {name}", "Nazýva sa aj: {name}", "Numit și: {name}") \
    X(undo, "Undo", "Rückgängig", "Annuler", "Deshacer", "Visszavonás", "Vrátiť späť", "Anulează") \
    X(dismiss, "Dismiss", "Schließen", "Ignorer", "Descartar", "Elvetés", "Zavrieť", "Închide")    \
    X(reset, "Reset", "Zurücksetzen", "Réinitialiser", "Restablecer", "Alaphelyzet", "Obnoviť",   \
      "Resetează")                                                                                \
    X(keep_proportions, "Keep proportions", "Proportionen beibehalten",                           \
      "Conserver les proportions", "Mantener proporciones", "Arányok megtartása",                 \
      "Zachovať pomer strán", "Păstrează proporțiile")                                            \
    X(width, "Width", "Breite", "Largeur", "Ancho", "Szélesség", "Šírka", "Lățime")               \
    X(height, "Height", "Höhe", "Hauteur", "Alto", "Magasság", "Výška", "Înălțime")               \
    X(show, "Show", "Einblenden", "Afficher", "Mostrar", "Megjelenítés", "Zobraziť", "Afișează")  \
    X(hide, "Hide", "Ausblenden", "Masquer", "Ocultar", "Elrejtés", "Skryť", "Ascunde")           \
    X(lock, "Lock", "Sperren", "Verrouiller", "Bloquear", "Zárolás", "Zamknúť", "Blochează")      \
    X(unlock, "Unlock", "Entsperren", "Déverrouiller", "Desbloquear", "Feloldás", "Odomknúť",     \
      "Deblochează")                                                                              \
    X(rename_hint, "Double-click to rename", "Zum Umbenennen doppelklicken",                      \
      "Double-cliquez pour renommer", "Haz doble clic para cambiar el nombre",                    \
      "Kattintson duplán az átnevezéshez", "Dvojitým kliknutím premenujete",                      \
      "Faceți dublu clic pentru a redenumi")                                                      \
    X(not_saved, "Not saved", "Nicht gespeichert", "Non enregistré", "Sin guardar",               \
      "Nincs mentve", "Neuložené", "Nesalvat")                                                    \
    X(close_tab, "Close tab", "Tab schließen", "Fermer l’onglet", "Cerrar pestaña",               \
      "Lap bezárása", "Zavrieť kartu", "Închide fila")                                            \
    X(more_tools_hint, "Right-click for more tools like this",                                    \
      "Rechtsklick für weitere Werkzeuge dieser Art", "Clic droit pour d’autres outils du même type", \
      "Haz clic derecho para ver más herramientas como esta",                                     \
      "Jobb kattintással további hasonló eszközök", "Kliknutím pravým tlačidlom zobrazíte ďalšie podobné nástroje", \
      "Clic dreapta pentru mai multe instrumente ca acesta")                                      \
    X(close_guide, "Close the guide", "Anleitung schließen", "Fermer le guide", "Cerrar la guía", \
      "Útmutató bezárása", "Zavrieť sprievodcu", "Închide ghidul")                                \
    X(number_hint, "Type a number, or a sum such as 12+4 or 50%.",                                \
      "Geben Sie eine Zahl ein oder eine Summe wie 12+4 oder 50%.",                               \
      "Saisissez un nombre ou une somme comme 12+4 ou 50%.",                                      \
      "Escribe un número o una suma como 12+4 o 50%.",                                            \
      "Írjon be egy számot vagy egy összeget, például 12+4 vagy 50%.",                            \
      "Zadajte číslo alebo súčet, napríklad 12+4 alebo 50%.",                                     \
      "Introduceți un număr sau o sumă, de exemplu 12+4 sau 50%.")                                \
    X(slider_hint, "Drag to change. Double-click to reset.",                                      \
      "Zum Ändern ziehen. Doppelklick setzt zurück.",                                             \
      "Faites glisser pour modifier. Double-cliquez pour réinitialiser.",                         \
      "Arrastra para cambiar. Haz doble clic para restablecer.",                                  \
      "Húzza a módosításhoz. Dupla kattintással visszaáll.",                                      \
      "Potiahnutím zmeníte. Dvojitým kliknutím obnovíte.",                                        \
      "Trageți pentru a modifica. Dublu clic pentru resetare.")                                   \
    X(fold_group, "Fold the group", "Gruppe einklappen", "Replier le groupe", "Contraer el grupo", \
      "Csoport összecsukása", "Zbaliť skupinu", "Restrânge grupul")                               \
    X(unfold_group, "Unfold the group", "Gruppe ausklappen", "Déplier le groupe",                 \
      "Expandir el grupo", "Csoport kibontása", "Rozbaliť skupinu", "Extinde grupul")             \
    X(effects_hint, "Has effects such as a shadow or an outline. Click to change them.",          \
      "Hat Effekte wie einen Schatten oder eine Kontur. Zum Ändern klicken.",                     \
      "A des effets comme une ombre ou un contour. Cliquez pour les modifier.",                   \
      "Tiene efectos como una sombra o un contorno. Haz clic para cambiarlos.",                   \
      "Effektusai vannak, például árnyék vagy körvonal. Kattintson a módosításukhoz.",            \
      "Má efekty ako tieň alebo obrys. Kliknutím ich zmeníte.",                                   \
      "Are efecte precum o umbră sau un contur. Faceți clic pentru a le modifica.")               \
    X(more, "More", "Mehr", "Plus", "Más", "Továbbiak", "Viac", "Mai mult")                       \
    X(file_look_in, "Look in:", "Suchen in:", "Regarder dans :", "Buscar en:", "Hely:",            \
      "Hľadať v:", "Caută în:")                                                                    \
    X(file_name, "File name:", "Dateiname:", "Nom du fichier :", "Nombre de archivo:",             \
      "Fájlnév:", "Názov súboru:", "Nume fișier:")                                                 \
    X(file_type, "Files of type:", "Dateityp:", "Type de fichier :", "Tipo de archivo:",           \
      "Fájltípus:", "Typ súboru:", "Tip de fișier:")                                               \
    X(file_open, "Open", "Öffnen", "Ouvrir", "Abrir", "Megnyitás", "Otvoriť", "Deschide")          \
    X(file_save, "Save", "Speichern", "Enregistrer", "Guardar", "Mentés", "Uložiť", "Salvează")    \
    X(file_choose, "Choose", "Auswählen", "Choisir", "Elegir", "Kiválasztás", "Vybrať", "Alege")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(UiTexts, L10N_UI_TEXTS);
extern const Table<UiTexts> ui_table;
inline const UiTexts& ui() {
    return ui_table.current();
}
}  // namespace l10n
