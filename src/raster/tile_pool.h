#pragma once
// Tile memory: immutable tiles accounted in a pool with a budget. When the resident bytes exceed
// the budget, the least recently used tiles move to an LZ4-compressed scratch file until three
// quarters of the budget are in use; reading a tile brings it back. Threads that make tiles side
// by side evict side by side, each compressing tiles no other thread holds. When the scratch
// file cannot be made or grow, the pool stays over budget, pauses its writes and says so
// (`scratch_full`), so that long work stops instead of filling memory past the user's setting.
//
// Locks: each tile has its own; the pool has a registry lock (never held with another), a
// scratch lock (taken after a tile's lock) and an error lock. Tiles hold the pool weakly, and
// no tile destructor runs while a pool lock is held.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/sample_buffer.h"

namespace raster {

class TilePool;
class ScratchFile;

class Tile {
  public:
    // Makes a resident tile of `samples` in `pool` (which may run an eviction pass).
    static std::shared_ptr<const Tile> make(const std::shared_ptr<TilePool>& pool,
                                            SampleBuffer samples);

    // Where a tile that holds only part of its square keeps its samples: `width` x `height`
    // pixels from (x, y) of a tile `side` pixels square, `spp` samples each; every other sample
    // of the square is `fill`.
    struct Part {
        std::uint32_t x = 0, y = 0, width = 0, height = 0, side = 0, spp = 0;
        float fill = 0.0f;
        // Samples a pixel of the part holds: 0 (or `spp`) for all of them; `spp - 1` for a part
        // whose last sample, the alpha, is opaque throughout and not stored. A picture without
        // alpha opened as a layer then costs its colour samples alone.
        std::uint32_t stored_spp = 0;
        std::uint32_t stored() const { return stored_spp ? stored_spp : spp; }
        bool opaque_alpha() const { return stored() + 1 == spp; }
        // Covers its whole square with an opaque alpha: its square is a plain opaque tile.
        bool whole_opaque() const {
            return opaque_alpha() && x == 0 && y == 0 && width == side && height == side;
        }
    };
    // A tile that stores only `part` (its samples row after row in `samples`, exactly
    // width x height x part.stored() of them) and accounts only those bytes: a layer's edge tiles
    // cost their real size, not a whole square.
    static std::shared_ptr<const Tile> make_part(const std::shared_ptr<TilePool>& pool,
                                                 SampleBuffer samples, const Part& part);

    // The samples of the whole square, read back from the scratch file when they were moved
    // out (a part tile's are laid into its square, shared while anyone holds them). A tile that
    // cannot be read back becomes lost: zeros from then on (a part tile's fill around them),
    // however often it is evicted and read again, and its lost flag set. Its room in the
    // scratch file is given back and its zeros are never written there.
    std::shared_ptr<const SampleBuffer> load() const;
    // What the tile stores, read back the same way: a part tile's part alone (see `part()`),
    // so a reader of a few rows need not lay out the whole square each time.
    std::shared_ptr<const SampleBuffer> load_stored() const;

    // The samples of the whole square, whatever the tile stores.
    std::uint64_t sample_count() const { return sample_count_; }
    // The bytes it holds in memory while resident.
    std::uint64_t size_bytes() const { return size_bytes_; }
    const std::optional<Part>& part() const { return part_; }
    SampleDepth depth() const { return depth_; }
    bool lost() const;
    // Marks a tile built from a lost tile's zeros (a write over part of it): it reads and evicts
    // as any tile, but counts as lost, so the save still refuses the hole. Call before sharing.
    void carry_loss() const { carries_loss_.store(true); }
    bool resident() const;
    bool has_scratch_extent() const;
    std::uint64_t last_use() const { return last_use_.load(std::memory_order_relaxed); }
    // Whether every fourth byte of an 8-bit tile's 4-sample pixels is 255 (each pixel opaque),
    // once someone has worked it out: the samples never change, so the answer holds for the
    // tile's life and a reader that needs it need not scan the tile again.
    enum class Opaque8 : std::uint8_t { unknown, yes, no };
    Opaque8 opaque8() const { return Opaque8(opaque8_.load(std::memory_order_relaxed)); }
    void note_opaque8(bool yes) const {
        opaque8_.store(std::uint8_t(yes ? Opaque8::yes : Opaque8::no), std::memory_order_relaxed);
    }
    // The tile's 8-bit RGBA square shrunk to half its side by the view's 2 x 2 box, when the
    // tile's maker worked it out while the bytes were at hand (a brush stroke does, for the
    // view's second level); none else. Kept in memory only while the tile is, and given up
    // when the stroke that made it ends.
    using Half8 = std::shared_ptr<const std::vector<std::uint8_t>>;
    Half8 half8() const { return half8_.load(); }
    void keep_half8(Half8 half) const { half8_.store(std::move(half)); }

    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;
    ~Tile();

  private:
    friend class TilePool;
    friend class TileBufferStore;  // makes tiles of buffers it takes back
    struct Private {};

  public:
    Tile(Private, std::weak_ptr<TilePool> pool, std::shared_ptr<const SampleBuffer> samples,
         std::optional<Part> part = std::nullopt);

  private:
    struct Extent {
        std::uint64_t offset = 0, length = 0;
    };
    static std::shared_ptr<const Tile> registered(const std::shared_ptr<TilePool>& pool,
                                                  std::shared_ptr<const Tile> tile);
    // Under the tile's lock: the stored samples from the scratch file, none when they cannot be
    // read or decoded whole.
    std::optional<SampleBuffer> read_back_locked(TilePool& pool) const;
    // Under the tile's lock: marks the tile lost for good (see `load()`).
    void become_lost_locked(TilePool* pool) const;
    // The stored samples as the whole square (the same buffer for a whole tile).
    std::shared_ptr<const SampleBuffer> square(std::shared_ptr<const SampleBuffer> stored) const;

    std::uint64_t stored_count_;  // samples kept in memory or in the scratch file
    std::uint64_t sample_count_;
    std::uint64_t size_bytes_;
    mutable std::atomic<std::uint64_t> last_use_{0};
    mutable std::atomic<std::uint8_t> opaque8_{0};
    mutable std::atomic<Half8> half8_;
    mutable std::mutex lock_;
    mutable std::optional<Extent> extent_;
    mutable std::shared_ptr<const SampleBuffer> samples_;
    std::weak_ptr<TilePool> pool_;
    mutable bool lost_ = false;
    // The pool's write round in which writing this tile out failed (0: never): the tile is not
    // compressed again until the pool has reason to think there is room.
    mutable std::uint64_t failed_round_ = 0;
    mutable std::atomic<bool> carries_loss_{false};
    SampleDepth depth_;
    std::optional<Part> part_;
    mutable std::weak_ptr<const SampleBuffer> square_;  // a part tile's last laid-out square
};

using TileRef = std::shared_ptr<const Tile>;

// Scratch-file failures tests can provoke: each counter fails that many of the next attempts.
struct ScratchFaults {
    std::atomic<std::uint32_t> create{0};
    std::atomic<std::uint32_t> write{0};
    std::atomic<std::uint32_t> read{0};
    std::atomic<std::uint32_t> short_block{0};  // a read that returns a sound block of half a tile
};

class TilePool : public std::enable_shared_from_this<TilePool> {
  public:
    static constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint64_t preview_budget = 268'435'456ULL;

    // A pool with `budget` resident bytes. The scratch file goes into `scratch_folder`, else
    // $TMPDIR, else $XDG_CACHE_HOME, else ~/.cache, else /tmp.
    static std::shared_ptr<TilePool> create(
        std::uint64_t budget, std::optional<std::filesystem::path> scratch_folder = {});
    // The editor's budget from the preference memory_gb: 0 means 1 GiB, at most 64 GiB.
    static std::uint64_t budget_from_memory_gb(std::uint64_t gb);

    ~TilePool();

    std::uint64_t budget() const { return budget_.load(std::memory_order_relaxed); }
    // Stores a new budget and runs an eviction pass.
    void set_budget(std::uint64_t bytes);

    std::uint64_t resident_bytes() const { return resident_.load(); }
    std::uint64_t tiles_written() const { return tiles_written_.load(); }
    std::uint64_t lost_tiles() const { return lost_.load(); }
    std::optional<std::string> first_failure() const;
    void record_failure(std::string text);

    // Whether work that makes tiles should stop: the pool is over its budget and its last try
    // to make or grow the scratch file failed a moment ago. A failed write is tried again only
    // after a pause that doubles with each failure (at most `longest_pause`), or at once when
    // the pool comes back within its budget or gives back room in the file; a tile whose write
    // failed is not compressed again before one of those two. Until the pause ends this stays
    // true; then the next tile made tries again.
    bool scratch_full() const;
    // The folder the scratch file is in, or would be made in.
    std::filesystem::path scratch_folder() const;
    static constexpr std::chrono::milliseconds first_pause{250}, longest_pause{4000};

    // One eviction pass: returns at once when within budget or when as many passes as there
    // are workers already run.
    void evict_tiles_to_scratch();

    // Statistics of the scratch file, for tests and diagnostics.
    struct ScratchStats {
        bool exists = false;
        std::uint64_t end_offset = 0;
        std::uint64_t file_length = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> free_extents;  // (offset, length)
    };
    ScratchStats scratch_stats() const;
    ScratchFaults& faults() { return faults_; }

    // Chooses an extent for `length` bytes (best fit, else at the end). Exposed for tests.
    std::uint64_t allocate_extent_for_test(std::uint64_t length);
    void free_extent_for_test(std::uint64_t offset, std::uint64_t length);

  private:
    friend class Tile;
    struct Private {};

  public:
    TilePool(Private, std::uint64_t budget, std::optional<std::filesystem::path> folder);

  private:
    std::uint64_t stamp() { return clock_.fetch_add(1, std::memory_order_relaxed); }
    void register_tile(const std::shared_ptr<const Tile>& t);
    // Under the scratch lock.
    bool ensure_scratch_locked();
    std::uint64_t allocate_locked(std::uint64_t length);
    void free_locked(std::uint64_t offset, std::uint64_t length);
    void release_extent(std::uint64_t offset, std::uint64_t length);
    // A try to make or grow the scratch file failed: writes pause, longer each time.
    void note_scratch_trouble();
    // The pool needs the scratch file no more (within budget) or may have room again.
    void end_scratch_trouble();
    // After the resident bytes went down to `now`.
    void resident_fell_to(std::uint64_t now) {
        if (now <= budget() && troubled_.load(std::memory_order_relaxed)) end_scratch_trouble();
    }

    std::optional<std::filesystem::path> folder_;
    std::atomic<std::uint64_t> budget_;
    std::atomic<std::uint64_t> resident_{0};
    std::atomic<std::uint64_t> tiles_written_{0};
    std::atomic<std::uint64_t> clock_{0};
    std::atomic<std::uint64_t> lost_{0};
    std::atomic<unsigned> evictors_{0};  // eviction passes running now

    // The scratch trouble: set by a failed make or write, ended as `scratch_full` tells (make is
    // tried at every pass all the same: it costs no compression).
    // `retry_at_` (steady clock, nanoseconds) is when writes may be tried again; `round_` counts
    // the times the trouble ended, so tiles that failed before it may be tried again.
    std::atomic<bool> troubled_{false};
    std::atomic<std::int64_t> retry_at_{0};
    std::atomic<std::int64_t> pause_ns_{0};
    std::atomic<std::uint64_t> round_{1};

    std::mutex registry_lock_;
    std::vector<std::weak_ptr<const Tile>> registry_;

    mutable std::mutex scratch_lock_;
    std::unique_ptr<ScratchFile> scratch_;
    std::uint64_t end_offset_ = 0;
    std::map<std::uint64_t, std::uint64_t> free_by_offset_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> free_by_length_;

    mutable std::mutex error_lock_;
    std::optional<std::string> first_failure_;

    ScratchFaults faults_;
};

}  // namespace raster
