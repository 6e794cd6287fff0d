/*
 * Defines picture_io_table, from which picture_io() returns the current record.
 */
#include "l10n/picture_io_texts.h"

namespace l10n {

L10N_DEFINE_TABLE(PictureIoTexts, L10N_PICTURE_IO_TEXTS, picture_io_table);

}  // namespace l10n
