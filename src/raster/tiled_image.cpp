#include "raster/tiled_image.h"

#include "raster/composite_lanes.h"
#include "raster/tile_square_read.h"
#include "raster/tiled_image_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

const TiledImage::TileMap& empty_map() {
    static const TiledImage::TileMap m;
    return m;
}

// The keys that the tiles of `source` reach once moved by (dx, dy), sorted; any other key of
// the moved image reads as the default.
void collect_moved_keys(const TiledImage::TileMap& source, std::int32_t dx, std::int32_t dy,
                        std::vector<TileKey>& keys) {
    keys.reserve(source.size() * 4);
    for (const auto& [k, t] : source) {
        const Rect r = k.rect();
        const Rect moved{
            std::int32_t(std::int64_t(r.x0) + dx), std::int32_t(std::int64_t(r.y0) + dy),
            std::int32_t(std::int64_t(r.x1) + dx), std::int32_t(std::int64_t(r.y1) + dy)};
        for (const TileKey& each : TiledImage::tiles_in_rect(moved)) keys.push_back(each);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Shifts stay pending only while every moved tile lies well inside the 32-bit plane, where no
// coordinate saturates and the moved tiles are exactly the source's samples.
constexpr std::int64_t shift_limit = std::int64_t(1) << 30;

}  // namespace

struct TiledImage::KeyBoundsCache {
    std::mutex lock;
    bool known = false;
    KeyBounds value;
};

struct TiledImage::Shift {
    std::int32_t dx = 0, dy = 0;
    // A move by whole tiles hands out the source's own tiles under moved keys.
    bool whole() const { return dx % tile_size == 0 && dy % tile_size == 0; }

    // The rest is read and written under the lock.
    mutable std::shared_mutex lock;
    // The unmoved image (storing its own tiles), let go once `all` is made: a step whose moved
    // tiles are all made holds no more than an offset made at once would.
    mutable TiledImage source;
    // Tiles made so far; none under a key whose moved tile equals the default.
    mutable TileMap made;
    // Every tile, once something asked for the whole map; never changed once set.
    mutable std::shared_ptr<TileMap> all;
    mutable std::shared_ptr<KeyBoundsCache> all_bounds;  // set with `all`
    // A moved tile was made from a lost tile's zeros; the made tile may be none (transparent
    // zeros), so the loss stays with the shift.
    mutable std::atomic<bool> read_loss{false};

    // What a reader needs, taken under the lock: the whole map once made, else the source.
    struct View {
        std::shared_ptr<TileMap> all;
        TiledImage source;
        std::shared_ptr<KeyBoundsCache> all_bounds;
    };
    View view() const {
        std::shared_lock hold(lock);
        if (all) return {all, {}, all_bounds};
        return {nullptr, source, nullptr};
    }
};

TiledImage::KeyBounds TiledImage::key_bounds() const {
    const auto scan = [](const TileMap& m) {
        KeyBounds b;
        bool any = false;
        for (const auto& [k, t] : m) {
            b = any ? KeyBounds{std::min(b.col0, k.col), std::min(b.row0, k.row),
                                std::max(b.col1, k.col), std::max(b.row1, k.row)}
                    : KeyBounds{k.col, k.row, k.col, k.row};
            any = true;
        }
        return b;
    };
    const TileMap& m = tiles();
    if (!bounds_ || shift_) return scan(m);
    std::lock_guard hold(bounds_->lock);
    if (!bounds_->known) {
        bounds_->value = scan(m);
        bounds_->known = true;
    }
    return bounds_->value;
}

void premultiply(FloatBuffer& b, unsigned cc) {
    if (b.channels <= cc) return;
    const std::size_t ch = b.channels;
    for (std::size_t i = 0; i + ch <= b.data.size(); i += ch)
        for (unsigned c = 0; c < cc; ++c) b.data[i + c] *= b.data[i + cc];
}

void unpremultiply(FloatBuffer& b, unsigned cc) {
    if (b.channels <= cc) return;
#if defined(__SSE2__)
    // rgb and lab: eight lanes where the processor has them, then four; every lane divides as
    // the loop below does, so the bits are the same.
    if (b.channels == 4 && cc == 3) {
        const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const __m128 zero = _mm_setzero_ps();
        float* p = b.data.data();
        const std::size_t done = unpremultiply_lanes(p, b.data.size() / 4) * 4;
        p += done;
        for (std::size_t i = done; i + 4 <= b.data.size(); i += 4, p += 4) {
            const __m128 v = _mm_loadu_ps(p);
            const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128 c = _mm_and_ps(_mm_div_ps(v, a), _mm_cmpgt_ps(a, zero));
            _mm_storeu_ps(p, _mm_or_ps(_mm_andnot_ps(lane3, c), _mm_and_ps(lane3, v)));
        }
        return;
    }
#endif
    const std::size_t ch = b.channels;
    for (std::size_t i = 0; i + ch <= b.data.size(); i += ch) {
        const float a = b.data[i + cc];
        for (unsigned c = 0; c < cc; ++c) b.data[i + c] = a > 0 ? b.data[i + c] / a : 0.0f;
    }
}

FloatBuffer FloatBuffer::filled(std::size_t width, std::size_t height, std::size_t channels,
                                float value) {
    FloatBuffer b;
    b.width = width;
    b.height = height;
    b.channels = channels;
    b.data.assign(width * height * channels, value);
    return b;
}

TiledImage::TiledImage(std::shared_ptr<TilePool> pool, ColourMode mode, SampleDepth depth,
                       std::uint8_t extra_channels, float default_value)
    : tiles_(std::make_shared<TileMap>()),
      pool_(std::move(pool)),
      default_(default_value),
      extra_(extra_channels),
      mode_(mode),
      depth_(depth) {}

TiledImage TiledImage::new_layer_image(std::shared_ptr<TilePool> pool, ColourMode mode,
                                       SampleDepth depth) {
    return TiledImage(std::move(pool), mode, depth, 1, 0.0f);
}
TiledImage TiledImage::new_mask(std::shared_ptr<TilePool> pool) {
    return TiledImage(std::move(pool), ColourMode::gray, SampleDepth::u8, 0, 0.0f);
}
TiledImage TiledImage::new_mask_filled(std::shared_ptr<TilePool> pool, float value) {
    return TiledImage(std::move(pool), ColourMode::gray, SampleDepth::u8, 0, value);
}
TiledImage TiledImage::mask_from_buffer(std::shared_ptr<TilePool> pool, std::int32_t x,
                                        std::int32_t y, const FloatBuffer& buffer) {
    TiledImage m = new_mask(std::move(pool));
    m.write_buffer(x, y, buffer);
    return m;
}

Mask Mask::create(std::shared_ptr<TilePool> pool, bool reveal) {
    return Mask{TiledImage::new_mask_filled(std::move(pool), reveal ? 1.0f : 0.0f), 1.0f, true,
                true};
}

std::vector<TileKey> TiledImage::tiles_in_rect(const Rect& r) {
    std::vector<TileKey> out;
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return out;
    const std::int32_t c0 = r.x0 >> tile_shift, c1 = (r.x1 - 1) >> tile_shift;
    const std::int32_t r0 = r.y0 >> tile_shift, r1 = (r.y1 - 1) >> tile_shift;
    out.reserve(std::size_t(std::int64_t(c1) - c0 + 1) * std::size_t(std::int64_t(r1) - r0 + 1));
    for (std::int64_t row = r0; row <= r1; ++row)
        for (std::int64_t col = c0; col <= c1; ++col)
            out.push_back({std::int32_t(col), std::int32_t(row)});
    return out;
}

std::vector<TileKey> TiledImage::tile_coords() const {
    std::vector<TileKey> keys;
    const TileMap& m = tiles();
    keys.reserve(m.size());
    for (const auto& [k, t] : m) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::size_t TiledImage::tile_count() const {
    return tiles().size();
}

std::size_t TiledImage::expected_tile_count() const {
    if (!shift_) return tiles_ ? tiles_->size() : 0;
    const Shift::View v = shift_->view();
    return v.all ? v.all->size() : v.source.tile_count();
}

std::optional<ShiftedImage> TiledImage::shifted_from() const {
    if (!shift_) return std::nullopt;
    if (!shift_->whole() && (depth_ == SampleDepth::f32 || quantise(depth_, default_) != default_))
        return std::nullopt;
    Shift::View v = shift_->view();
    if (v.all) return std::nullopt;  // made already: its own tiles answer as fast
    return ShiftedImage{std::move(v.source), shift_->dx, shift_->dy};
}

TileRef TiledImage::make_shifted_tile(const TiledImage& source, TileKey key) const {
    const Shift& s = *shift_;
    const Rect tr = key.rect();
    const Rect src{
        std::int32_t(std::int64_t(tr.x0) - s.dx), std::int32_t(std::int64_t(tr.y0) - s.dy),
        std::int32_t(std::int64_t(tr.x1) - s.dx), std::int32_t(std::int64_t(tr.y1) - s.dy)};
    FloatBuffer buf = FloatBuffer::filled(tile_size, tile_size, samples_per_pixel(), default_);
    read_tiles_into_buffer(buf, source, src);
    if (!pool_ || pool_->lost_tiles() != 0)
        for (const TileKey& k : tiles_in_rect(src))
            if (const TileRef t = source.tile(k); t && t->lost()) s.read_loss.store(true);
    return make_tile_rows(buf.data.data(), std::size_t(tile_size) * samples_per_pixel());
}

TileRef TiledImage::tile(TileKey key) const {
    if (shift_) {
        const Shift& s = *shift_;
        if (s.whole()) {
            // Keys of moved tiles stay well inside the plane; any other reads as the default.
            const std::int64_t c = std::int64_t(key.col) - s.dx / tile_size,
                               r = std::int64_t(key.row) - s.dy / tile_size;
            if (c < INT32_MIN || c > INT32_MAX || r < INT32_MIN || r > INT32_MAX) return nullptr;
            const Shift::View v = s.view();
            if (v.all) {
                auto it = v.all->find(key);
                return it == v.all->end() ? nullptr : it->second;
            }
            return v.source.tile({std::int32_t(c), std::int32_t(r)});
        }
        TiledImage from;  // a copy: another thread may let the shift's go; released last
        {
            std::shared_lock lock(s.lock);
            const TileMap& m = s.all ? *s.all : s.made;
            auto it = m.find(key);
            if (it != m.end()) return it->second;
            if (s.all) return nullptr;
            from = s.source;
        }
        // Keys no source tile reaches read as the default and are not worth remembering.
        const Rect tr = key.rect();
        const std::int64_t c0 = (std::int64_t(tr.x0) - s.dx) >> tile_shift,
                           r0 = (std::int64_t(tr.y0) - s.dy) >> tile_shift;
        const TileMap& source = from.tiles();
        bool reached = false;
        const auto on_plane = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        for (std::int64_t r = r0; r <= r0 + 1 && !reached; ++r)
            for (std::int64_t c = c0; c <= c0 + 1 && !reached; ++c)
                reached = on_plane(c) && on_plane(r) &&
                          source.count({std::int32_t(c), std::int32_t(r)}) != 0;
        if (!reached) return nullptr;
        // Made with no lock held (making may evict); a tile another thread made first wins, and
        // this one is let go after the lock.
        TileRef made = make_shifted_tile(from, key);
        std::unique_lock lock(s.lock);
        if (s.all) {
            auto it = s.all->find(key);
            return it == s.all->end() ? nullptr : it->second;
        }
        auto [it, fresh] = s.made.try_emplace(key, made);
        return it->second;
    }
    if (!tiles_) return nullptr;
    auto it = tiles_->find(key);
    return it == tiles_->end() ? nullptr : it->second;
}

const TiledImage::TileMap& TiledImage::settled_map() const {
    const Shift& s = *shift_;
    Shift::View v = s.view();
    if (v.all) return *v.all;  // kept by the shift from now on
    const TileMap& source = v.source.tiles();
    std::vector<TileKey> keys;
    std::vector<TileRef> got;
    if (s.whole()) {
        keys.reserve(source.size());
        got.reserve(source.size());
        for (const auto& [k, t] : source) {
            keys.push_back(
                {std::int32_t(k.col + s.dx / tile_size), std::int32_t(k.row + s.dy / tile_size)});
            got.push_back(t);
        }
    } else {
        collect_moved_keys(source, s.dx, s.dy, keys);
        got.resize(keys.size());
        run_per_tile(keys.size(), [&](std::size_t i) { got[i] = tile(keys[i]); });
    }
    auto all = std::make_shared<TileMap>();
    all->reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (got[i]) all->emplace(keys[i], std::move(got[i]));
    // Let go after the lock: the made tiles now in `all` and, with the last copy, the source.
    TileMap dropped;
    TiledImage released;
    const TileMap* result = nullptr;
    {
        std::unique_lock lock(s.lock);
        if (!s.all) {
            s.all = std::move(all);
            s.all_bounds = std::make_shared<KeyBoundsCache>();
            dropped.swap(s.made);
            released = std::move(s.source);
            s.source = TiledImage();
        }
        result = s.all.get();
    }
    if (pool_ && !s.whole() && keys.size() > 1) pool_->evict_tiles_to_scratch();
    return *result;
}

void TiledImage::settle() {
    if (!shift_) return;
    settled_map();
    if (shift_->read_loss.load()) carries_loss_ = true;
    Shift::View v = shift_->view();
    tiles_ = std::move(v.all);  // shared with the shift's other holders: copied on change
    bounds_ = std::move(v.all_bounds);
    shift_.reset();
}

const TiledImage::TileMap& TiledImage::tiles() const {
    if (shift_) return settled_map();
    return tiles_ ? *tiles_ : empty_map();
}

TiledImage::TileMap& TiledImage::tiles_mut() {
    settle();
    // Whatever changes an image holding a lost tile may write it over with what it read of
    // the zeros: the loss stays with the image from now on. A pool that never lost a tile
    // spares the walk.
    if (!carries_loss_ && (!pool_ || pool_->lost_tiles() != 0) && has_lost_tile())
        carries_loss_ = true;
    if (!tiles_)
        tiles_ = std::make_shared<TileMap>();
    else if (tiles_.use_count() != 1)
        tiles_ = std::make_shared<TileMap>(*tiles_);
    // Copies holding the old map keep its bounds; this one's are found again when asked.
    if (bounds_ && bounds_.use_count() == 1)
        bounds_->known = false;
    else
        bounds_ = std::make_shared<KeyBoundsCache>();
    return *tiles_;
}

void TiledImage::replace_tile(TileKey key, TileRef tile) {
    settle();
    TileRef old;  // released after the map has let go, outside any lock
    if (!tile) {
        if (!tiles_ || !tiles_->count(key)) return;
        auto& m = tiles_mut();
        auto it = m.find(key);
        old = std::move(it->second);
        m.erase(it);
    } else {
        auto& slot = tiles_mut()[key];
        old = std::move(slot);
        slot = std::move(tile);
    }
    // Whatever took a lost tile's place may have been made from its zeros: the loss stays.
    if (old && (!pool_ || pool_->lost_tiles() != 0) && old->lost()) carries_loss_ = true;
}

void TiledImage::put_tile_rows(TileKey key, const float* base, std::size_t stride) {
    replace_tile(key, make_tile_rows(base, stride));
}

void TiledImage::put_tile(std::int32_t col, std::int32_t row, std::span<const float> samples) {
    if (samples.size() != tile_sample_count()) programming_error();
    put_tile_rows({col, row}, samples.data(), std::size_t(tile_size) * samples_per_pixel());
}

void read_tiles_into_buffer(FloatBuffer& buffer, const TiledImage& image, const Rect& rect) {
    if (rect.empty()) return;
    const unsigned spp = image.samples_per_pixel();
    if (buffer.channels != spp || buffer.width < rect.width() || buffer.height < rect.height() ||
        buffer.data.size() < buffer.width * buffer.height * buffer.channels)
        programming_error();
    const float def = image.default_value();
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(rect);
    // Each tile fills its own part of the buffer.
    auto one = [&](std::size_t i) {
        const TileKey key = keys[i];
        const Rect tr = key.rect();
        const Rect part = tr.intersect(rect);
        if (part.empty()) return;
        const std::size_t n = std::size_t(part.width()) * spp;
        TileRef tile = image.tile(key);
        if (tile) {
            // What the tile stores, read without laying out its square: a band of a few rows
            // would otherwise lay the whole square out again for each band.
            auto samples = tile->load_stored();
            for (std::int32_t y = part.y0; y < part.y1; ++y) {
                const std::size_t start =
                    (std::size_t(y - tr.y0) * tile_size + std::size_t(part.x0 - tr.x0)) * spp;
                float* out = buffer.pixel(std::size_t(std::int64_t(part.x0) - rect.x0),
                                          std::size_t(std::int64_t(y) - rect.y0));
                const std::size_t got = read_square_f32(*tile, *samples, start, out, n);
                if (got < n) std::fill(out + got, out + n, 0.0f);
            }
        } else {
            for (std::int32_t y = part.y0; y < part.y1; ++y) {
                float* out = buffer.pixel(std::size_t(std::int64_t(part.x0) - rect.x0),
                                          std::size_t(std::int64_t(y) - rect.y0));
                std::fill(out, out + n, def);
            }
        }
    };
    run_per_tile(keys.size(), one);
    // Workers read back tiles side by side; settle the budget once all are in.
    if (keys.size() > 4 && image.pool()) image.pool()->evict_tiles_to_scratch();
}

FloatBuffer TiledImage::read_rect(const Rect& rect) const {
    FloatBuffer b = FloatBuffer::filled(rect.width(), rect.height(), samples_per_pixel(), default_);
    read_tiles_into_buffer(b, *this, rect);
    return b;
}

void TiledImage::write_buffer(std::int32_t x, std::int32_t y, const FloatBuffer& buffer) {
    std::vector<std::pair<TileKey, TileRef>> made = make_tiles(x, y, buffer);
    for (auto& [key, tile] : made) replace_tile(key, std::move(tile));
    // Workers may have added tiles while another evicted; settle the budget once all are in.
    if (pool_ && made.size() > 1) pool_->evict_tiles_to_scratch();
}

TiledImage TiledImage::unshifted(std::int64_t& dx, std::int64_t& dy) const {
    dx = dy = 0;
    if (!shift_) return *this;
    Shift::View v = shift_->view();
    if (!v.all) {
        dx = shift_->dx;
        dy = shift_->dy;
        return std::move(v.source);
    }
    TiledImage made(pool_, mode_, depth_, extra_, default_);
    made.tiles_ = std::move(v.all);
    made.bounds_ = std::move(v.all_bounds);
    return made;
}

TiledImage TiledImage::offset_copy(std::int32_t dx, std::int32_t dy) const {
    TiledImage out(pool_, mode_, depth_, extra_, default_);
    // The moved image is this one's pixels: it carries what this one lost, and a pending shift
    // notes what its moved tiles read later.
    out.carry_loss_from(*this);
    // A pending shift folds into the new one: both move the same source (or, once every moved
    // tile is made, the made map).
    std::int64_t tdx = 0, tdy = 0;
    const TiledImage from = unshifted(tdx, tdy);
    tdx += dx;
    tdy += dy;
    const KeyBounds b = from.key_bounds();
    if (b.col1 < b.col0) return out;
    const std::int64_t x0 = std::int64_t(b.col0) * tile_size + tdx,
                       x1 = (std::int64_t(b.col1) + 1) * tile_size + tdx,
                       y0 = std::int64_t(b.row0) * tile_size + tdy,
                       y1 = (std::int64_t(b.row1) + 1) * tile_size + tdy;
    const bool inside = std::abs(tdx) <= shift_limit && std::abs(tdy) <= shift_limit &&
                        x0 >= -shift_limit && x1 <= shift_limit && y0 >= -shift_limit &&
                        y1 <= shift_limit;
    if (inside) {
        // No move at all shares the source's map.
        if (tdx == 0 && tdy == 0) {
            out.tiles_ = from.tiles_;
            out.bounds_ = from.bounds_;
            return out;
        }
        out.tiles_.reset();
        out.shift_ = std::make_shared<Shift>();
        out.shift_->source = from;
        out.shift_->dx = std::int32_t(tdx);
        out.shift_->dy = std::int32_t(tdy);
        return out;
    }
    // Near the ends of the plane the moved tiles are made at once, clipped where they saturate.
    Rect u;
    bool have = false;
    for (const auto& [k, t] : tiles()) {
        const Rect r = k.rect();
        u = have ? Rect{std::min(u.x0, r.x0), std::min(u.y0, r.y0), std::max(u.x1, r.x1),
                        std::max(u.y1, r.y1)}
                 : r;
        have = true;
    }
    const Rect moved{sat_add(u.x0, dx), sat_add(u.y0, dy), sat_add(u.x1, dx), sat_add(u.y1, dy)};
    const std::vector<TileKey> keys = tiles_in_rect(moved);
    std::vector<TileRef> made(keys.size());
    const std::size_t stride = std::size_t(tile_size) * samples_per_pixel();
    run_per_tile(keys.size(), [&](std::size_t i) {
        const Rect tr = keys[i].rect();
        const Rect src{sat_i32(std::int64_t(tr.x0) - dx), sat_i32(std::int64_t(tr.y0) - dy),
                       sat_i32(std::int64_t(tr.x1) - dx), sat_i32(std::int64_t(tr.y1) - dy)};
        FloatBuffer buf = FloatBuffer::filled(tile_size, tile_size, samples_per_pixel(), default_);
        read_tiles_into_buffer(buf, *this, src);
        made[i] = out.make_tile_rows(buf.data.data(), stride);
    });
    for (std::size_t i = 0; i < keys.size(); ++i) out.replace_tile(keys[i], std::move(made[i]));
    if (pool_ && keys.size() > 1) pool_->evict_tiles_to_scratch();
    out.carry_loss_from(*this);
    return out;
}

bool TiledImage::has_lost_tile() const {
    if (carries_loss_) return true;
    if (shift_) {
        if (shift_->read_loss.load()) return true;
        const Shift::View v = shift_->view();
        if (!v.all && v.source.has_lost_tile()) return true;
        std::shared_lock lock(shift_->lock);
        for (const auto& [k, t] : shift_->all ? *shift_->all : shift_->made)
            if (t && t->lost()) return true;
        return false;
    }
    if (!tiles_) return false;
    for (const auto& [k, t] : *tiles_)
        if (t->lost()) return true;
    return false;
}

bool TiledImage::read_lost_pixels(const Rect& rect) const {
    if (carries_loss_) return true;
    if (pool_ && pool_->lost_tiles() == 0) return false;
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return false;
    for (const TileKey& k : tiles_in_rect(rect))
        if (const TileRef t = tile(k); t && t->lost()) return true;
    // A tile moved by part of a tile was made from the lost one's zeros somewhere.
    return shift_ && shift_->read_loss.load();
}

void TiledImage::carry_loss_from(const TiledImage& source) {
    if (carries_loss_) return;
    // A pool that never lost a tile spares the walk over the source's tiles.
    if (!source.carries_loss_ && !(source.shift_ && source.shift_->read_loss.load()) &&
        source.pool_ && source.pool_->lost_tiles() == 0)
        return;
    carries_loss_ = source.has_lost_tile();
}

}  // namespace raster
