#pragma once
// Tile images for Qt: the renderer's premultiplied B, G, R, A bytes are, on a little-endian
// machine, exactly QImage::Format_ARGB32_Premultiplied, so the image wraps the bytes it is given
// without a copy and keeps them alive as long as the image lives.
#include <QImage>

#include "canvas/view/tiles.h"

namespace canvas::qt {

class QtTileImage final : public view::TileImage {
  public:
    QtTileImage(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height);
    const QImage& image() const { return image_; }

  private:
    std::vector<std::uint8_t> bytes_;
    QImage image_;
};

class QtImageMaker final : public view::TileImageMaker {
  public:
    view::SharedTileImage make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                     std::uint32_t height) const override;
};

// The QImage of a tile image made by QtImageMaker; none for any other kind.
const QImage* qimage_of(const view::TileImage& image);

}  // namespace canvas::qt
