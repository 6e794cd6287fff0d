/*
 * Copies the first non-empty encoded picture without decoding it, falls back to encoding the
 * clipboard's image as PNG in memory, and gathers local file paths whether or not a picture was
 * found.
 */
#include "corvel_app/editor/qt/clipboard_port.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <array>

namespace corvel_app::editor::qt {

ClipboardContent clipboard_content(const QMimeData& data) {
    ClipboardContent out;
    static const std::array<const char*, 8> formats{"image/png",   "image/jpeg", "image/webp",
                                                    "image/tiff",  "image/bmp",  "image/gif",
                                                    "image/x-tga", "image/heic"};
    for (const char* format : formats) {
        const QByteArray b = data.data(QString::fromLatin1(format));
        // A format that is absent or empty yields no bytes, so the next is tried.
        if (b.isEmpty()) continue;
        out.picture.emplace(b.begin(), b.end());
        break;
    }
    if (!out.picture && data.hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A null image fails to save, which leaves the picture unset.
        if (qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG"))
            out.picture.emplace(png.begin(), png.end());
    }
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) out.files.emplace_back(url.toLocalFile().toStdString());
    return out;
}

}  // namespace corvel_app::editor::qt
