#pragma once
// What the system clipboard offers the editor's Paste. The X11 clipboard lists its formats in
// no meaningful order, so the picture is taken by a fixed priority: PNG bytes, then another
// format the decoder reads, then pixels alone (encoded as PNG). The local files of a URI list
// come beside it; Paste takes the picture first. Texts are ignored.
#include <QMimeData>

#include "corvel_app/editor/ports.h"

namespace corvel_app::editor::qt {

ClipboardContent clipboard_content(const QMimeData& data);

}  // namespace corvel_app::editor::qt
