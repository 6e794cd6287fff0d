#pragma once
// The layers panel: its view switcher, controls, toolbar and the steps its controls make.
#include "l10n/l10n.h"

// clang-format off
#define L10N_LAYERS_PANEL_TEXTS(X)                                                                \
    X(show_hide_layer, "Show or hide layer", "Ebene ein- oder ausblenden",                        \
      "Afficher ou masquer le calque", "Mostrar u ocultar capa", "Réteg megjelenítése vagy elrejtése", \
      "Zobraziť alebo skryť vrstvu", "Afișează sau ascunde stratul")                              \
    X(rename_layer, "Rename layer", "Ebene umbenennen", "Renommer le calque",                     \
      "Cambiar nombre de capa", "Réteg átnevezése", "Premenovať vrstvu", "Redenumește stratul")   \
    X(move_layer, "Move layer", "Ebene verschieben", "Déplacer le calque", "Mover capa",          \
      "Réteg áthelyezése", "Presunúť vrstvu", "Mută stratul")                                     \
    X(opacity, "Opacity", "Deckkraft", "Opacité", "Opacidad", "Átlátszatlanság", "Krytie",       \
      "Opacitate")                                                                                \
    X(fill, "Fill", "Fläche", "Fond", "Relleno", "Kitöltés", "Výplň", "Umplere")                  \
    X(fill_hint, "How strongly the layer\u2019s own pixels show, apart from its style.",          \
      "Wie stark die eigenen Pixel der Ebene sichtbar sind, unabhängig von ihrem Stil.",          \
      "L’intensité des pixels propres du calque, indépendamment de son style.",                   \
      "Con qué intensidad se ven los píxeles propios de la capa, aparte de su estilo.",           \
      "Mennyire látszanak a réteg saját képpontjai, a stílusától függetlenül.",                   \
      "Ako silno sa zobrazujú vlastné pixely vrstvy, nezávisle od jej štýlu.",                    \
      "Cât de puternic se văd pixelii proprii ai stratului, separat de stilul său.")              \
    X(mix_mode, "Mix mode", "Mischmodus", "Mode de mélange", "Modo de mezcla", "Keverési mód",    \
      "Režim miešania", "Mod de amestec")                                                         \
    X(mix_mode_hint,                                                                              \
      "How this layer combines with the layers under it. Also called: blend mode.",               \
      "Wie sich diese Ebene mit den Ebenen darunter verbindet. Auch genannt: Füllmethode.",       \
      "La façon dont ce calque se combine aux calques en dessous. Aussi appelé : mode de fusion.", \
      "Cómo se combina esta capa con las capas de debajo. También llamado: modo de fusión.",      \
      "Hogyan keveredik ez a réteg az alatta lévőkkel. Más néven: keverési mód.",                 \
      "Ako sa táto vrstva spája s vrstvami pod ňou. Nazýva sa aj: režim prelínania.",             \
      "Cum se combină acest strat cu straturile de dedesubt. Numit și: mod de amestecare.")       \
    X(change_fill, "Change fill", "Füllung ändern", "Modifier le remplissage", "Cambiar relleno", \
      "Kitöltés módosítása", "Zmeniť výplň", "Schimbă umplerea")                                  \
    X(change_shape, "Change shape", "Form ändern", "Modifier la forme", "Cambiar forma",          \
      "Alakzat módosítása", "Zmeniť tvar", "Schimbă forma")                                       \
    X(view_layers, "Layers", "Ebenen", "Calques", "Capas", "Rétegek", "Vrstvy", "Straturi")       \
    X(view_channels, "Channels", "Kanäle", "Couches", "Canales", "Csatornák", "Kanály", "Canale") \
    X(view_paths, "Paths", "Pfade", "Tracés", "Trazados", "Útvonalak", "Cesty", "Trasee")         \
    X(channels_hint,                                                                              \
      "Click a colour to see it alone in grey. Saved selections come back with the load button.", \
      "Klicken Sie auf eine Farbe, um sie allein in Grau zu sehen. Gespeicherte Auswahlen holen "  \
      "Sie mit der Laden-Taste zurück.",                                                          \
      "Cliquez sur une couleur pour la voir seule en gris. Les sélections enregistrées reviennent " \
      "avec le bouton de chargement.",                                                            \
      "Haga clic en un color para verlo solo en gris. Las selecciones guardadas vuelven con el "  \
      "botón de carga.",                                                                          \
      "Kattintson egy színre, hogy egyedül, szürkén lássa. A mentett kijelöléseket a betöltés "   \
      "gomb hozza vissza.",                                                                       \
      "Kliknutím na farbu ju uvidíte samostatne v sivej. Uložené výbery vrátite tlačidlom "       \
      "načítania.",                                                                               \
      "Faceți clic pe o culoare ca s-o vedeți singură în gri. Selecțiile salvate revin cu "       \
      "butonul de încărcare.")                                                                    \
    X(clip, "Show only inside the layer below", "Nur innerhalb der Ebene darunter zeigen",        \
      "Afficher seulement dans le calque en dessous", "Mostrar solo dentro de la capa inferior",  \
      "Csak az alatta lévő rétegen belül", "Zobraziť iba vnútri vrstvy pod ňou",                  \
      "Afișează doar în interiorul stratului de dedesubt")                                        \
    X(clip_hint,                                                                                  \
      "The layer shows only where the layer below has pixels. Also called: clipping mask.",       \
      "Die Ebene erscheint nur dort, wo die Ebene darunter Pixel hat. Auch genannt: Schnittmaske.", \
      "Le calque n’apparaît que là où le calque en dessous a des pixels. Aussi appelé : masque "  \
      "d’écrêtage.",                                                                              \
      "La capa solo se ve donde la capa inferior tiene píxeles. También llamado: máscara de "     \
      "recorte.",                                                                                 \
      "A réteg csak ott látszik, ahol az alatta lévő rétegnek képpontjai vannak. Más néven: "     \
      "vágómaszk.",                                                                               \
      "Vrstva sa zobrazí iba tam, kde má vrstva pod ňou pixely. Nazýva sa aj: orezová maska.",    \
      "Stratul apare doar unde stratul de dedesubt are pixeli. Numit și: mască de decupare.")     \
    X(lock_pixels, "Lock pixels", "Pixel sperren", "Verrouiller les pixels", "Bloquear píxeles",  \
      "Képpontok zárolása", "Zamknúť pixely", "Blochează pixelii")                                \
    X(lock_pixels_hint, "Brushes and filters leave this layer alone; it can still move.",         \
      "Pinsel und Filter lassen diese Ebene in Ruhe; verschieben lässt sie sich weiterhin.",      \
      "Les pinceaux et les filtres ne touchent pas ce calque ; il peut encore être déplacé.",     \
      "Los pinceles y filtros no tocan esta capa; aún se puede mover.",                           \
      "Az ecsetek és szűrők nem érintik ezt a réteget; továbbra is mozgatható.",                  \
      "Štetce a filtre túto vrstvu nechajú na pokoji; stále sa dá presúvať.",                     \
      "Pensulele și filtrele nu ating acest strat; încă se poate muta.")                          \
    X(lock_position, "Lock position", "Position sperren", "Verrouiller la position",              \
      "Bloquear posición", "Pozíció zárolása", "Zamknúť polohu", "Blochează poziția")             \
    X(lock_position_hint, "The layer cannot be moved or transformed.",                            \
      "Die Ebene kann nicht verschoben oder transformiert werden.",                               \
      "Le calque ne peut être ni déplacé ni transformé.",                                         \
      "La capa no se puede mover ni transformar.",                                                \
      "A réteg nem mozgatható és nem alakítható át.",                                             \
      "Vrstvu nemožno presúvať ani transformovať.",                                               \
      "Stratul nu poate fi mutat sau transformat.")                                               \
    X(new_group, "New group", "Neue Gruppe", "Nouveau groupe", "Nuevo grupo", "Új csoport",       \
      "Nová skupina", "Grup nou")                                                                 \
    X(add_mask, "Add a mask", "Eine Maske hinzufügen", "Ajouter un masque", "Añadir una máscara", \
      "Maszk hozzáadása", "Pridať masku", "Adaugă o mască")                                       \
    X(add_special, "Add a fill or adjustment layer", "Füll- oder Einstellungsebene hinzufügen",   \
      "Ajouter un calque de remplissage ou de réglage", "Añadir una capa de relleno o de ajuste", \
      "Kitöltő- vagy korrekciós réteg hozzáadása", "Pridať vrstvu výplne alebo úprav",            \
      "Adaugă un strat de umplere sau de ajustare")                                               \
    X(picture, "Picture", "Bild", "Image", "Imagen", "Kép", "Obrázok", "Imagine")                 \
    X(no_layer_selected, "No layer is selected. Click one in the list above.",                    \
      "Keine Ebene ist ausgewählt. Klicken Sie oben in der Liste auf eine.",                      \
      "Aucun calque n’est sélectionné. Cliquez sur l’un d’eux dans la liste ci-dessus.",          \
      "No hay ninguna capa seleccionada. Haga clic en una de la lista de arriba.",                \
      "Nincs kijelölt réteg. Kattintson egyre a fenti listában.",                                 \
      "Nie je vybratá žiadna vrstva. Kliknite na niektorú v zozname vyššie.",                     \
      "Niciun strat nu este selectat. Faceți clic pe unul din lista de mai sus.")
// clang-format on

namespace l10n {
L10N_DECLARE_GROUP(LayersPanelTexts, L10N_LAYERS_PANEL_TEXTS);
extern const Table<LayersPanelTexts> layers_panel_table;
inline const LayersPanelTexts& layers_panel() {
    return layers_panel_table.current();
}
}  // namespace l10n
