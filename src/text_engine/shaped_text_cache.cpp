#include "text_engine/shaped_text_cache.h"

#include <mutex>
#include <unordered_map>

#include "text_engine/font_context.h"

namespace text_engine {

namespace {

struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const {
        std::uint64_t h = hash_mix(process_hash_seed(), std::uint64_t(std::uintptr_t(k.face)));
        for (std::int16_t c : k.coords) h = hash_mix(h, std::uint16_t(c));
        h = hash_mix_bytes(h, k.text);
        h = hash_mix(h, (std::uint64_t(k.start) << 32) | k.end);
        h = hash_mix(h, k.script);
        h = hash_mix_bytes(h, k.language);
        for (std::uint32_t f : k.features) h = hash_mix(h, f);
        h = hash_mix(h, k.ptem_bits);
        return std::size_t(hash_mix(h, (k.right_to_left ? 1u : 0u) | (k.upper_case ? 2u : 0u)));
    }
};

struct Entry {
    std::weak_ptr<FontData> face;  // expired: the key's face is gone (its address may be reused)
    UnscaledGlyphs glyphs;
    std::size_t bytes = 0;
};

// Shared by the layouts of every thread; the lock guards the table only, never a shaping.
class ShapedTextCache {
  public:
    static ShapedTextCache& instance() {
        static ShapedTextCache cache;
        return cache;
    }
    UnscaledGlyphs find(const ShapeKey& key) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(key);
        if (it == entries_.end() || it->second.face.expired()) return nullptr;
        return it->second.glyphs;
    }
    void keep(ShapeKey key, const FaceHandle& face, UnscaledGlyphs glyphs) {
        const std::size_t bytes = glyphs->size() * sizeof(UnscaledGlyph) + key.text.size() +
                                  key.coords.size() * 2 + key.features.size() * 4 + 160;
        if (bytes > shaped_text_cache_limit / 8)
            return;       // a run this long would crowd out the rest
        Entries dropped;  // let go of after the lock
        std::lock_guard lock(mutex_);
        // Full: start again rather than track ages; a drag shapes the same runs at every size.
        if (bytes_ + bytes > shaped_text_cache_limit) {
            dropped.swap(entries_);
            bytes_ = 0;
        }
        auto [it, added] = entries_.try_emplace(std::move(key), Entry{face, glyphs, bytes});
        if (!added) {
            bytes_ -= it->second.bytes;
            it->second = Entry{face, std::move(glyphs), bytes};
        }
        bytes_ += bytes;
    }
    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    void clear() {
        Entries dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
        bytes_ = 0;
    }

  private:
    using Entries = std::unordered_map<ShapeKey, Entry, ShapeKeyHash>;
    std::mutex mutex_;
    Entries entries_;
    std::size_t bytes_ = 0;
};

}  // namespace

UnscaledGlyphs find_shaped_text(const ShapeKey& key) {
    return ShapedTextCache::instance().find(key);
}

void keep_shaped_text(ShapeKey key, const FaceHandle& face, UnscaledGlyphs glyphs) {
    ShapedTextCache::instance().keep(std::move(key), face, std::move(glyphs));
}

std::size_t shaped_text_cache_bytes() {
    return ShapedTextCache::instance().bytes();
}

void clear_shaped_text_cache() {
    ShapedTextCache::instance().clear();
}

}  // namespace text_engine
