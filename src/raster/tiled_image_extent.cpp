// What a tiled image holds, read from its tiles: the extent its stored tiles cover, the bounds
// of its content, its alpha as a mask, the rect of its stored tiles.
#include "raster/tiled_image.h"

#include "common/pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace raster {

// Works out rectangles and an alpha mask by walking the keys of the stored tiles. The two
// tile-level rectangles come from keys alone, so they are cheap and count whole tiles, while the
// content bounds and the mask have to read samples. Edges are half-open: a last column of 2 ends
// at 3 * tile_size, computed in 64 bits and saturated to 32. A shifted image is measured on its
// unshifted source and then moved by the offset.
Rect TiledImage::stored_extent() const {
    std::int64_t dx = 0, dy = 0;
    const KeyBounds b = shift_ ? unshifted(dx, dy).key_bounds() : key_bounds();
    if (b.col1 < b.col0) return {};
    return {sat_i32(std::int64_t(b.col0) * tile_size + dx),
            sat_i32(std::int64_t(b.row0) * tile_size + dy),
            sat_i32((std::int64_t(b.col1) + 1) * tile_size + dx),
            sat_i32((std::int64_t(b.row1) + 1) * tile_size + dy)};
}

Rect TiledImage::content_bounds() const {
    if (const auto from = shifted_from()) {
        // The source is scanned in its own coordinates and only the result is moved; an empty
        // result goes back unmoved.
        const Rect b = from->source.content_bounds();
        if (b.empty()) return b;
        return {b.x0 + from->dx, b.y0 + from->dy, b.x1 + from->dx, b.y1 + from->dy};
    }
    const unsigned spp = samples_per_pixel();
    const unsigned cc = colour_channels(mode_);
    const unsigned checked = std::min(cc, 4u);
    const std::vector<TileKey> keys = tile_coords();
    // Tiles are scanned side by side (a save asks this of every layer); the union of their
    // rectangles does not depend on the order in which they are merged.
    std::mutex merge;
    Rect result;
    bool have = false;
    // Each chunk owns its row buffer and partial rectangle, so the lock is taken at most once per
    // chunk, not per tile.
    common::parallel_for_chunks(keys.size(), [&](std::size_t begin, std::size_t end) {
        Rect part;
        bool found = false;
        std::vector<float> row(std::size_t(tile_size) * spp);
        for (std::size_t k = begin; k < end; ++k) {
            const TileKey& key = keys[k];
            auto samples = tile(key)->load();
            // Inverted start values: the first content pixel sets all four, and maxx still at -1
            // afterwards means the tile had none.
            int minx = tile_size, miny = tile_size, maxx = -1, maxy = -1;
            for (int y = 0; y < tile_size; ++y) {
                // The offset is clamped to the stored size, so rows past the end of a short buffer
                // read nothing and are zeroed below.
                const std::size_t got = samples->read_f32(
                    std::min<std::size_t>(std::size_t(y) * row.size(), samples->size()), row.data(),
                    row.size());
                if (got < row.size()) std::fill(row.begin() + std::ptrdiff_t(got), row.end(), 0.0f);
                for (int x = 0; x < tile_size; ++x) {
                    const float* p = row.data() + std::size_t(x) * spp;
                    bool content;
                    if (extra_ > 0) {
                        // With an extra channel the last sample alone decides, so colour under
                        // zero alpha is not content.
                        content = p[spp - 1] > 0.0f;
                    } else {
                        content = false;
                        // One channel differing from the default is enough: with a default of 1, a
                        // sample of 0.5 marks the pixel.
                        for (unsigned c = 0; c < checked; ++c)
                            content |= std::fabs(p[c] - default_) > 1e-6f;
                    }
                    if (content) {
                        minx = std::min(minx, x);
                        maxx = std::max(maxx, x);
                        miny = std::min(miny, y);
                        maxy = std::max(maxy, y);
                    }
                }
            }
            if (maxx < 0) continue;
            const std::int64_t left = std::int64_t(key.col) * tile_size,
                               top = std::int64_t(key.row) * tile_size;
            // The +1 makes the far edges exclusive: content in columns 5 to 9 of a tile gives left
            // + 5 to left + 10.
            const Rect r{sat_i32(left + minx), sat_i32(top + miny), sat_i32(left + maxx + 1),
                         sat_i32(top + maxy + 1)};
            part = found ? Rect{std::min(part.x0, r.x0), std::min(part.y0, r.y0),
                                std::max(part.x1, r.x1), std::max(part.y1, r.y1)}
                         : r;
            found = true;
        }
        // A chunk without content must not merge, or its unset rectangle would join the union.
        if (!found) return;
        std::lock_guard lock(merge);
        result = have ? Rect{std::min(result.x0, part.x0), std::min(result.y0, part.y0),
                             std::max(result.x1, part.x1), std::max(result.y1, part.y1)}
                      : part;
        have = true;
    });
    return result;
}

TiledImage TiledImage::alpha_mask() const {
    TiledImage m = new_mask(pool_);
    const unsigned spp = samples_per_pixel();
    std::vector<float> out(tile_pixels);
    for (const TileKey& key : tile_coords()) {
        if (extra_ > 0) {
            FloatBuffer src = read_rect(key.rect());
            // Cleared for each tile because the buffer is reused and a rect cut short at the
            // coordinate limit fills only part of it.
            std::fill(out.begin(), out.end(), 0.0f);
            for (std::size_t y = 0; y < src.height; ++y)
                for (std::size_t x = 0; x < src.width; ++x)
                    out[y * tile_size + x] = src.pixel(x, y)[spp - 1];
        } else {
            // Without an extra channel, every pixel of a stored tile counts as opaque, even one
            // equal to the default.
            std::fill(out.begin(), out.end(), 1.0f);
        }
        m.put_tile(key.col, key.row, out);
    }
    m.carry_loss_from(*this);
    return m;
}

Rect stored_tiles_rect(const TiledImage& image) {
    bool any = false;
    Rect r;
    for (const auto& [key, tile] : image.tiles()) {
        const Rect t = key.rect();
        // The first tile replaces the initial rectangle instead of being united with it; an image
        // without tiles returns that initial value.
        r = any ? Rect{std::min(r.x0, t.x0), std::min(r.y0, t.y0), std::max(r.x1, t.x1),
                       std::max(r.y1, t.y1)}
                : t;
        any = true;
    }
    return r;
}

}  // namespace raster
