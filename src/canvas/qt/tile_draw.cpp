#include "canvas/qt/tile_draw.h"

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "canvas/qt/image_maker.h"

namespace canvas::qt {

namespace {

// The device rectangle of a logical one when its edges lie on device pixels.
bool device_rect_of(const QRectF& r, double dpr, QRect& out) {
    const double x0 = r.left() * dpr, y0 = r.top() * dpr;
    const double x1 = r.right() * dpr, y1 = r.bottom() * dpr;
    const double e = 1e-6;
    for (double v : {x0, y0, x1, y1})
        if (!std::isfinite(v) || std::abs(v - std::round(v)) > e || std::abs(v) > 1e7) return false;
    out = QRect(QPoint(int(std::round(x0)), int(std::round(y0))),
                QPoint(int(std::round(x1)) - 1, int(std::round(y1)) - 1));
    return !out.isEmpty();
}

// Qt's raster engine copies an image straight, rows of bytes, only onto a device of its very
// format, under a clip of one rectangle, through a painter that maps its pixels one to one. Any
// other draw it cuts into pieces for its global thread pool and waits for them: a hand-off for
// every tile, and on a machine busy with other work each piece waits for a processor, so the
// paint grew with the load far beyond the window's share of it. Tiles at device size are
// therefore drawn so that the engine copies the opaque ones straight and blends the others with
// its own blend of the two formats, a rectangle of the clip at a time, on the calling thread.
class StraightCopies {
  public:
    // Able to copy when `p` paints on an image of a format an opaque premultiplied tile can be
    // seen as, at `dpr` device pixels a logical one and a whole offset.
    StraightCopies(QPainter& p, double dpr) : p_(p) {
        QPaintEngine* engine = p.paintEngine();
        QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return;
        format_ = static_cast<const QImage*>(device)->format();
        if (format_ != QImage::Format_RGB32 && format_ != QImage::Format_ARGB32_Premultiplied)
            return;
        const QTransform t = p.deviceTransform();
        if (p.worldTransform().type() != QTransform::TxNone || t.type() > QTransform::TxScale ||
            t.m11() != dpr || t.m22() != dpr || t.dx() != std::round(t.dx()) ||
            t.dy() != std::round(t.dy()))
            return;
        dpr_ = dpr;
        able_ = true;
    }
    StraightCopies(const StraightCopies&) = delete;
    StraightCopies& operator=(const StraightCopies&) = delete;
    ~StraightCopies() { end(); }

    // Draws `image` onto `device` (logical pixels times the scale factor), its size, within the
    // painter's clip: copied when `opaque`, else blended over; false, drawing nothing, when it
    // cannot.
    bool copy(const QImage& image, const QRect& device, bool opaque) {
        if (!able_ || image.format() != QImage::Format_ARGB32_Premultiplied ||
            image.size() != device.size())
            return false;
        const QPoint at = device.topLeft();
        if (!begun_) begin();
        // The image's bytes at device pixels (whatever scale factor the image carries), an
        // opaque one's seen as the device's format: every alpha is 255.
        const QImage seen(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                          opaque ? format_ : image.format());
        p_.setCompositionMode(opaque && format_ != QImage::Format_RGB32
                                  ? QPainter::CompositionMode_Source
                                  : QPainter::CompositionMode_SourceOver);
        if (!clipped_) {
            p_.drawImage(at, seen);
            return true;
        }
        // A clip of many rectangles, or a clip within the paint's: a rectangle at a time.
        for (const QRect& r : rects_)
            if (const QRect part = r & device; !part.isEmpty()) {
                p_.setClipRect(part);
                p_.drawImage(at, seen);
            }
        return true;
    }
    // Draws `image` onto `device` (device pixels, larger than the image) without smoothing,
    // blended over, within the painter's clip: the engine's own scaled blend of the two formats,
    // which it runs on the calling thread under a clip of one rectangle; false, drawing nothing,
    // when it cannot.
    bool enlarged(const QImage& image, const QRectF& device) {
        if (!able_ || image.format() != QImage::Format_ARGB32_Premultiplied) return false;
        if (!begun_) begin();
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QRectF from(0, 0, image.width(), image.height());
        if (!clipped_) {
            p_.drawImage(device, image, from);
            return true;
        }
        const QRect around = device.toAlignedRect();
        for (const QRect& r : rects_)
            if (const QRect part = r & around; !part.isEmpty()) {
                p_.setClipRect(part);
                p_.drawImage(device, image, from);
            }
        return true;
    }
    // Gives the painter back as it was, for the next draw of another kind.
    void end() {
        if (!begun_) return;
        begun_ = false;
        p_.restore();
    }

  private:
    void begin() {
        begun_ = true;
        // The painter's clip and the paint's region, in device pixels from the painter's origin.
        const QTransform t = p_.deviceTransform();
        const QPoint offset(int(t.dx()), int(t.dy()));
        QRegion clip = p_.paintEngine()->systemClip().translated(-offset);
        if (p_.hasClipping()) {
            const QRegion own = t.map(p_.clipRegion()).translated(-offset);
            clip = clip.isEmpty() ? own : clip & own;
        }
        clipped_ = p_.hasClipping() || clip.rectCount() > 1;
        rects_.assign(clip.begin(), clip.end());
        p_.save();
        p_.setWorldTransform(QTransform::fromScale(1 / dpr_, 1 / dpr_));
        p_.setClipping(false);
        // One to one, smoothing changes no pixel; on, the engine never takes its own blend.
        p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }

    QPainter& p_;
    QImage::Format format_ = QImage::Format_Invalid;
    double dpr_ = 1;
    std::vector<QRect> rects_;
    bool able_ = false, begun_ = false, clipped_ = false;
};

}  // namespace

void ScaledTiles::draw(QPainter& p, const std::vector<view::TileDraw>& draws, const QRectF& asked,
                       const RunSideBySide& run, const QColor* backdrop) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    std::vector<Place>& places = places_;
    places.clear();
    places.reserve(draws.size());
    std::unordered_map<const view::TileImage*, Copy>& next = next_;
    next.clear();
    std::vector<std::pair<const view::TileImage*, QSize>>& wanted = wanted_;
    wanted.clear();
    for (const view::TileDraw& d : draws) {
        const QRectF r(d.rect.left, d.rect.top, d.rect.right - d.rect.left,
                       d.rect.bottom - d.rect.top);
        if (!r.intersects(asked)) continue;
        const QImage* img = d.image ? qimage_of(*d.image) : nullptr;
        if (!img) continue;
        QRect device;
        const view::TileImage* key = nullptr;
        const bool at_device = device_rect_of(r, dpr, device);
        const auto* tile = dynamic_cast<const QtTileImage*>(d.image.get());
        bool opaque = at_device && device.size() == img->size() && tile && tile->opaque();
        // Drawn smaller than the image, at device pixels: from a copy at that size. One image
        // drawn at two sizes in a frame (never by the frames made today) keeps the scaled draw
        // for the second.
        if (at_device && device.size() != img->size() && device.width() <= img->width() &&
            device.height() <= img->height()) {
            auto kept = next.find(d.image.get());
            if (kept == next.end()) {
                key = d.image.get();
                auto old = copies_.find(key);
                QImage ready;
                if (tile) ready = tile->take_shown(device.size());
                if (old != copies_.end() && old->second.image.size() == device.size()) {
                    next.emplace(key, std::move(old->second));
                } else if (!ready.isNull()) {
                    // Made beside the tile on the thread that rendered it.
                    ready.setDevicePixelRatio(dpr);
                    next.emplace(key, Copy{d.image, std::move(ready), tile->shown_opaque()});
                } else {
                    next.emplace(key, Copy{d.image, {}, false});
                    wanted.emplace_back(key, device.size());
                }
            } else if (kept->second.image.size() == device.size() ||
                       std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                           return w.first == kept->first && w.second == device.size();
                       })) {
                key = kept->first;
            }
        }
        // A coarser level standing in, shown for a frame or a few while the view fills in.
        const bool enlarged =
            r.width() * dpr > img->width() + 0.01 || r.height() * dpr > img->height() + 0.01;
        places.push_back({img, r, key, opaque, !enlarged});
    }
    made_last_ = wanted.size();
    made_total_ += wanted.size();
    made_.resize(wanted.size());
    made_opaque_.assign(wanted.size(), 0);
    run(wanted.size(), [&](std::size_t i) {
        made_[i] = resampled_tile(*qimage_of(*wanted[i].first), wanted[i].second);
        made_[i].setDevicePixelRatio(dpr);
        made_opaque_[i] = all_opaque(made_[i]) ? 1 : 0;
    });
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Copy& c = next[wanted[i].first];
        c.image = std::move(made_[i]);
        c.opaque = made_opaque_[i] != 0;
    }
    std::swap(copies_, next);
    next.clear();
    for (Place& pl : places)
        if (pl.copy) {
            const Copy& c = copies_[pl.copy];
            pl.opaque = c.opaque && !c.image.isNull();
        }
    if (backdrop) fill_backdrop(p, asked, dpr, *backdrop);
    const QPainter::CompositionMode mode = p.compositionMode();
    const bool copies_the_same = mode == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0;
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    StraightCopies straight(p, dpr);
    for (const Place& pl : places) {
        const bool copy = copies_the_same && pl.opaque;
        const QImage& image = pl.copy ? copies_[pl.copy].image : *pl.image;
        QRect device;
        if (copies_the_same && (pl.copy || pl.smooth) && device_rect_of(pl.rect, dpr, device) &&
            straight.copy(image, device, pl.opaque))
            continue;
        if (copies_the_same && !pl.copy && !pl.smooth &&
            straight.enlarged(image, QRectF(pl.rect.topLeft() * dpr, pl.rect.size() * dpr)))
            continue;
        straight.end();
        if (copy) p.setCompositionMode(QPainter::CompositionMode_Source);
        if (pl.copy) {
            // The copy's pixels are device pixels: at its place, one to one.
            p.drawImage(pl.rect.topLeft(), copies_[pl.copy].image);
        } else if (!pl.smooth) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(pl.rect, *pl.image);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        } else {
            p.drawImage(pl.rect, *pl.image);
        }
        if (copy) p.setCompositionMode(mode);
    }
}

void ScaledTiles::fill_backdrop(QPainter& p, const QRectF& asked, double dpr,
                                const QColor& backdrop) {
    // Whole logical pixels at a whole scale factor are whole device pixels: only then does a
    // region of logical rectangles leave out exactly the device pixels of the tiles.
    const QRect whole = asked.toAlignedRect();
    if (dpr != std::round(dpr) || QRectF(whole) != asked) {
        p.fillRect(asked, backdrop);
        return;
    }
    QRegion left(whole);
    for (const Place& pl : places_) {
        const QRect r = pl.rect.toRect();
        if (pl.opaque && QRectF(r) == pl.rect) left -= r;
    }
    for (const QRect& r : left) p.fillRect(r, backdrop);
}

}  // namespace canvas::qt
