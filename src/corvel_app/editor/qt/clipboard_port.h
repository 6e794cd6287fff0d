#pragma once
// What the system clipboard offers the editor's Paste, by a fixed priority (the X11 clipboard
// lists its formats in no meaningful order): PNG bytes, then another picture format the decoder
// reads, then a picture held only as pixels (encoded as PNG), then the local files of a URI
// list. Texts are ignored.
#include <QMimeData>

#include "corvel_app/editor/ports.h"

namespace corvel_app::editor::qt {

ClipboardContent clipboard_content(const QMimeData& data);

}  // namespace corvel_app::editor::qt
