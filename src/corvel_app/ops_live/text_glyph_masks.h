// Coverage of single glyphs, kept across renders: a text drawn again at a size it had moments
// ago (a size dragged back and forth, a colour or an alignment changed) fills no glyph anew.
// A mask is the glyph's coverage with its origin at its fraction of a pixel, so it stands for
// every place of the glyph with that fraction; it matches a fill in place up to the rounding
// of the whole pixels between them. Bounded in bytes; shared by renders on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "corvel_app/ops_live/render.h"
#include "raster/float_buffer.h"
#include "text_engine/font.h"

namespace corvel_app::ops {

struct GlyphKey {
    const text_engine::FontData* face;
    std::uint32_t glyph;
    double a, c, d, fx, fy;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h =
            std::hash<const void*>()(k.face) ^ (std::size_t(k.glyph) * 0x9e3779b97f4a7c15u);
        for (double v : {k.a, k.c, k.d, k.fx, k.fy})
            h = (h ^ std::hash<double>()(v)) * 0x100000001b3u;
        return h;
    }
};
struct GlyphMask {
    std::weak_ptr<text_engine::FontData> face;  // expired: the key's face is gone
    std::int32_t x0 = 0, y0 = 0;                // the mask's top left from the glyph's whole pixel
    raster::FloatBuffer coverage;
};

// Split into shards by key, each with its own lock and its own share of the bytes: a render
// at a new size makes its masks on every worker at once, and one lock taken for each of them
// made the workers queue behind each other.
class GlyphMaskCache {
  public:
    static GlyphMaskCache& instance() {
        static GlyphMaskCache cache;
        return cache;
    }
    std::shared_ptr<const GlyphMask> find(const GlyphKey& key) {
        Shard& sh = shard_of(key);
        std::shared_lock lock(sh.mutex);
        const auto it = sh.masks.find(key);
        if (it == sh.masks.end() || it->second->face.expired()) return nullptr;
        return it->second;
    }
    void keep(const GlyphKey& key, std::shared_ptr<const GlyphMask> mask) {
        const std::size_t bytes = bytes_of(*mask);
        Shard& sh = shard_of(key);
        Masks dropped;  // let go of after the lock: finds on other workers need not wait
        std::unique_lock lock(sh.mutex);
        // Full: start the shard again rather than track ages; a drag refills what it uses in
        // one render.
        if (sh.bytes + bytes > shard_limit) {
            dropped.swap(sh.masks);
            sh.masks.reserve(dropped.size());
            sh.bytes = 0;
        }
        auto [it, added] = sh.masks.try_emplace(key, mask);
        if (!added) {
            sh.bytes -= bytes_of(*it->second);
            it->second = std::move(mask);
        }
        sh.bytes += bytes;
    }
    std::size_t bytes() {
        std::size_t sum = 0;
        for (Shard& sh : shards_) {
            std::shared_lock lock(sh.mutex);
            sum += sh.bytes;
        }
        return sum;
    }
    void clear() {
        for (Shard& sh : shards_) {
            Masks dropped;
            std::unique_lock lock(sh.mutex);
            dropped.swap(sh.masks);
            sh.bytes = 0;
        }
    }

    static constexpr std::size_t limit = text_glyph_cache_limit;
    static constexpr std::size_t shard_count = 32;
    static constexpr std::size_t shard_limit = limit / shard_count;
    // Larger glyphs are filled in place: few of them fit a line, and their masks would crowd
    // out the rest.
    static constexpr std::size_t largest_mask = 256 * 256;
    static_assert(largest_mask * sizeof(float) + 128 <= shard_limit);

  private:
    using Masks = std::unordered_map<GlyphKey, std::shared_ptr<const GlyphMask>, GlyphKeyHash>;
    struct Shard {
        std::shared_mutex mutex;
        Masks masks;
        std::size_t bytes = 0;
    };
    static std::size_t bytes_of(const GlyphMask& m) {
        return m.coverage.data.size() * sizeof(float) + 128;
    }
    Shard& shard_of(const GlyphKey& key) {
        // The top bits of a second mix: the maps use the low bits of the hash for buckets.
        const std::uint64_t h = std::uint64_t(GlyphKeyHash()(key)) * 0x9e3779b97f4a7c15u;
        return shards_[std::size_t(h >> 59) % shard_count];
    }
    std::array<Shard, shard_count> shards_;
};

}  // namespace corvel_app::ops
