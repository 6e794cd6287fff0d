/*
 * Keeps sample buffers for reuse and hands them out by depth and length. A buffer leaves through
 * take, goes into a tile through make_tile and returns through put_back, called by the deleter of
 * the tile's shared samples. One mutex guards the list and bytes_, which stays the sum of the
 * sizes in the list.
 */
#include "raster/tile_buffer_store.h"

#include <utility>

namespace raster {

std::shared_ptr<TileBufferStore> TileBufferStore::create(std::uint64_t byte_limit) {
    return std::make_shared<TileBufferStore>(Private{}, byte_limit);
}

SampleBuffer TileBufferStore::take(SampleDepth depth, std::size_t n, bool& reused) {
    {
        std::lock_guard lock(lock_);
        // Only an exact match will do. The last entry fills the gap, so a removal shifts nothing
        // and the list keeps no order.
        for (std::size_t i = kept_.size(); i-- > 0;) {
            if (kept_[i].depth() != depth || kept_[i].size() != n) continue;
            SampleBuffer out = std::move(kept_[i]);
            kept_[i] = std::move(kept_.back());
            kept_.pop_back();
            bytes_ -= out.byte_size();
            reused = true;
            return out;
        }
    }
    reused = false;
    return SampleBuffer(depth, n);
}

void TileBufferStore::put_back(SampleBuffer samples) {
    const std::uint64_t size = samples.byte_size();
    if (size == 0) return;
    std::lock_guard lock(lock_);
    if (bytes_ + size > limit_) return;  // freed on the way out, after the lock
    bytes_ += size;
    kept_.push_back(std::move(samples));
}

std::shared_ptr<const Tile> TileBufferStore::make_tile(const std::shared_ptr<TilePool>& pool,
                                                       SampleBuffer samples) {
    // Held weakly, so tiles do not keep the store alive; a buffer that outlives it is just
    // deleted.
    std::weak_ptr<TileBufferStore> home = weak_from_this();
    // The buffer was made here, not const: moving its storage out before it goes is sound.
    std::shared_ptr<const SampleBuffer> shared(new SampleBuffer(std::move(samples)),
                                               [home](const SampleBuffer* b) {
                                                   auto* owned = const_cast<SampleBuffer*>(b);
                                                   if (auto store = home.lock())
                                                       store->put_back(std::move(*owned));
                                                   delete owned;
                                               });
    return Tile::registered(pool,
                            std::make_shared<const Tile>(Tile::Private{}, pool, std::move(shared)));
}

std::uint64_t TileBufferStore::bytes() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

void TileBufferStore::clear() {
    // Declared before the lock and so destroyed after it: the buffers are freed with the mutex
    // already released.
    std::vector<SampleBuffer> dropped;
    std::lock_guard lock(lock_);
    dropped.swap(kept_);
    bytes_ = 0;
}

}  // namespace raster
