#pragma once
// Texts of opening, saving, placing and reverting pictures in the editor.
#include "l10n/l10n.h"

#define L10N_FILES_TEXTS(X)                                                                                \
    X(opening, "Opening {name}…", "{name} wird geöffnet…", "Ouverture de {name}…",                         \
      "Abriendo {name}…", "{name} megnyitása…", "Otvára sa {name}…", "Se deschide {name}…")                \
    X(replace_existing, "“{name}” already exists. Replace it?",                                            \
      "„{name}“ ist bereits vorhanden. Ersetzen?", "« {name} » existe déjà. Le remplacer ?",               \
      "«{name}» ya existe. ¿Reemplazarlo?", "„{name}” már létezik. Lecseréli?",                            \
      "„{name}“ už existuje. Nahradiť?", "„{name}” există deja. Îl înlocuiți?")                            \
    X(replace, "Replace", "Ersetzen", "Remplacer", "Reemplazar", "Csere", "Nahradiť",                      \
      "Înlocuiește")                                                                                       \
    X(place_picture, "Place picture", "Bild platzieren", "Placer une image", "Colocar imagen",             \
      "Kép elhelyezése", "Umiestniť obrázok", "Plasează imaginea")                                         \
    X(placed_picture, "Placed picture", "Platziertes Bild", "Image placée", "Imagen colocada",             \
      "Elhelyezett kép", "Umiestnený obrázok", "Imagine plasată")                                          \
    X(revert_question, "Go back to the saved file?", "Zur gespeicherten Datei zurückkehren?",              \
      "Revenir au fichier enregistré ?", "¿Volver al archivo guardado?",                                   \
      "Visszatér a mentett fájlhoz?", "Vrátiť sa k uloženému súboru?",                                     \
      "Reveniți la fișierul salvat?")                                                                      \
    X(revert_detail, "Your changes and the undo steps since the last save will go.",                       \
      "Ihre Änderungen und die Rückgängig-Schritte seit dem letzten Speichern gehen verloren.",            \
      "Vos modifications et les étapes d’annulation depuis le dernier enregistrement "                  \
      "disparaîtront.",                                                                                    \
      "Sus cambios y los pasos para deshacer desde el último guardado se perderán.",                       \
      "A legutóbbi mentés óta végzett módosítások és visszavonási lépések elvesznek.",                     \
      "Vaše zmeny a kroky späť od posledného uloženia sa stratia.",                                        \
      "Modificările și pașii de anulare de la ultima salvare se vor pierde.")                              \
    X(heif_decoder_missing,                                                                                \
      "To open HEIC photos, this computer needs a HEIF image decoder (libheif). Install it, then "         \
      "open the photo again.",                                                                             \
      "Zum Öffnen von HEIC-Fotos braucht dieser Computer einen HEIF-Bilddecoder (libheif). "              \
      "Installieren Sie ihn und öffnen Sie das Foto dann erneut.",                                         \
      "Pour ouvrir les photos HEIC, cet ordinateur a besoin d’un décodeur d’images HEIF "             \
      "(libheif). Installez-le, puis rouvrez la photo.",                                                   \
      "Para abrir fotos HEIC, este equipo necesita un decodificador de imágenes HEIF (libheif). "         \
      "Instálelo y vuelva a abrir la foto.",                                                               \
      "A HEIC-fotók megnyitásához a számítógépnek HEIF-képdekóderre (libheif) van szüksége. "   \
      "Telepítse, majd nyissa meg újra a fotót.",                                                          \
      "Na otvorenie fotiek HEIC potrebuje tento počítač dekodér obrázkov HEIF (libheif). "            \
      "Nainštalujte ho a potom fotku otvorte znova.",                                                      \
      "Pentru a deschide fotografii HEIC, acest computer are nevoie de un decodor de imagini "             \
      "HEIF "                                                                                              \
      "(libheif). Instalați-l, apoi deschideți din nou fotografia.")                                       \
    X(hevc_decoder_missing,                                                                                \
      "To open HEIC photos, this computer needs an HEVC video decoder (libde265). Install it, "            \
      "then open the photo again.",                                                                        \
      "Zum Öffnen von HEIC-Fotos braucht dieser Computer einen HEVC-Videodecoder (libde265). "            \
      "Installieren Sie ihn und öffnen Sie das Foto dann erneut.",                                         \
      "Pour ouvrir les photos HEIC, cet ordinateur a besoin d’un décodeur vidéo HEVC "                 \
      "(libde265). Installez-le, puis rouvrez la photo.",                                                  \
      "Para abrir fotos HEIC, este equipo necesita un decodificador de vídeo HEVC (libde265). "           \
      "Instálelo y vuelva a abrir la foto.",                                                               \
      "A HEIC-fotók megnyitásához a számítógépnek HEVC-videodekóderre (libde265) van szüksége. " \
      "Telepítse, majd nyissa meg újra a fotót.",                                                          \
      "Na otvorenie fotiek HEIC potrebuje tento počítač videodekodér HEVC (libde265). "                \
      "Nainštalujte ho a potom fotku otvorte znova.",                                                      \
      "Pentru a deschide fotografii HEIC, acest computer are nevoie de un decodor video HEVC "             \
      "(libde265). Instalați-l, apoi deschideți din nou fotografia.")                                      \
    X(layer_numbered, "Layer {n}", "Ebene {n}", "Calque {n}", "Capa {n}", "{n}. réteg",                    \
      "Vrstva {n}", "Stratul {n}")                                                                         \
    X(name_copy, "{name} copy", "{name} Kopie", "{name} copie", "{name} copia", "{name} másolat",          \
      "{name} kópia", "{name} copie")                                                                      \
    X(revert, "Revert", "Zurücksetzen", "Rétablir", "Revertir", "Visszaállítás", "Vrátiť",                 \
      "Revenire")

namespace l10n {
L10N_DECLARE_GROUP(FilesTexts, L10N_FILES_TEXTS);
extern const Table<FilesTexts> files_table;
inline const FilesTexts& files() {
    return files_table.current();
}
}  // namespace l10n
