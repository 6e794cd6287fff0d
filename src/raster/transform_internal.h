#pragma once
// What the turns and warps share: their tiles built on the workers, a point through a matrix,
// the inverse, and the destination bounds of a warp. Inside the raster library only.
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "common/pool.h"

#include "common/result.h"
#include "raster/raster_ops_error.h"
#include "raster/transform.h"

namespace raster::warp_detail {

// Builds the listed tiles of `out` on the worker pool: make(key, samples) fills the tile's
// samples (zeros to begin with) and returns false to leave the tile out. The workers quantise
// their own tiles; one thread stores them, in list order.
template <class F>
void build_tiles(TiledImage& out, const std::vector<TileKey>& keys, F&& make) {
    std::vector<TileRef> made(keys.size());
    std::vector<unsigned char> keep(keys.size(), 0);
    // The float tiles go back to a list for the next tile: a fresh megabyte each time costs its
    // pages' first touch, and workers faulting pages in side by side wait on each other.
    std::mutex lock;
    std::vector<std::vector<float>> spare;
    common::parallel_for(keys.size(), [&](std::size_t i) {
        std::vector<float> buf;
        {
            std::lock_guard g(lock);
            if (!spare.empty()) buf = std::move(spare.back()), spare.pop_back();
        }
        buf.assign(out.tile_sample_count(), 0.0f);
        if (make(keys[i], buf)) {
            made[i] = out.make_tile(buf);
            keep[i] = 1;
        }
        std::lock_guard g(lock);
        spare.push_back(std::move(buf));
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keep[i]) out.set_tile(keys[i], std::move(made[i]));
}

// The point (x, y) through `m`; `valid` false (and no point) where w is negative or next to 0.
inline PointF map_point(const Matrix3& m, double x, double y, bool& valid) {
    const double w = m[6] * x + m[7] * y + m[8];
    valid = !(w < 0 || std::abs(w) < 1e-12);
    if (!valid) return {};
    return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

std::optional<Matrix3> invert(const Matrix3& m);

// The destination of a warp of the source bounds `sb`: the box around its mapped corners with
// a pixel to spare; empty when no corner maps to a finite place.
common::Result<Rect, RasterOpError> warp_bounds(const Matrix3& m, const Rect& sb);

}  // namespace raster::warp_detail
