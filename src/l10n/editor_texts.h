#pragma once
// Texts of the editor's tabs and prompts.
#include "l10n/l10n.h"

#define L10N_EDITOR_TEXTS(X)                                                                  \
    X(untitled, "Untitled", "Unbenannt", "Sans titre", "Sin título", "Névtelen", "Bez názvu", \
      "Fără titlu")                                                                           \
    X(save_changes_to, "Save the changes to “{name}”?", "Änderungen an „{name}“ speichern?",  \
      "Enregistrer les modifications de « {name} » ?", "¿Guardar los cambios de «{name}»?",   \
      "Menti a(z) „{name}” módosításait?", "Uložiť zmeny v „{name}“?",                        \
      "Salvați modificările din „{name}”?")                                                   \
    X(unsaved_lost, "Changes you have not saved will be lost.",                               \
      "Nicht gespeicherte Änderungen gehen verloren.",                                        \
      "Les modifications non enregistrées seront perdues.",                                   \
      "Los cambios que no ha guardado se perderán.", "A nem mentett módosítások elvesznek.",  \
      "Neuložené zmeny sa stratia.", "Modificările nesalvate se vor pierde.")                 \
    X(save, "Save", "Speichern", "Enregistrer", "Guardar", "Mentés", "Uložiť", "Salvare")     \
    X(dont_save, "Don’t Save", "Nicht speichern", "Ne pas enregistrer", "No guardar",         \
      "Nincs mentés", "Neukladať", "Nu salva")

namespace l10n {
L10N_DECLARE_GROUP(EditorTexts, L10N_EDITOR_TEXTS);
extern const Table<EditorTexts> editor_table;
inline const EditorTexts& editor() {
    return editor_table.current();
}
}  // namespace l10n
