#pragma once
// Texts of the ends of the editor's file tasks: saving, exporting, loading a saved selection.
#include "l10n/l10n.h"

#define L10N_FILE_TASK_TEXTS(X)                                                                           \
    X(saved, "Saved {name}.", "{name} gespeichert.", "{name} enregistré.", "Se guardó {name}.",           \
      "{name} mentve.", "Uložené: {name}.", "S-a salvat {name}.")                                         \
    X(save_failed, "The picture could not be saved: {reason}",                                            \
      "Das Bild konnte nicht gespeichert werden: {reason}",                                               \
      "L’image n’a pas pu être enregistrée : {reason}", "No se pudo guardar la imagen: {reason}",         \
      "A kép mentése nem sikerült: {reason}", "Obrázok sa nepodarilo uložiť: {reason}",                   \
      "Imaginea nu a putut fi salvată: {reason}")                                                         \
    X(save_folder_missing, "the folder of {name} does not exist",                                         \
      "der Ordner von {name} existiert nicht", "le dossier de {name} n’existe pas",                       \
      "la carpeta de {name} no existe", "{name} mappája nem létezik",                                     \
      "priečinok súboru {name} neexistuje", "dosarul fișierului {name} nu există")                        \
    X(save_no_permission, "you may not write into the folder of {name}",                                  \
      "Sie dürfen nicht in den Ordner von {name} schreiben",                                              \
      "vous n’avez pas le droit d’écrire dans le dossier de {name}",                                      \
      "no tiene permiso para escribir en la carpeta de {name}",                                           \
      "nincs jogosultsága írni {name} mappájába",                                                         \
      "do priečinka súboru {name} nemáte právo zapisovať",                                                \
      "nu aveți dreptul să scrieți în dosarul fișierului {name}")                                         \
    X(save_read_only_disk, "{name} is on a disk that cannot be written to",                               \
      "{name} liegt auf einem Datenträger, der nicht beschrieben werden kann",                            \
      "{name} se trouve sur un disque où l’on ne peut pas écrire",                                        \
      "{name} está en un disco en el que no se puede escribir", "{name} írásvédett lemezen van",          \
      "{name} je na disku, na ktorý sa nedá zapisovať",                                                   \
      "{name} se află pe un disc pe care nu se poate scrie")                                              \
    X(save_disk_full, "the disk of {name} is full", "der Datenträger von {name} ist voll",                \
      "le disque de {name} est plein", "el disco de {name} está lleno", "{name} lemeze megtelt",          \
      "disk súboru {name} je plný", "discul fișierului {name} este plin")                                 \
    X(save_too_large, "{name} would be larger than the disk allows",                                      \
      "{name} wäre größer, als der Datenträger erlaubt",                                                  \
      "{name} serait plus grand que ce que le disque permet",                                             \
      "{name} sería más grande de lo que permite el disco",                                               \
      "{name} nagyobb lenne, mint amit a lemez megenged",                                                 \
      "{name} by bol väčší, než disk dovoľuje", "{name} ar fi mai mare decât permite discul")             \
    X(save_is_folder, "{name} is a folder", "{name} ist ein Ordner", "{name} est un dossier",             \
      "{name} es una carpeta", "{name} egy mappa", "{name} je priečinok", "{name} este un dosar")         \
    X(save_read_only_file, "{name} is read-only", "{name} ist schreibgeschützt",                          \
      "{name} est en lecture seule", "{name} es de solo lectura", "{name} csak olvasható",                \
      "{name} je len na čítanie", "{name} este doar în citire")                                           \
    X(save_vanished, "{name} was moved or deleted while it was being saved",                              \
      "{name} wurde während des Speicherns verschoben oder gelöscht",                                     \
      "{name} a été déplacé ou supprimé pendant l’enregistrement",                                        \
      "{name} se movió o se eliminó mientras se guardaba",                                                \
      "{name} fájlt mentés közben áthelyezték vagy törölték",                                             \
      "{name} bol počas ukladania presunutý alebo odstránený",                                            \
      "{name} a fost mutat sau șters în timp ce era salvat")                                              \
    X(save_name_too_long, "the name {name} is too long for the disk",                                     \
      "der Name {name} ist für den Datenträger zu lang",                                                  \
      "le nom {name} est trop long pour le disque",                                                       \
      "el nombre {name} es demasiado largo para el disco",                                                \
      "a(z) {name} név túl hosszú a lemezhez", "názov {name} je pre disk príliš dlhý",                    \
      "numele {name} este prea lung pentru disc")                                                         \
    X(save_disk_error, "the disk reported an error while {name} was written",                             \
      "der Datenträger meldete beim Schreiben von {name} einen Fehler",                                   \
      "le disque a signalé une erreur pendant l’écriture de {name}",                                      \
      "el disco informó de un error al escribir {name}",                                                  \
      "a lemez hibát jelzett {name} írása közben", "disk pri zápise súboru {name} ohlásil chybu",         \
      "discul a raportat o eroare la scrierea fișierului {name}")                                         \
    X(save_system_error, "the system could not write {name} (error {code})",                              \
      "das System konnte {name} nicht schreiben (Fehler {code})",                                         \
      "le système n’a pas pu écrire {name} (erreur {code})",                                              \
      "el sistema no pudo escribir {name} (error {code})",                                                \
      "a rendszer nem tudta írni: {name} (hiba: {code})",                                                 \
      "systém nemohol zapísať súbor {name} (chyba {code})",                                               \
      "sistemul nu a putut scrie {name} (eroarea {code})")                                                \
    X(save_backup_failed, "the backup copy of {name} could not be made",                                  \
      "die Sicherungskopie von {name} konnte nicht angelegt werden",                                      \
      "la copie de sauvegarde de {name} n’a pas pu être faite",                                           \
      "no se pudo hacer la copia de seguridad de {name}",                                                 \
      "{name} biztonsági másolatát nem sikerült elkészíteni",                                             \
      "záložnú kópiu súboru {name} sa nepodarilo vytvoriť",                                               \
      "copia de siguranță a fișierului {name} nu a putut fi făcută")                                      \
    X(save_lost_pixels, "some pixels of {layers} could not be read back from the scratch file",           \
      "einige Pixel von {layers} konnten nicht aus der Auslagerungsdatei gelesen werden",                 \
      "certains pixels de {layers} n’ont pas pu être relus depuis le fichier d’échange",                  \
      "algunos píxeles de {layers} no se pudieron volver a leer del archivo temporal",                    \
      "{layers} néhány képpontját nem sikerült visszaolvasni a munkafájlból",                             \
      "niektoré pixely vrstiev {layers} sa nepodarilo načítať z odkladacieho súboru",                     \
      "unii pixeli din {layers} nu au putut fi citiți din fișierul de lucru")                             \
    X(save_too_many_layers, "{name} would hold more layers and groups than a PSD file can",               \
      "{name} hätte mehr Ebenen und Gruppen, als eine PSD-Datei fassen kann",                             \
      "{name} contiendrait plus de calques et de groupes qu’un fichier PSD ne peut en contenir",          \
      "{name} tendría más capas y grupos de los que admite un archivo PSD",                               \
      "{name} több réteget és csoportot tartalmazna, mint amennyit egy PSD-fájl elbír",                   \
      "{name} by mal viac vrstiev a skupín, než dokáže uložiť súbor PSD",                                 \
      "{name} ar avea mai multe straturi și grupuri decât poate cuprinde un fișier PSD")                  \
    X(save_not_as_psd, "{name} cannot be written as a PSD file",                                          \
      "{name} kann nicht als PSD-Datei geschrieben werden",                                               \
      "{name} ne peut pas être écrit en fichier PSD",                                                     \
      "{name} no se puede escribir como archivo PSD", "{name} nem írható PSD-fájlként",                   \
      "{name} sa nedá zapísať ako súbor PSD", "{name} nu poate fi scris ca fișier PSD")                   \
    X(saved_hard_link,                                                                                    \
      "Saved {name}. Its other names (hard links) still show the former picture.",                        \
      "{name} gespeichert. Seine anderen Namen (harte Links) zeigen noch das frühere Bild.",              \
      "{name} enregistré. Ses autres noms (liens physiques) montrent encore l’ancienne image.",           \
      "Se guardó {name}. Sus otros nombres (enlaces duros) siguen mostrando la imagen anterior.",         \
      "{name} mentve. A fájl többi neve (hard link) még a korábbi képet mutatja.",                        \
      "Uložené: {name}. Jeho ďalšie názvy (pevné odkazy) stále ukazujú predchádzajúci obrázok.",          \
      "S-a salvat {name}. Celelalte nume ale sale (legături fixe) arată încă imaginea "               \
      "anterioară.")                                                                                      \
    X(saved_owner_lost,                                                                                   \
      "Saved {name}. It now belongs to you: its former owner or group could not be kept.",                \
      "{name} gespeichert. Die Datei gehört jetzt Ihnen: Ihr früherer Besitzer oder ihre Gruppe "       \
      "konnte nicht beibehalten werden.",                                                                 \
      "{name} enregistré. Le fichier vous appartient désormais : son ancien propriétaire ou son "      \
      "groupe n’a pas pu être conservé.",                                                                 \
      "Se guardó {name}. Ahora le pertenece a usted: no se pudo conservar su propietario o grupo "       \
      "anterior.",                                                                                        \
      "{name} mentve. A fájl mostantól az Öné: a korábbi tulajdonosát vagy csoportját nem "        \
      "sikerült megtartani.",                                                                             \
      "Uložené: {name}. Súbor teraz patrí vám: jeho predchádzajúceho vlastníka alebo skupinu sa " \
      "nepodarilo zachovať.",                                                                             \
      "S-a salvat {name}. Acum vă aparține: proprietarul sau grupul anterior nu a putut fi "            \
      "păstrat.")                                                                                         \
    X(exported, "Exported {name}.", "{name} exportiert.", "{name} exporté.", "Se exportó {name}.",        \
      "{name} exportálva.", "Exportované: {name}.", "S-a exportat {name}.")                               \
    X(export_failed, "The export failed: {reason}", "Der Export ist fehlgeschlagen: {reason}",            \
      "L’exportation a échoué : {reason}", "La exportación falló: {reason}",                              \
      "Az exportálás nem sikerült: {reason}", "Export zlyhal: {reason}",                                  \
      "Exportul a eșuat: {reason}")                                                                       \
    X(saved_selection_unreadable, "That saved selection could not be read.",                              \
      "Diese gespeicherte Auswahl konnte nicht gelesen werden.",                                          \
      "Cette sélection enregistrée n’a pas pu être lue.",                                                 \
      "No se pudo leer esa selección guardada.", "A mentett kijelölést nem sikerült beolvasni.",          \
      "Uložený výber sa nepodarilo načítať.", "Selecția salvată nu a putut fi citită.")

namespace l10n {
L10N_DECLARE_GROUP(FileTaskTexts, L10N_FILE_TASK_TEXTS);
extern const Table<FileTaskTexts> file_task_table;
inline const FileTaskTexts& file_tasks() {
    return file_task_table.current();
}
}  // namespace l10n
