#pragma once
// The texts shown when a picture cannot be opened.
#include "l10n/l10n.h"

#include "l10n/picture_io_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(PictureIoTexts, L10N_PICTURE_IO_TEXTS);
extern const Table<PictureIoTexts> picture_io_table;
inline const PictureIoTexts& picture_io() {
    return picture_io_table.current();
}
}  // namespace l10n
