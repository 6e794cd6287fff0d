#pragma once
// Sample buffers given back by the tiles that held them, for makers that make many tiles of
// one size again and again (a text layer drawn anew at every step of a drag): a tile made from
// a given-back buffer writes into pages already in memory instead of faulting in fresh ones,
// and the tile it replaces costs no unmapping. Bounded in bytes; shared by any threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "raster/tile_pool.h"

namespace raster {

class TileBufferStore : public std::enable_shared_from_this<TileBufferStore> {
  public:
    // A store that keeps at most `byte_limit` bytes of buffers no tile holds.
    static std::shared_ptr<TileBufferStore> create(std::uint64_t byte_limit);

    // A buffer of `n` samples at `depth`: a given-back one with the samples its last tile left
    // in it (`reused` true), else a new zeroed one.
    SampleBuffer take(SampleDepth depth, std::size_t n, bool& reused);
    // A tile of `samples` in `pool`, as Tile::make makes it, whose buffer comes back here once
    // the tile and every reader of its samples let go of it (while the store still is).
    std::shared_ptr<const Tile> make_tile(const std::shared_ptr<TilePool>& pool,
                                          SampleBuffer samples);

    // Keeps a buffer taken and not made into a tile (within the bound).
    void put_back(SampleBuffer samples);

    // The bytes of the buffers kept now; letting all of them go.
    std::uint64_t bytes() const;
    void clear();

  private:
    struct Private {};

  public:
    TileBufferStore(Private, std::uint64_t byte_limit) : limit_(byte_limit) {}

  private:
    const std::uint64_t limit_;
    mutable std::mutex lock_;
    std::vector<SampleBuffer> kept_;
    std::uint64_t bytes_ = 0;
};

}  // namespace raster
