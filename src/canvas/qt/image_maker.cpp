#include "canvas/qt/image_maker.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace canvas::qt {

static_assert(std::endian::native == std::endian::little,
              "tile bytes are B, G, R, A, which is ARGB32 only on little-endian machines");

QtTileImage::QtTileImage(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height)
    : TileImage(width, height), bytes_(std::move(bytes)) {
    image_ = QImage(bytes_.data(), int(width), int(height), qsizetype(width) * 4,
                    QImage::Format_ARGB32_Premultiplied);
    opaque_ = all_opaque(image_);
}

bool all_opaque(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull()) return false;
    // The sizes are read once: QImage's accessors are calls into the library, and asked for
    // each pixel they cost more than the scan itself on every tile a render makes.
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::uint32_t all = 0xffffffffu;
        for (int x = 0; x < width; ++x) all &= row[x];
        if ((all >> 24) != 0xffu) return false;
    }
    return true;
}

view::SharedTileImage QtImageMaker::make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                               std::uint32_t height) const {
    view::TileBuffer b = view::checked_image_buffer(std::move(bytes), width, height);
    return std::make_shared<QtTileImage>(std::move(b.bytes), b.width, b.height);
}

QImage QtTileImage::take_shown(QSize size) const {
    if (shown_.isNull() || shown_.size() != size) return {};
    return std::exchange(shown_, QImage());
}

view::SharedTileImage QtImageMaker::make_shown_image(std::vector<std::uint8_t> bytes,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t shown_width,
                                                     std::uint32_t shown_height) const {
    view::TileBuffer b = view::checked_image_buffer(std::move(bytes), width, height);
    auto made = std::make_shared<QtTileImage>(std::move(b.bytes), b.width, b.height);
    const QSize shown{int(shown_width), int(shown_height)};
    if (shown_width > 0 && shown_height > 0 && shown_width <= made->width() &&
        shown_height <= made->height() && shown != made->image_.size()) {
        made->shown_ = resampled_tile(made->image_, shown);
        made->shown_opaque_ = all_opaque(made->shown_);
    }
    return made;
}

// Qt's raster engine cuts a draw of 96 rows or more into pieces for its global thread pool and
// waits for them; the thread that resamples is a render thread or the window's, already one of
// many side by side, and on a busy machine each piece waited for a processor. A band of fewer
// rows is drawn on the calling thread, to the very pixels of the whole draw.
constexpr int resample_band_rows = 64;

QImage resampled_tile(const QImage& from, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter q(&out);
    q.setCompositionMode(QPainter::CompositionMode_Source);
    q.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF whole(0, 0, size.width(), size.height());
    for (int y = 0; y < size.height(); y += resample_band_rows) {
        q.setClipRect(QRect(0, y, size.width(), std::min(resample_band_rows, size.height() - y)));
        q.drawImage(whole, from);
    }
    q.end();
    return out;
}

const QImage* qimage_of(const view::TileImage& image) {
    auto* q = dynamic_cast<const QtTileImage*>(&image);
    return q ? &q->image() : nullptr;
}

}  // namespace canvas::qt
