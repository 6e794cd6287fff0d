#include "raster/view_render.h"

#include <algorithm>
#include <cmath>

#include "common/pool.h"
#include "raster/composite.h"

namespace raster {

namespace {

constexpr ViewTileKey whole_picture_key{0xFFFFFFFFu, 0, 0};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// std::floor without the library call (exact for the magnitudes of view coordinates).
inline double floor_fast(double v) {
    const double t = double(std::int64_t(v));
    return t > v ? t - 1 : t;
}

std::uint8_t to_byte(float v) {
    const float c = std::clamp(v + 0.5f, 0.0f, 255.0f);
    return std::uint8_t(c);
}

}  // namespace

double ViewTransform::scale() const {
    return std::max(std::sqrt(std::abs(a * d - b * c)), 1e-9);
}

std::size_t ViewTileKeyHash::operator()(const ViewTileKey& k) const noexcept {
    std::uint64_t v = (std::uint64_t(std::uint32_t(k.col)) << 32) | std::uint32_t(k.row);
    v ^= std::uint64_t(k.level) * 0x9E3779B97F4A7C15ull;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return std::size_t(v);
}

ViewCache::ViewCache(std::uint64_t budget)
    : blank_(std::make_shared<const std::vector<std::uint8_t>>(view_tile_bytes, 0)),
      budget_(budget) {}

void ViewCache::invalidate_rect(const Rect& r, std::uint64_t stamp) {
    if (r.empty()) return;
    std::lock_guard g(lock_);
    for (std::uint32_t L = 0; L < view_levels; ++L) {
        const std::int64_t t = std::int64_t(256) << L;
        const std::int64_t c0 = floor_div(r.x0, t), c1 = floor_div(std::int64_t(r.x1) - 1, t);
        const std::int64_t r0 = floor_div(r.y0, t), r1 = floor_div(std::int64_t(r.y1) - 1, t);
        for (std::int64_t row = r0; row <= r1; ++row)
            for (std::int64_t col = c0; col <= c1; ++col) {
                const ViewTileKey k{L, std::int32_t(col), std::int32_t(row)};
                dirty_[k] = stamp;
                if (auto it = tiles_.find(k); it != tiles_.end()) {
                    bytes_ -= it->second.tile->size();
                    tiles_.erase(it);
                }
            }
    }
}

void ViewCache::invalidate_all(std::uint64_t stamp) {
    std::lock_guard g(lock_);
    tiles_.clear();
    dirty_.clear();
    bytes_ = 0;
    dirty_[whole_picture_key] = stamp;
}

std::uint64_t ViewCache::dirty_stamp_locked(const ViewTileKey& k) const {
    if (dirty_.empty()) return 0;
    std::uint64_t s = 0;
    if (auto it = dirty_.find(whole_picture_key); it != dirty_.end()) s = it->second;
    if (auto it = dirty_.find(k); it != dirty_.end()) s = std::max(s, it->second);
    return s;
}

std::uint64_t ViewCache::dirty_stamp(std::uint32_t level, std::int32_t col,
                                     std::int32_t row) const {
    std::lock_guard g(lock_);
    return dirty_stamp_locked({level, col, row});
}

std::uint64_t ViewCache::bytes_in_use() const {
    std::lock_guard g(lock_);
    return bytes_;
}

std::size_t ViewCache::cached_tiles() const {
    std::lock_guard g(lock_);
    return tiles_.size();
}

bool ViewCache::is_cached(std::uint32_t level, std::int32_t col, std::int32_t row) const {
    std::lock_guard g(lock_);
    return tiles_.count({level, col, row}) != 0;
}

std::optional<ViewTile> ViewCache::lookup(const ViewTileKey& k) {
    std::lock_guard g(lock_);
    const std::uint64_t K = dirty_stamp_locked(k);
    ++clock_;
    auto it = tiles_.find(k);
    if (it != tiles_.end() && it->second.stamp >= K) {
        it->second.last_use = clock_;
        return it->second.tile;
    }
    return std::nullopt;
}

void ViewCache::store(const ViewTileKey& k, ViewTile tile, std::uint64_t stamp) {
    std::vector<ViewTile> dropped;  // released after the lock
    std::lock_guard g(lock_);
    if (stamp < dirty_stamp_locked(k)) return;
    if (auto it = tiles_.find(k); it != tiles_.end()) {
        bytes_ -= it->second.tile->size();
        dropped.push_back(std::move(it->second.tile));
        tiles_.erase(it);
    }
    bytes_ += tile->size();
    tiles_[k] = Entry{std::move(tile), stamp, ++clock_};
    evict_locked(dropped);
}

void ViewCache::retain(const ViewTileKey& k, const ViewTile& tile, std::uint64_t stamp) {
    std::vector<ViewTile> dropped;
    std::lock_guard g(lock_);
    const std::uint64_t K = dirty_stamp_locked(k);
    if (auto it = tiles_.find(k); it != tiles_.end()) {
        if (it->second.stamp >= K) it->second.last_use = ++clock_;
        return;
    }
    if (stamp < K) return;
    bytes_ += tile->size();
    tiles_[k] = Entry{tile, stamp, ++clock_};
    evict_locked(dropped);
}

void ViewCache::evict_locked(std::vector<ViewTile>& dropped) {
    if (bytes_ <= budget_) return;
    std::vector<std::pair<std::uint64_t, ViewTileKey>> order;
    order.reserve(tiles_.size());
    for (const auto& [key, e] : tiles_) order.push_back({e.last_use, key});
    std::sort(order.begin(), order.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    const std::uint64_t goal = budget_ / 4 * 3;
    for (const auto& [use, key] : order) {
        if (bytes_ <= goal) break;
        auto it = tiles_.find(key);
        bytes_ -= it->second.tile->size();
        dropped.push_back(std::move(it->second.tile));
        tiles_.erase(it);
    }
}

std::uint32_t top_view_level(const Document& doc) {
    const std::uint64_t side = std::max(doc.width, doc.height);
    std::uint32_t n = 0;
    while (n < 20 && (std::uint64_t(256) << n) < side) ++n;
    return n;
}

std::optional<ColourTransform> display_transform(ViewCache& cache,
                                                 const SharedProfile& document_profile,
                                                 ColourMode mode,
                                                 const ViewRenderOptions& options) {
    const SharedProfile source = profile_or_default_for_mode(document_profile, mode);
    const SharedProfile target =
        options.display_profile ? options.display_profile : picture_io::colour::srgb_profile();
    std::lock_guard g(cache.transform_lock_);
    auto& e = cache.transform_;
    if (e && e->mode == mode && e->source && source && e->source->same_as(*source) && e->target &&
        target && e->target->same_as(*target))
        return e->transform;
    std::optional<ColourTransform> t;
    if (options.display_profile || document_profile || mode == ColourMode::cmyk ||
        mode == ColourMode::lab) {
        auto made = make_colour_transform(mode, source, ColourMode::rgb, target, options.bpc,
                                          options.intent);
        if (made.ok()) t = std::move(made.value());
    }
    e = ViewCache::TransformEntry{mode, source, target, t};
    return t;
}

namespace {

ViewTile render_level0(ViewCache& cache, const Document& doc, std::int32_t col, std::int32_t row,
                       const ViewRenderOptions& options) {
    const Rect r = TileKey{col, row}.rect();
    FloatBuffer b = composite_rect(doc, r);
    const unsigned cc = colour_channels(doc.mode);
    const std::size_t ch = cc + 1, count = std::size_t(r.width()) * r.height();
    std::vector<float> rgb(count * 3, 0.0f);
    std::vector<float> colour(count * cc);
    for (std::size_t i = 0; i < count; ++i) {
        float* p = &b.data[i * ch];
        const float a = p[cc];
        for (unsigned c = 0; c < cc; ++c) colour[i * cc + c] = a > 0 ? p[c] / a : 0.0f;
    }
    const std::optional<ColourTransform> t =
        display_transform(cache, doc.profile, doc.mode, options);
    if (options.channel && *options.channel < cc) {
        const unsigned k = *options.channel;
        for (std::size_t i = 0; i < count; ++i) {
            float v = colour[i * cc + k];
            if (doc.mode == ColourMode::cmyk) v = 1 - v;
            rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = v;
        }
    } else if (t) {
        if (!convert_colour_mode(*t, colour, rgb).ok()) std::fill(rgb.begin(), rgb.end(), 0.0f);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i * 3 + c] = colour[i * cc + (doc.mode == ColourMode::gray ? 0 : c)];
    }
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const float a = std::clamp(b.data[i * ch + cc], 0.0f, 1.0f);
        std::uint8_t* o = &(*out)[i * 4];
        for (unsigned c = 0; c < 3; ++c) {
            const float v = std::min(std::max(0.0f, rgb[i * 3 + c]), 1.0f) * a * 255.0f + 0.5f;
            o[c] = std::uint8_t(std::min(255.0f, std::max(0.0f, v)));
        }
        o[3] = to_byte(a * 255.0f);
    }
    return out;
}

ViewTile downsample(const ViewTile q[4]) {
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const std::uint8_t* s = q[quarter]->data();
        const std::size_t ox = (quarter & 1) * 128, oy = (quarter >> 1) * 128;
        for (std::size_t y = 0; y < 128; ++y)
            for (std::size_t x = 0; x < 128; ++x) {
                const std::uint8_t* a = s + ((2 * y) * 256 + 2 * x) * 4;
                const std::uint8_t* b = a + 256 * 4;
                std::uint8_t* d = out->data() + ((oy + y) * 256 + ox + x) * 4;
                for (int c = 0; c < 4; ++c)
                    d[c] = std::uint8_t((unsigned(a[c]) + a[4 + c] + b[c] + b[4 + c] + 2) >> 2);
            }
    }
    return out;
}

}  // namespace

ViewTile render_view_tile(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                          std::uint32_t level, std::int32_t col, std::int32_t row,
                          const ViewRenderOptions& options) {
    if (level >= view_levels) return cache.blank_;
    const std::int64_t side = std::int64_t(256) << level;
    if (col < 0 || row < 0 || std::int64_t(col) * side >= std::int64_t(doc.width) ||
        std::int64_t(row) * side >= std::int64_t(doc.height))
        return cache.blank_;
    const ViewTileKey key{level, col, row};
    if (auto hit = cache.lookup(key)) return *hit;
    ViewTile tile;
    if (level == 0) {
        tile = render_level0(cache, doc, col, row, options);
    } else {
        ViewTile q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = render_view_tile(cache, doc, stamp, level - 1, 2 * col + (i & 1),
                                    2 * row + (i >> 1), options);
        tile = downsample(q);
    }
    cache.store(key, tile, stamp);
    return tile;
}

std::vector<std::uint8_t> render_view_mipmapped(ViewCache& cache, const Document& doc,
                                                std::uint64_t stamp, const ViewTransform& v,
                                                std::uint32_t width, std::uint32_t height,
                                                const ViewRenderOptions& options) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4, 0);
    if (width == 0 || height == 0) return out;
    const std::uint32_t n = top_view_level(doc);
    const double s = v.scale();
    std::uint32_t L = 0;
    bool bilinear = options.smooth;
    if (s < 1) {
        const double lv = std::floor(std::log2(1.0 / s));
        L = std::uint32_t(std::clamp(lv, 0.0, double(n)));
        bilinear = true;
    }
    const double u = double(std::uint64_t(1) << L);
    const bool checker = options.background == ViewRenderOptions::Background::checkerboard;
    const double q = checker ? double(std::max(options.square, 1u)) / s : 1.0;
    const double W = doc.width, H = doc.height;
    const double det = v.a * v.d - v.b * v.c;
    const bool invertible = std::isfinite(det) && det != 0;
    auto inverse = [&](double X, double Y, double& x, double& y) {
        X -= v.e, Y -= v.f;
        x = (v.d * X - v.c * Y) / det;
        y = (-v.b * X + v.a * Y) / det;
    };
    // Level pixels of the document: the clamp range of the bilinear neighbours.
    const std::int64_t lw = std::int64_t(std::ceil(W / u)), lh = std::int64_t(std::ceil(H / u));
    const std::int64_t max_x = std::max<std::int64_t>(lw - 1, 0),
                       max_y = std::max<std::int64_t>(lh - 1, 0);

    // The tiles the view can touch: those under the inverse image of the output rect.
    std::int64_t tc0 = 0, tc1 = -1, tr0 = 0, tr1 = -1;
    if (invertible && lw > 0 && lh > 0) {
        double xs[4], ys[4];
        inverse(0, 0, xs[0], ys[0]);
        inverse(width, 0, xs[1], ys[1]);
        inverse(0, height, xs[2], ys[2]);
        inverse(width, height, xs[3], ys[3]);
        const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
        const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
        auto level_px = [&](double d, std::int64_t hi) {
            if (!(d == d)) return std::int64_t(0);
            return std::int64_t(std::clamp(std::floor(d / u), 0.0, double(hi)));
        };
        tc0 = level_px(x0 - u, max_x) >> 8, tc1 = level_px(x1 + u, max_x) >> 8;
        tr0 = level_px(y0 - u, max_y) >> 8, tr1 = level_px(y1 + u, max_y) >> 8;
    }
    const std::int64_t tcols = tc1 - tc0 + 1, trows = tr1 - tr0 + 1;
    std::vector<ViewTile> tiles(tcols > 0 && trows > 0 ? std::size_t(tcols * trows) : 0);
    common::parallel_for(tiles.size(), [&](std::size_t i) {
        const std::int64_t col = tc0 + std::int64_t(i) % tcols, row = tr0 + std::int64_t(i) / tcols;
        tiles[i] =
            render_view_tile(cache, doc, stamp, L, std::int32_t(col), std::int32_t(row), options);
    });
    // Building missing tiles stores their lower levels too, and under a tight budget those
    // stores can push out level tiles this render fetched earlier; keeping the frame's own
    // tiles as the most recent lets the next frame of the same view hit them all.
    if (L > 0)
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] != cache.blank_)
                cache.retain({L, std::int32_t(tc0 + std::int64_t(i) % tcols),
                              std::int32_t(tr0 + std::int64_t(i) / tcols)},
                             tiles[i], stamp);
    // One view-tile pixel of the render's level, as floats 0..255.
    auto texel = [&](std::int64_t x, std::int64_t y, float* px) {
        const std::int64_t col = (x >> 8) - tc0, row = (y >> 8) - tr0;
        if (x < 0 || y < 0 || col < 0 || row < 0 || col >= tcols || row >= trows) {
            px[0] = px[1] = px[2] = px[3] = 0;
            return;
        }
        const std::uint8_t* p =
            tiles[std::size_t(row * tcols + col)]->data() + (((y & 255) << 8) + (x & 255)) * 4;
        px[0] = p[0], px[1] = p[1], px[2] = p[2], px[3] = p[3];
    };

    const double inv_u = 1.0 / u;  // a power of two: exact
    common::parallel_for(height, [&](std::size_t j) {
        std::uint8_t* o = out.data() + j * std::size_t(width) * 4;
        for (std::uint32_t i = 0; i < width; ++i, o += 4) {
            double x = -1, y = -1;
            if (invertible) inverse(i + 0.5, double(j) + 0.5, x, y);
            if (!(x >= 0) || !(y >= 0) || x >= W || y >= H) {
                std::copy_n(options.outside.data(), 4, o);
                continue;
            }
            float px[4];
            if (!bilinear) {
                texel(std::int64_t(x * inv_u), std::int64_t(y * inv_u), px);
            } else {
                const double X = x * inv_u - 0.5, Y = y * inv_u - 0.5;
                const double fx0 = floor_fast(X), fy0 = floor_fast(Y);
                const float fx = float(X - fx0), fy = float(Y - fy0);
                const std::int64_t ix = std::int64_t(fx0), iy = std::int64_t(fy0);
                const std::int64_t xa = std::clamp<std::int64_t>(ix, 0, max_x),
                                   xb = std::clamp<std::int64_t>(ix + 1, 0, max_x),
                                   ya = std::clamp<std::int64_t>(iy, 0, max_y),
                                   yb = std::clamp<std::int64_t>(iy + 1, 0, max_y);
                float p00[4], p10[4], p01[4], p11[4];
                if ((xa >> 8) == (xb >> 8) && (ya >> 8) == (yb >> 8)) {
                    // All four in one tile: one lookup.
                    const std::int64_t col = (xa >> 8) - tc0, row = (ya >> 8) - tr0;
                    const std::uint8_t* t = tiles[std::size_t(row * tcols + col)]->data();
                    const std::uint8_t* a0 = t + (((ya & 255) << 8) + (xa & 255)) * 4;
                    const std::uint8_t* a1 = t + (((ya & 255) << 8) + (xb & 255)) * 4;
                    const std::uint8_t* b0 = t + (((yb & 255) << 8) + (xa & 255)) * 4;
                    const std::uint8_t* b1 = t + (((yb & 255) << 8) + (xb & 255)) * 4;
                    for (int c = 0; c < 4; ++c)
                        p00[c] = a0[c], p10[c] = a1[c], p01[c] = b0[c], p11[c] = b1[c];
                } else {
                    texel(xa, ya, p00);
                    texel(xb, ya, p10);
                    texel(xa, yb, p01);
                    texel(xb, yb, p11);
                }
                for (int c = 0; c < 4; ++c) {
                    const float top = p00[c] + (p10[c] - p00[c]) * fx;
                    const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
                    px[c] = top + (bottom - top) * fy;
                }
            }
            float rgb[3] = {px[0], px[1], px[2]};
            float alpha = px[3];
            if (options.background != ViewRenderOptions::Background::none) {
                const float a = px[3] / 255.0f;
                std::size_t k = 0;
                if (checker) {
                    // x and y are not negative here, so truncation is the floor.
                    const std::int64_t sum = std::int64_t(y / q) + std::int64_t(x / q);
                    k = std::size_t(((sum % 2) + 2) % 2);
                }
                for (int c = 0; c < 3; ++c)
                    rgb[c] = float(options.colours[k][c]) * (1 - a) + rgb[c];
                alpha = 255.0f;
            }
            o[0] = to_byte(rgb[2]);
            o[1] = to_byte(rgb[1]);
            o[2] = to_byte(rgb[0]);
            o[3] = to_byte(alpha);
        }
    });
    return out;
}

}  // namespace raster
