#include "canvas/qt/tile_draw.h"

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

}  // namespace

void ScaledTiles::draw(QPainter& p, const std::vector<view::TileDraw>& draws, const QRectF& asked,
                       const RunSideBySide& run) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    struct Place {
        const QImage* image;
        QRectF rect;
        const view::TileImage* copy;  // the key of its copy when drawn from one, else null
    };
    std::vector<Place> places;
    places.reserve(draws.size());
    std::unordered_map<const view::TileImage*, Copy> next;
    std::vector<std::pair<const view::TileImage*, QSize>> wanted;
    for (const view::TileDraw& d : draws) {
        const QRectF r(d.rect.left, d.rect.top, d.rect.right - d.rect.left,
                       d.rect.bottom - d.rect.top);
        if (!r.intersects(asked)) continue;
        const QImage* img = d.image ? qimage_of(*d.image) : nullptr;
        if (!img) continue;
        QRect device;
        const view::TileImage* key = nullptr;
        // Drawn smaller than the image, at device pixels: from a copy at that size. One image
        // drawn at two sizes in a frame (never by the frames made today) keeps the scaled draw
        // for the second.
        if (device_rect_of(r, dpr, device) && device.size() != img->size() &&
            device.width() <= img->width() && device.height() <= img->height()) {
            auto kept = next.find(d.image.get());
            if (kept == next.end()) {
                key = d.image.get();
                auto old = copies_.find(key);
                QImage ready;
                if (auto* q = dynamic_cast<const QtTileImage*>(key))
                    ready = q->take_shown(device.size());
                if (old != copies_.end() && old->second.image.size() == device.size()) {
                    next.emplace(key, std::move(old->second));
                } else if (!ready.isNull()) {
                    // Made beside the tile on the thread that rendered it.
                    ready.setDevicePixelRatio(dpr);
                    next.emplace(key, Copy{d.image, std::move(ready)});
                } else {
                    next.emplace(key, Copy{d.image, {}});
                    wanted.emplace_back(key, device.size());
                }
            } else if (kept->second.image.size() == device.size() ||
                       std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                           return w.first == kept->first && w.second == device.size();
                       })) {
                key = kept->first;
            }
        }
        places.push_back({img, r, key});
    }
    made_last_ = wanted.size();
    made_total_ += wanted.size();
    std::vector<QImage> made(wanted.size());
    run(wanted.size(), [&](std::size_t i) {
        made[i] = resampled_tile(*qimage_of(*wanted[i].first), wanted[i].second);
        made[i].setDevicePixelRatio(dpr);
    });
    for (std::size_t i = 0; i < wanted.size(); ++i)
        next[wanted[i].first].image = std::move(made[i]);
    copies_ = std::move(next);
    for (const Place& pl : places) {
        if (pl.copy) {
            // The copy's pixels are device pixels: at its place, one to one.
            p.drawImage(pl.rect.topLeft(), copies_[pl.copy].image);
        } else {
            p.drawImage(pl.rect, *pl.image);
        }
    }
}

}  // namespace canvas::qt
