// The view cache: the level tiles made so far, what a change made stale, and the tiles one render
// has undertaken to make while others wait for them.
#include <algorithm>

#include "raster/view_render.h"

namespace raster {

namespace {

// Keys every tile at once: a change of the whole picture.
constexpr ViewTileKey whole_picture_key{0xFFFFFFFFu, 0, 0};

// Division rounding down, where C++ rounds towards zero: -1 / 256 gives 0 with remainder -1, so
// the quotient becomes -1, the tile left of the origin. -256 / 256 has no remainder and stays -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::size_t ViewTileKeyHash::operator()(const ViewTileKey& k) const noexcept {
    // The casts through 32 bits keep a negative row from sign-extending over the column's half.
    std::uint64_t v = (std::uint64_t(std::uint32_t(k.col)) << 32) | std::uint32_t(k.row);
    v ^= std::uint64_t(k.level) * 0x9E3779B97F4A7C15ull;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return std::size_t(v);
}

// One zeroed tile shared by pointer, so render_view_mipmapped can recognise it by identity and
// skip retaining it.
ViewCache::ViewCache(std::uint64_t budget)
    : blank_(std::make_shared<const std::vector<std::uint8_t>>(view_tile_bytes, 0)),
      budget_(budget) {}

// Marks the tiles under `r` at every level. Stamps must not go backwards, since a new mark
// overwrites the old one.
void ViewCache::invalidate_rect(const Rect& r, std::uint64_t stamp) {
    if (r.empty()) return;
    std::lock_guard g(lock_);
    for (std::uint32_t L = 0; L < view_levels; ++L) {
        const std::int64_t t = std::int64_t(256) << L;
        // x1 is exclusive, hence the -1. Columns 250 to 259 (x1 = 260) touch tiles 0 and 1 at
        // level 0, but only tile 0 at level 1, where a tile spans 512 pixels.
        const std::int64_t c0 = floor_div(r.x0, t), c1 = floor_div(std::int64_t(r.x1) - 1, t);
        const std::int64_t r0 = floor_div(r.y0, t), r1 = floor_div(std::int64_t(r.y1) - 1, t);
        for (std::int64_t row = r0; row <= r1; ++row)
            for (std::int64_t col = c0; col <= c1; ++col) {
                const ViewTileKey k{L, std::int32_t(col), std::int32_t(row)};
                dirty_[k] = stamp;
                if (auto it = tiles_.find(k); it != tiles_.end()) {
                    if (L > 0) {
                        // Newer than any stale copy: it replaces it.
                        if (auto old = stale_.find(k); old != stale_.end()) {
                            bytes_ -= old->second.tile->size();
                            stale_.erase(old);
                        }
                        // Moved, not freed, so bytes_ stays as it is: it counts stale tiles too.
                        // take_stale may still reuse quarters of it. A level 0 tile has no finer
                        // level to match quarters against and is dropped.
                        stale_.emplace(k, std::move(it->second));
                    } else {
                        bytes_ -= it->second.tile->size();
                    }
                    tiles_.erase(it);
                }
            }
    }
}

// The single whole-picture mark stands in for all the erased ones. making_ is left alone: tiles
// under way still get released, and store refuses them if their stamp is older.
void ViewCache::invalidate_all(std::uint64_t stamp) {
    std::lock_guard g(lock_);
    tiles_.clear();
    stale_.clear();
    dirty_.clear();
    bytes_ = 0;
    dirty_[whole_picture_key] = stamp;
}

// The newest change that touches `k`, 0 if none. The caller holds lock_.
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

bool ViewCache::holds_current(std::uint32_t level, std::int64_t col0, std::int64_t row0,
                              std::int64_t col1, std::int64_t row1) const {
    std::lock_guard g(lock_);
    for (std::int64_t r = row0; r <= row1; ++r)
        for (std::int64_t c = col0; c <= col1; ++c) {
            const ViewTileKey k{level, std::int32_t(c), std::int32_t(r)};
            auto it = tiles_.find(k);
            if (it == tiles_.end() || it->second.stamp < dirty_stamp_locked(k)) return false;
        }
    return true;
}

// Unlike lookup, leaves last_use alone, so asking does not protect the tile from eviction.
ViewTile ViewCache::current(const ViewTileKey& k) const {
    std::lock_guard g(lock_);
    auto it = tiles_.find(k);
    if (it == tiles_.end() || it->second.stamp < dirty_stamp_locked(k)) return nullptr;
    return it->second.tile;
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
    ++rendered_;
    // A render begun at stamp 5 must not bring back old pixels after a change at stamp 7. It still
    // counts as rendered.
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

// Puts back a tile that eviction took during the render, or just renews its last use if the key is
// present. It does not count as a render.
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

// Hands the old tile over and removes it from the cache; put_back_stale returns it if it goes
// unused.
std::optional<ViewCache::Stale> ViewCache::take_stale(const ViewTileKey& k) {
    std::lock_guard g(lock_);
    auto it = stale_.find(k);
    if (it == stale_.end()) return std::nullopt;
    Stale s{std::move(it->second.tile), it->second.stamp, 0};
    bytes_ -= s.tile->size();
    stale_.erase(it);
    // A quarter is as the old tile shows it when nothing touched it after that tile was made.
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks the column, bit 1 the row: for column 3, row 1, i = 2 is the lower left
        // quarter, column 6, row 3 one level finer.
        const ViewTileKey q{k.level - 1, 2 * k.col + std::int32_t(i & 1),
                            2 * k.row + std::int32_t(i >> 1)};
        if (dirty_stamp_locked(q) <= s.stamp) s.clean |= std::uint8_t(1u << i);
    }
    return s;
}

void ViewCache::put_back_stale(const ViewTileKey& k, Stale s) {
    std::vector<ViewTile> dropped;
    std::lock_guard g(lock_);
    // A current tile or another stale copy wins over the returned one. The clean bits are not
    // kept; the next take_stale works them out afresh.
    if (!s.tile || tiles_.count(k) || stale_.count(k)) return;
    bytes_ += s.tile->size();
    stale_.emplace(k, Entry{std::move(s.tile), s.stamp, ++clock_});
    evict_locked(dropped);
}

// After `mine` the caller must call release, even if making the tile fails, or waiters sleep for
// good. To let them find the tile, store it before the release.
ViewCache::Claim ViewCache::claim(const ViewTileKey& k, ViewTile& cached) {
    // One lock with the lookup: a tile stored and released just now is found, not made again.
    std::lock_guard g(lock_);
    const std::uint64_t K = dirty_stamp_locked(k);
    ++clock_;
    if (auto it = tiles_.find(k); it != tiles_.end() && it->second.stamp >= K) {
        it->second.last_use = clock_;
        cached = it->second.tile;
        return Claim::cached;
    }
    return making_.insert(k).second ? Claim::mine : Claim::theirs;
}

void ViewCache::count_render() {
    std::lock_guard g(lock_);
    ++rendered_;
}

std::uint64_t ViewCache::tiles_rendered() const {
    std::lock_guard g(lock_);
    return rendered_;
}

void ViewCache::release(const ViewTileKey& k) {
    {
        std::lock_guard g(lock_);
        making_.erase(k);
    }
    made_.notify_all();
}

// Says only that nobody is making the tile now, not that it exists; the caller has to look it up
// or claim it again.
void ViewCache::wait_until_made(const ViewTileKey& k) {
    std::unique_lock g(lock_);
    made_.wait(g, [&] { return making_.count(k) == 0; });
}

std::shared_ptr<const ViewCache::ChannelLut> ViewCache::channel_lut(
    const std::vector<std::uintptr_t>& key,
    const std::function<std::optional<ChannelLut>()>& make) {
    // Held while `make` runs, so a second caller waits instead of building the same table; `make`
    // must not call back here. A missing result is remembered as null for its key.
    std::lock_guard g(lut_lock_);
    if (lut_key_ && *lut_key_ == key) return lut_;
    std::optional<ChannelLut> made = make();
    lut_key_ = key;
    lut_ = made ? std::make_shared<const ChannelLut>(*made) : nullptr;
    return lut_;
}

// Tiles go into `dropped` so that callers, declaring it before their lock guard, free the memory
// after unlocking. Stale tiles go first, then the least recently used.
void ViewCache::evict_locked(std::vector<ViewTile>& dropped) {
    if (bytes_ <= budget_) return;
    for (auto& [key, e] : stale_) {
        bytes_ -= e.tile->size();
        dropped.push_back(std::move(e.tile));
    }
    stale_.clear();
    if (bytes_ <= budget_) return;
    std::vector<std::pair<std::uint64_t, ViewTileKey>> order;
    order.reserve(tiles_.size());
    for (const auto& [key, e] : tiles_) order.push_back({e.last_use, key});
    std::sort(order.begin(), order.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    // Going below the budget spares the next stores a sort each: with a budget of 1000 bytes,
    // eviction starts above 1000 and stops at 750 or less.
    const std::uint64_t goal = budget_ / 4 * 3;
    for (const auto& [use, key] : order) {
        if (bytes_ <= goal) break;
        auto it = tiles_.find(key);
        bytes_ -= it->second.tile->size();
        dropped.push_back(std::move(it->second.tile));
        tiles_.erase(it);
    }
}

}  // namespace raster
