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
    // The copy made with the image for the size it was to be shown at, handed over once; null
    // for another size or when none was made. The UI thread's alone once the image is handed
    // out.
    QImage take_shown(QSize size) const;
    // Every pixel at full alpha: drawn at its own size, the image replaces what is under it.
    bool opaque() const { return opaque_; }
    bool shown_opaque() const { return shown_opaque_; }

  private:
    friend class QtImageMaker;
    std::vector<std::uint8_t> bytes_;
    QImage image_;
    mutable QImage shown_;
    bool opaque_ = false, shown_opaque_ = false;
};

class QtImageMaker final : public view::TileImageMaker {
  public:
    view::SharedTileImage make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                     std::uint32_t height) const override;
    // With the copy at the size shown when that is smaller than the image.
    view::SharedTileImage make_shown_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                           std::uint32_t height, std::uint32_t shown_width,
                                           std::uint32_t shown_height) const override;
};

// The image as Qt's smooth scaled draw puts it into a rectangle of `size` device pixels: the
// same sampling, stored unblended, so that drawing it unscaled over the backdrop gives the
// pixels of the scaled draw.
QImage resampled_tile(const QImage& from, QSize size);

// Whether every pixel of a premultiplied ARGB32 image is at full alpha; false for another format.
bool all_opaque(const QImage& image);

// The QImage of a tile image made by QtImageMaker; none for any other kind.
const QImage* qimage_of(const view::TileImage& image);

}  // namespace canvas::qt
