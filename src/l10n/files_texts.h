#pragma once
// Texts of opening, saving, placing and reverting pictures in the editor.
#include "l10n/l10n.h"

#define L10N_FILES_TEXTS(X)                                                                       \
    X(opening, "Opening {name}…", "{name} wird geöffnet…", "Ouverture de {name}…",                \
      "Abriendo {name}…", "{name} megnyitása…", "Otvára sa {name}…", "Se deschide {name}…")       \
    X(replace_existing, "“{name}” already exists. Replace it?",                                   \
      "„{name}“ ist bereits vorhanden. Ersetzen?", "« {name} » existe déjà. Le remplacer ?",      \
      "«{name}» ya existe. ¿Reemplazarlo?", "„{name}” már létezik. Lecseréli?",                   \
      "„{name}“ už existuje. Nahradiť?", "„{name}” există deja. Îl înlocuiți?")                   \
    X(replace, "Replace", "Ersetzen", "Remplacer", "Reemplazar", "Csere", "Nahradiť",             \
      "Înlocuiește")                                                                              \
    X(place_picture, "Place picture", "Bild platzieren", "Placer une image", "Colocar imagen",    \
      "Kép elhelyezése", "Umiestniť obrázok", "Plasează imaginea")                                \
    X(placed_picture, "Placed picture", "Platziertes Bild", "Image placée", "Imagen colocada",    \
      "Elhelyezett kép", "Umiestnený obrázok", "Imagine plasată")                                 \
    X(revert_question, "Go back to the saved file?", "Zur gespeicherten Datei zurückkehren?",     \
      "Revenir au fichier enregistré ?", "¿Volver al archivo guardado?",                          \
      "Visszatér a mentett fájlhoz?", "Vrátiť sa k uloženému súboru?",                            \
      "Reveniți la fișierul salvat?")                                                             \
    X(revert_detail, "Your changes and the undo steps since the last save will go.",              \
      "Ihre Änderungen und die Rückgängig-Schritte seit dem letzten Speichern gehen verloren.",   \
      "Vos modifications et les étapes d’annulation depuis le dernier enregistrement "         \
      "disparaîtront.",                                                                           \
      "Sus cambios y los pasos para deshacer desde el último guardado se perderán.",              \
      "A legutóbbi mentés óta végzett módosítások és visszavonási lépések elvesznek.",            \
      "Vaše zmeny a kroky späť od posledného uloženia sa stratia.",                               \
      "Modificările și pașii de anulare de la ultima salvare se vor pierde.")                     \
    X(layer_numbered, "Layer {n}", "Ebene {n}", "Calque {n}", "Capa {n}", "{n}. réteg",           \
      "Vrstva {n}", "Stratul {n}")                                                                \
    X(name_copy, "{name} copy", "{name} Kopie", "{name} copie", "{name} copia", "{name} másolat", \
      "{name} kópia", "{name} copie")                                                             \
    X(revert, "Revert", "Zurücksetzen", "Rétablir", "Revertir", "Visszaállítás", "Vrátiť",        \
      "Revenire")

namespace l10n {
L10N_DECLARE_GROUP(FilesTexts, L10N_FILES_TEXTS);
extern const Table<FilesTexts> files_table;
inline const FilesTexts& files() {
    return files_table.current();
}
}  // namespace l10n
