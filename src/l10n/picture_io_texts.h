#pragma once
// The texts shown when a picture cannot be opened.
#include "l10n/l10n.h"

#define L10N_PICTURE_IO_TEXTS(X)                                                                   \
    X(open_damaged, "The picture could not be opened.", "Das Bild konnte nicht geöffnet werden.",  \
      "L’image n’a pas pu être ouverte.", "No se pudo abrir la imagen.",                           \
      "A képet nem sikerült megnyitni.", "Obrázok sa nepodarilo otvoriť.",                         \
      "Imaginea nu a putut fi deschisă.")                                                          \
    X(open_unsupported, "This kind of file cannot be opened here.",                                \
      "Diese Art von Datei kann hier nicht geöffnet werden.",                                      \
      "Ce type de fichier ne peut pas être ouvert ici.",                                           \
      "Este tipo de archivo no se puede abrir aquí.", "Ez a fájltípus itt nem nyitható meg.",      \
      "Tento typ súboru sa tu nedá otvoriť.", "Acest tip de fișier nu poate fi deschis aici.")     \
    X(open_too_large, "The picture is too large to open.", "Das Bild ist zu groß zum Öffnen.",     \
      "L’image est trop grande pour être ouverte.", "La imagen es demasiado grande para abrirla.", \
      "A kép túl nagy ahhoz, hogy megnyíljon.", "Obrázok je príliš veľký na otvorenie.",           \
      "Imaginea este prea mare pentru a fi deschisă.")                                             \
    X(open_no_codec, "This computer cannot read this kind of picture.",                            \
      "Dieser Computer kann diese Art von Bild nicht lesen.",                                      \
      "Cet ordinateur ne peut pas lire ce type d’image.",                                          \
      "Este equipo no puede leer este tipo de imagen.",                                            \
      "Ez a számítógép nem tudja olvasni ezt a képtípust.",                                        \
      "Tento počítač nedokáže čítať tento typ obrázka.",                                           \
      "Acest computer nu poate citi acest tip de imagine.")

namespace l10n {
L10N_DECLARE_GROUP(PictureIoTexts, L10N_PICTURE_IO_TEXTS);
extern const Table<PictureIoTexts> picture_io_table;
inline const PictureIoTexts& picture_io() {
    return picture_io_table.current();
}
}  // namespace l10n
