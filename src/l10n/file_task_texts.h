#pragma once
// Texts of the ends of the editor's file tasks: saving, exporting, loading a saved selection.
#include "l10n/l10n.h"

#define L10N_FILE_TASK_TEXTS(X)                                                                    \
    X(saved, "Saved {name}.", "{name} gespeichert.", "{name} enregistré.", "Se guardó {name}.",    \
      "{name} mentve.", "Uložené: {name}.", "S-a salvat {name}.")                                  \
    X(save_failed, "The picture could not be saved: {reason}",                                     \
      "Das Bild konnte nicht gespeichert werden: {reason}",                                        \
      "L’image n’a pas pu être enregistrée : {reason}", "No se pudo guardar la imagen: {reason}",  \
      "A kép mentése nem sikerült: {reason}", "Obrázok sa nepodarilo uložiť: {reason}",            \
      "Imaginea nu a putut fi salvată: {reason}")                                                  \
    X(exported, "Exported {name}.", "{name} exportiert.", "{name} exporté.", "Se exportó {name}.", \
      "{name} exportálva.", "Exportované: {name}.", "S-a exportat {name}.")                        \
    X(export_failed, "The export failed: {reason}", "Der Export ist fehlgeschlagen: {reason}",     \
      "L’exportation a échoué : {reason}", "La exportación falló: {reason}",                       \
      "Az exportálás nem sikerült: {reason}", "Export zlyhal: {reason}",                           \
      "Exportul a eșuat: {reason}")                                                                \
    X(saved_selection_unreadable, "That saved selection could not be read.",                       \
      "Diese gespeicherte Auswahl konnte nicht gelesen werden.",                                   \
      "Cette sélection enregistrée n’a pas pu être lue.",                                          \
      "No se pudo leer esa selección guardada.", "A mentett kijelölést nem sikerült beolvasni.",   \
      "Uložený výber sa nepodarilo načítať.", "Selecția salvată nu a putut fi citită.")

namespace l10n {
L10N_DECLARE_GROUP(FileTaskTexts, L10N_FILE_TASK_TEXTS);
extern const Table<FileTaskTexts> file_task_table;
inline const FileTaskTexts& file_tasks() {
    return file_task_table.current();
}
}  // namespace l10n
