#include "corvel_app/ops/content_edges.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace corvel_app::ops {

namespace {

// Tiles never change once made, so the content rectangle found in one (relative to the tile)
// holds for as long as it lives: a layer moved by whole tiles, or pressed on again, is not read
// again. Entries name the tile weakly; the cache is emptied when it grows large.
struct TileBounds {
    std::weak_ptr<const raster::Tile> tile;
    std::uint8_t extra = 0;
    float default_value = 0;
    raster::Rect local;
};

std::mutex cache_mutex;
std::unordered_map<const void*, TileBounds> cache;
constexpr std::size_t cache_limit = 1 << 16;

raster::Rect tile_bounds(const raster::TiledImage& image, raster::TileKey key) {
    const raster::TileRef tile = image.tile(key);
    if (!tile) return {};
    const raster::Rect origin = key.rect();
    {
        std::lock_guard lock(cache_mutex);
        const auto it = cache.find(tile.get());
        if (it != cache.end() && it->second.tile.lock() == tile &&
            it->second.extra == image.extra_channels() &&
            it->second.default_value == image.default_value()) {
            const raster::Rect& l = it->second.local;
            if (l.empty()) return {};
            return {origin.x0 + l.x0, origin.y0 + l.y0, origin.x0 + l.x1, origin.y0 + l.y1};
        }
    }
    raster::TiledImage part(image.pool(), image.mode(), image.depth(), image.extra_channels(),
                            image.default_value());
    part.set_tile(key, tile);
    const raster::Rect b = part.content_bounds();
    const raster::Rect local = b.empty() ? raster::Rect{}
                                         : raster::Rect{b.x0 - origin.x0, b.y0 - origin.y0,
                                                        b.x1 - origin.x0, b.y1 - origin.y0};
    std::lock_guard lock(cache_mutex);
    if (cache.size() >= cache_limit) cache.clear();
    cache[tile.get()] = {tile, image.extra_channels(), image.default_value(), local};
    return b;
}

raster::Rect unite(const raster::Rect& a, const raster::Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Walks the lines of tiles (columns or rows) from one end; the first whose tiles hold content
// gives its bounds. Empty when none does.
template <typename It>
raster::Rect first_with_content(const raster::TiledImage& image, It begin, It end) {
    for (It it = begin; it != end; ++it) {
        raster::Rect b;
        for (const raster::TileKey& k : it->second) b = unite(b, tile_bounds(image, k));
        if (!b.empty()) return b;
    }
    return {};
}

}  // namespace

raster::Rect content_bounds_by_edges(const raster::TiledImage& image) {
    // A layer moved by part of a tile has its bounds from the unmoved tiles, moved along, so
    // that pressing on it again makes none of its moved tiles.
    if (const auto from = image.shifted_from()) {
        const raster::Rect b = content_bounds_by_edges(from->source);
        if (b.empty()) return b;
        return {b.x0 + from->dx, b.y0 + from->dy, b.x1 + from->dx, b.y1 + from->dy};
    }
    const std::vector<raster::TileKey> keys = image.tile_coords();
    if (keys.empty()) return {};
    std::map<std::int32_t, std::vector<raster::TileKey>> cols, rows;
    for (const raster::TileKey& k : keys) {
        cols[k.col].push_back(k);
        rows[k.row].push_back(k);
    }
    const raster::Rect left = first_with_content(image, cols.begin(), cols.end());
    if (left.empty()) return {};
    const raster::Rect right = first_with_content(image, cols.rbegin(), cols.rend());
    const raster::Rect top = first_with_content(image, rows.begin(), rows.end());
    const raster::Rect bottom = first_with_content(image, rows.rbegin(), rows.rend());
    return {left.x0, top.y0, right.x1, bottom.y1};
}

}  // namespace corvel_app::ops
