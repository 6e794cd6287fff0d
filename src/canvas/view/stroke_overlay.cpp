#include "canvas/view/stroke_overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace canvas::view {

namespace {

float coverage(const OverlayDab& d, double dist) {
    const double t = std::clamp((d.radius - dist) / d.soft + 0.5, 0.0, 1.0);
    return float(t * t * (3.0 - 2.0 * t));
}

double reach_of(const OverlayDab& d) {
    return d.radius + d.soft / 2 + 1;
}

}  // namespace

CoveredAhead::CoveredAhead(CoveredRenderer make, std::vector<TileKey> keys, std::uint32_t tile_side)
    : make_(std::move(make)), keys_(std::move(keys)), side_(tile_side) {}

void CoveredAhead::work() {
    // Keys are handed out one at a time, so the tiles nearest the press are made first however
    // many lanes run.
    for (std::size_t i; !stop_.load() && (i = next_.fetch_add(1)) < keys_.size();) {
        const TileKey& key = keys_[i];
        {
            std::lock_guard g(lock_);
            if (!tiles_.try_emplace(key).second) continue;
        }
        std::optional<CoveredTile> tile = make_({tile_matrix(key, side_), key, 0, side_, 0});
        {
            std::lock_guard g(lock_);
            Entry& e = tiles_[key];
            if (e.state == State::making) {
                e.tile = std::move(tile);
                e.state = State::made;
            }
        }
        made_.notify_all();
    }
}

std::optional<CoveredTile> CoveredAhead::take(const TileRequest& r) {
    {
        std::unique_lock g(lock_);
        auto [it, fresh] = tiles_.try_emplace(r.key);
        if (!fresh) {
            // The entry stays put while others come and go: the map rehashes only on insertion,
            // and references to its elements survive that.
            Entry& e = it->second;
            made_.wait(g, [&] { return e.state != State::making; });
            if (e.state == State::made) {
                e.state = State::taken;
                return std::exchange(e.tile, std::nullopt);
            }
        }
        it->second.state = State::taken;
    }
    return make_(r);
}

void CoveredAhead::stop() {
    stop_.store(true);
}

CoveredRenderer CoveredAhead::renderer(std::shared_ptr<CoveredAhead> ahead) {
    // Held by every copy of the renderer: the last to go stops the work.
    struct Stopper {
        std::shared_ptr<CoveredAhead> ahead;
        explicit Stopper(std::shared_ptr<CoveredAhead> a) : ahead(std::move(a)) {}
        Stopper(const Stopper&) = delete;
        Stopper& operator=(const Stopper&) = delete;
        ~Stopper() { ahead->stop(); }
    };
    auto stopper = std::make_shared<Stopper>(std::move(ahead));
    return [stopper](const TileRequest& r) { return stopper->ahead->take(r); };
}

Box StrokeOverlay::reach(std::span<const OverlayDab> dabs) {
    Box b{0, 0, 0, 0};
    bool first = true;
    for (const OverlayDab& d : dabs) {
        const double r = reach_of(d);
        const Box one{d.x - r, d.y - r, d.x + r, d.y + r};
        if (first) {
            b = one;
            first = false;
            continue;
        }
        b = {std::min(b.left, one.left), std::min(b.top, one.top), std::max(b.right, one.right),
             std::max(b.bottom, one.bottom)};
    }
    return b;
}

bool StrokeOverlay::add(TileCanvas& canvas, std::span<const OverlayDab> dabs) {
    if (dabs.empty()) return true;
    for (const OverlayDab& d : dabs)
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(reach_of(d))) return false;
    adding_.assign(dabs.begin(), dabs.end());
    const bool whole =
        canvas.refresh_live_tiles(reach(dabs), [this](const TileRequest& r) { return render(r); });
    adding_.clear();
    return whole && !failed_.load();
}

StrokeOverlay::Mask& StrokeOverlay::mask_of(const TileKey& key) {
    // The live tiles render side by side, each its own key: the map is locked only to find or
    // make the entry, whose place stays put while others are added.
    std::lock_guard g(masks_lock_);
    return masks_[key];
}

std::optional<TileBuffer> StrokeOverlay::render(const TileRequest& request) {
    const std::uint32_t side = request.tile_side;
    const std::size_t count = std::size_t(side) * side;
    Mask& mask = mask_of(request.key);
    const bool fresh = mask.values.size() != count;
    if (fresh) {
        if (covered_) {
            std::optional<CoveredTile> c = covered_(request);
            if (!c || c->bytes.size() != count * 4 ||
                (!c->limit.empty() && c->limit.size() != count)) {
                failed_.store(true);
                return std::nullopt;
            }
            mask.covered = std::move(*c);
        }
        mask.values.assign(count, 0.0f);
        mask.bytes.assign(count * 4, 0);
    }
    const Affine& to_tile = request.transform;
    const Affine to_picture = to_tile.inverse();
    // Per row, the span of pixels whose mask changed: their bytes are made once, after every dab.
    std::vector<std::int32_t> changed_from(side, std::int32_t(side)), changed_to(side, 0);
    for (const OverlayDab& d : adding_) {
        // The dab's reach as a box of the tile's pixels.
        const double r = reach_of(d);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point corner : {Point{d.x - r, d.y - r}, Point{d.x + r, d.y - r},
                                   Point{d.x - r, d.y + r}, Point{d.x + r, d.y + r}}) {
            const Point p = to_tile.apply(corner);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const double limit = double(side);
        const std::int32_t px0 = std::int32_t(std::clamp(std::floor(x0), 0.0, limit));
        const std::int32_t px1 = std::int32_t(std::clamp(std::ceil(x1) + 1, 0.0, limit));
        const std::int32_t py0 = std::int32_t(std::clamp(std::floor(y0), 0.0, limit));
        const std::int32_t py1 = std::int32_t(std::clamp(std::ceil(y1) + 1, 0.0, limit));
        const float F = d.flow, V = d.opacity;
        const double reach2 = r * r;
        // Inside the soft edge the coverage is 1: no root to take. Kept a hair inside, so that
        // a pixel on the border takes the edge's own formula, which gives 1 there as well.
        const double core = d.radius - d.soft / 2;
        const double core2 = core > 0 ? core * core * (1 - 1e-9) : -1;
        // A row of the tile is a line through the picture, p(t) = p0 + t * (a, b): the pixels
        // within the reach are those where |p(t) - dab|^2 < reach^2, a span of t.
        const double step2 = to_picture.a * to_picture.a + to_picture.b * to_picture.b;
        for (std::int32_t py = py0; py < py1; ++py) {
            float* row = mask.values.data() + std::size_t(py) * side;
            // The picture point of each pixel's centre, a step of the inverse a pixel.
            Point p = to_picture.apply({px0 + 0.5, py + 0.5});
            std::int32_t from = px0, to = px1;
            if (step2 > 0) {
                const double ox = p.x - d.x, oy = p.y - d.y;
                const double half_b = ox * to_picture.a + oy * to_picture.b;
                const double c = ox * ox + oy * oy - reach2;
                const double disc = half_b * half_b - step2 * c;
                if (!(disc > 0)) continue;
                const double root = std::sqrt(disc);
                // One pixel of margin each side: the test below decides, the span only skips
                // pixels that cannot pass it.
                const double t0 = (-half_b - root) / step2 - 1, t1 = (-half_b + root) / step2 + 1;
                from = std::int32_t(
                    std::clamp(double(px0) + std::floor(t0), double(px0), double(px1)));
                to = std::int32_t(
                    std::clamp(double(px0) + std::ceil(t1) + 1, double(px0), double(px1)));
                if (from >= to) continue;
                p = to_picture.apply({from + 0.5, py + 0.5});
            }
            bool any = false;
            for (std::int32_t px = from; px < to; ++px, p.x += to_picture.a, p.y += to_picture.b) {
                float& M = row[px];
                // The mask only rises towards the opacity: at it, no coverage changes it.
                if (!(V > M)) continue;
                const double dx = p.x - d.x, dy = p.y - d.y, dist2 = dx * dx + dy * dy;
                if (!(dist2 < reach2)) continue;
                const float k = (dist2 < core2 ? 1.0f : coverage(d, std::sqrt(dist2))) * F;
                if (!(k > 0)) continue;
                M += k * (V - M);
                if (!any)
                    changed_from[std::size_t(py)] = std::min(changed_from[std::size_t(py)], px);
                any = true;
                changed_to[std::size_t(py)] = std::max(changed_to[std::size_t(py)], px + 1);
            }
        }
    }
    // No dab changed the tile's mask (it lay where the stroke had reached its opacity, or in a
    // corner of the dabs' box that none reaches): the live tile stays as it is.
    if (!fresh && std::none_of(changed_from.begin(), changed_from.end(),
                               [&](std::int32_t x) { return x < std::int32_t(side); }))
        return TileBuffer{{}, side, side};
    const std::uint8_t* covered = covered_ ? mask.covered.bytes.data() : nullptr;
    const std::uint8_t* limit = mask.covered.limit.empty() ? nullptr : mask.covered.limit.data();
    for (std::uint32_t py = 0; py < side; ++py) {
        const std::size_t at = std::size_t(py) * side;
        const float* row = mask.values.data() + at;
        std::uint8_t* out = mask.bytes.data() + at * 4;
        for (std::int32_t px = changed_from[py]; px < changed_to[py]; ++px) {
            // What full coverage makes of the pixel, premultiplied, under the mask: drawn over
            // the shown picture it mixes the two by the mask, and leaves the picture as it is
            // where the mask is 0.
            float m = std::clamp(row[px], 0.0f, 1.0f);
            if (limit) m *= float(limit[at + std::size_t(px)]) * (1.0f / 255.0f);
            std::uint8_t* q = out + std::size_t(px) * 4;
            if (covered) {
                const std::uint8_t* full = covered + (at + std::size_t(px)) * 4;
                for (int c = 0; c < 4; ++c) q[c] = std::uint8_t(float(full[c]) * m + 0.5f);
                continue;
            }
            for (int c = 0; c < 3; ++c) q[c] = std::uint8_t(float(paint_[c]) * m + 0.5f);
            q[3] = std::uint8_t(255.0f * m + 0.5f);
        }
    }
    TileBuffer out;
    out.width = out.height = side;
    out.bytes = mask.bytes;
    return out;
}

}  // namespace canvas::view
