#pragma once
// Drawing a frame's tile images. At most zooms a tile is shown smaller than its image (the
// frame samples the mip level at or above the zoom), and Qt's smooth scaled draw of a screenful
// of tiles takes longer than a frame. Each tile drawn smaller is therefore resampled once by the
// very draw it replaces, and the copy is drawn unscaled in this and the next frames while the
// tile and its place on screen stay. Tiles rendered for the view come with their copy, made on
// the thread that rendered them; the others are resampled here, side by side on the render
// pool. A tile drawn at its own size is drawn as it is. One drawn larger is a coarser level
// standing in for missing tiles while the view fills in, shown for a frame or a few: it takes
// the plain scaled draw, which costs a millisecond or two a screenful where the smooth one of
// an enlarged tile took longer than a frame in every paint until the view was whole, and is
// blended a rectangle of the paint's region at a time so that it too runs on the window's thread.
#include <QImage>
#include <QPainter>
#include <functional>
#include <unordered_map>
#include <vector>

#include "canvas/view/tile_canvas.h"

namespace canvas::qt {

// The copies kept from one frame to the next: only those the last frame drew.
class ScaledTiles {
  public:
    // Runs job(0) .. job(n - 1), possibly side by side, returning when all are done.
    using RunSideBySide = std::function<void(std::size_t, const std::function<void(std::size_t)>&)>;

    // Draws the images of `draws` that meet `asked` (logical pixels), in order, with the
    // painter's smooth scaling, but those drawn larger than their images without it; copies made
    // for this frame are made through `run`. With a
    // backdrop, `asked` is filled with it first, except where an opaque image drawn at its own
    // size covers it. An opaque image at its own size is copied rather than blended: the same
    // pixels.
    void draw(QPainter& p, const std::vector<view::TileDraw>& draws, const QRectF& asked,
              const RunSideBySide& run, const QColor* backdrop = nullptr);
    std::size_t kept() const { return copies_.size(); }
    // Copies resampled here by the last draw, and by every draw so far (not those made beside
    // their tiles).
    std::size_t made_last() const { return made_last_; }
    std::size_t made_total() const { return made_total_; }

  private:
    struct Copy {
        view::SharedTileImage of;  // keeps the key's image alive while its copy is kept
        QImage image;
        bool opaque = false;
    };
    struct Place {
        const QImage* image;
        QRectF rect;
        const view::TileImage* copy;  // the key of its copy when drawn from one, else null
        bool opaque;                  // drawn at its own size (or from its copy), all opaque
        bool smooth;                  // with the painter's smooth scaling; not when enlarged
    };
    void fill_backdrop(QPainter& p, const QRectF& asked, double dpr, const QColor& backdrop);
    std::unordered_map<const view::TileImage*, Copy> copies_, next_;
    // Kept from frame to frame so that a frame allocates nothing for them.
    std::vector<Place> places_;
    std::vector<std::pair<const view::TileImage*, QSize>> wanted_;
    std::vector<QImage> made_;
    std::vector<char> made_opaque_;  // written side by side: not a packed vector<bool>
    std::size_t made_last_ = 0, made_total_ = 0;
};

}  // namespace canvas::qt
