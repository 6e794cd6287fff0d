#include "canvas/qt/image_maker.h"

#include <bit>

namespace canvas::qt {

static_assert(std::endian::native == std::endian::little,
              "tile bytes are B, G, R, A, which is ARGB32 only on little-endian machines");

QtTileImage::QtTileImage(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height)
    : TileImage(width, height), bytes_(std::move(bytes)) {
    image_ = QImage(bytes_.data(), int(width), int(height), qsizetype(width) * 4,
                    QImage::Format_ARGB32_Premultiplied);
}

view::SharedTileImage QtImageMaker::make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                               std::uint32_t height) const {
    view::TileBuffer b = view::checked_image_buffer(std::move(bytes), width, height);
    return std::make_shared<QtTileImage>(std::move(b.bytes), b.width, b.height);
}

const QImage* qimage_of(const view::TileImage& image) {
    auto* q = dynamic_cast<const QtTileImage*>(&image);
    return q ? &q->image() : nullptr;
}

}  // namespace canvas::qt
