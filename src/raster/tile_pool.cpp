#include "raster/tile_pool.h"

#include <lz4.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/pool.h"
#include "raster/scratch_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace raster {

namespace {

bool take_fault(std::atomic<std::uint32_t>& counter) {
    std::uint32_t v = counter.load();
    while (v > 0)
        if (counter.compare_exchange_weak(v, v - 1)) return true;
    return false;
}

// The samples an eviction frees go back to the allocator, which keeps them: a tile is made on
// one worker's arena and freed on another thread's, so the freed blocks are seldom the ones the
// next tiles are cut from, and the process grew gigabytes past the budget while the pool kept
// within it. Their whole pages go back to the system first; the allocator still reuses the
// block, which the system fills again with zeros as it is written.
void give_back_pages(const SampleBuffer& samples) {
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(samples.raw_bytes());
    const std::uintptr_t lo = (start + page - 1) / page * page;
    const std::uintptr_t hi = (start + samples.byte_size()) / page * page;
    if (hi > lo) ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
}

}  // namespace

// ---- Tile ----

Tile::Tile(Private, std::weak_ptr<TilePool> pool, std::shared_ptr<const SampleBuffer> samples,
           std::optional<Part> part)
    : stored_count_(samples->size()),
      sample_count_(part ? std::uint64_t(part->side) * part->side * part->spp : samples->size()),
      size_bytes_(samples->byte_size()),
      samples_(std::move(samples)),
      pool_(std::move(pool)),
      depth_(samples_->depth()),
      part_(part) {}

std::shared_ptr<const Tile> Tile::registered(const std::shared_ptr<TilePool>& pool,
                                             std::shared_ptr<const Tile> tile) {
    if (!pool) return tile;
    tile->last_use_.store(pool->stamp(), std::memory_order_relaxed);
    pool->resident_.fetch_add(tile->size_bytes_);
    if (pool->budget() != TilePool::unlimited) {
        pool->register_tile(tile);
        pool->evict_tiles_to_scratch();
    }
    return tile;
}

std::shared_ptr<const Tile> Tile::make(const std::shared_ptr<TilePool>& pool,
                                       SampleBuffer samples) {
    auto shared = std::make_shared<const SampleBuffer>(std::move(samples));
    return registered(pool, std::make_shared<const Tile>(Private{}, pool, std::move(shared)));
}

std::shared_ptr<const Tile> Tile::make_part(const std::shared_ptr<TilePool>& pool,
                                            SampleBuffer samples, const Part& part) {
    const bool fits = part.x + std::uint64_t(part.width) <= part.side &&
                      part.y + std::uint64_t(part.height) <= part.side &&
                      (part.stored() == part.spp || part.opaque_alpha()) &&
                      samples.size() == std::uint64_t(part.width) * part.height * part.stored();
    if (!fits) std::abort();  // a caller's mistake, never the data's
    auto shared = std::make_shared<const SampleBuffer>(std::move(samples));
    return registered(pool, std::make_shared<const Tile>(Private{}, pool, std::move(shared), part));
}

namespace {

std::uint8_t* bytes_of(SampleBuffer& b) {
    switch (b.depth()) {
        case SampleDepth::u8:
            return b.u8().data();
        case SampleDepth::u16:
            return reinterpret_cast<std::uint8_t*>(b.u16().data());
        case SampleDepth::f16:
            return reinterpret_cast<std::uint8_t*>(b.f16().data());
        case SampleDepth::f32:
            return reinterpret_cast<std::uint8_t*>(b.f32().data());
    }
    return nullptr;
}

// The stored colour samples of `p`'s rows into their place in the square, each pixel followed by
// the opaque alpha `one` (`bps` bytes). Instantiated for the common widths (Bps and Colour not 0)
// so that the compiler can unroll the pixel: an opened photo's tiles are laid out here whenever
// they are read. With 0 the widths come from the arguments.
template <std::size_t Bps, std::size_t Colour>
void lay_opaque_rows(const std::uint8_t* in, std::uint8_t* out, const Tile::Part& p,
                     const std::uint8_t* one, std::size_t bps = Bps, std::size_t colour = Colour) {
    const std::size_t b = Bps ? Bps : bps, c = Colour ? Colour : colour;
    for (std::uint32_t r = 0; r < p.height; ++r) {
        const std::uint8_t* s = in + std::size_t(r) * p.width * c * b;
        std::uint8_t* d = out + ((std::size_t(p.y) + r) * p.side + p.x) * (c + 1) * b;
        for (std::uint32_t x = 0; x < p.width; ++x, s += c * b, d += (c + 1) * b) {
            std::memcpy(d, s, c * b);
            std::memcpy(d + c * b, one, b);
        }
    }
}

void lay_opaque_part(const std::uint8_t* in, std::uint8_t* out, const Tile::Part& p,
                     std::size_t bps, const std::uint8_t* one) {
    const std::size_t colour = p.stored();
    if (bps == 1 && colour == 3) return lay_opaque_rows<1, 3>(in, out, p, one);
    if (bps == 2 && colour == 3) return lay_opaque_rows<2, 3>(in, out, p, one);
    if (bps == 4 && colour == 3) return lay_opaque_rows<4, 3>(in, out, p, one);
    if (bps == 1 && colour == 1) return lay_opaque_rows<1, 1>(in, out, p, one);
    if (bps == 2 && colour == 1) return lay_opaque_rows<2, 1>(in, out, p, one);
    lay_opaque_rows<0, 0>(in, out, p, one, bps, colour);
}

}  // namespace

std::shared_ptr<const SampleBuffer> Tile::square(std::shared_ptr<const SampleBuffer> stored) const {
    if (!part_) return stored;
    if (auto kept = square_.lock()) return kept;
    const Part& p = *part_;
    const std::size_t bps = bytes_per_sample(depth_);
    SampleBuffer full(depth_, std::size_t(sample_count_));
    std::uint8_t* out = bytes_of(full);
    SampleBuffer one(depth_, 1);
    one.set_f32(0, p.fill);
    const std::uint8_t* fill = one.raw_bytes();
    if (std::any_of(fill, fill + bps, [](std::uint8_t v) { return v != 0; }))
        for (std::size_t i = 0; i < full.size(); ++i) std::memcpy(out + i * bps, fill, bps);
    const std::uint8_t* in = stored->raw_bytes();
    if (p.opaque_alpha()) {
        one.set_f32(0, 1.0f);
        lay_opaque_part(in, out, p, bps, one.raw_bytes());
    } else {
        const std::size_t row = std::size_t(p.width) * p.spp * bps;
        for (std::uint32_t r = 0; r < p.height && row > 0; ++r)
            std::memcpy(out + ((std::size_t(p.y) + r) * p.side + p.x) * p.spp * bps,
                        in + std::size_t(r) * row, row);
    }
    auto made = std::make_shared<const SampleBuffer>(std::move(full));
    square_ = made;
    return made;
}

Tile::~Tile() {
    // Only this destructor holds the tile now; no lock of ours is needed.
    auto pool = pool_.lock();
    if (!pool) return;
    if (samples_) pool->resident_fell_to(pool->resident_.fetch_sub(size_bytes_) - size_bytes_);
    if (extent_) pool->release_extent(extent_->offset, extent_->length);
}

bool Tile::lost() const {
    if (carries_loss_.load()) return true;
    std::lock_guard g(lock_);
    return lost_;
}
bool Tile::resident() const {
    std::lock_guard g(lock_);
    return samples_ != nullptr;
}
bool Tile::has_scratch_extent() const {
    std::lock_guard g(lock_);
    return extent_.has_value();
}

std::shared_ptr<const SampleBuffer> Tile::load() const {
    auto stored = load_stored();
    std::unique_lock g(lock_);
    return square(std::move(stored));
}

std::optional<SampleBuffer> Tile::read_back_locked(TilePool& pool) const {
    std::vector<std::uint8_t> block(extent_->length);
    bool read = false;
    {
        std::lock_guard s(pool.scratch_lock_);
        if (pool.scratch_) {
            read = !take_fault(pool.faults_.read) &&
                   pool.scratch_->read_at(extent_->offset, block.data(), extent_->length);
            if (!read) pool.record_failure("the scratch file could not be read");
        }
    }
    if (!read || size_bytes_ > std::uint64_t(std::numeric_limits<int>::max()) ||
        extent_->length > std::uint64_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    std::vector<std::uint8_t> raw(size_bytes_);
    int got = int(extent_->length);
    if (take_fault(pool.faults_.short_block)) {
        const std::vector<char> half(size_bytes_ / 2, 0);
        block.resize(std::size_t(LZ4_compressBound(int(half.size()))));
        got = LZ4_compress_default(half.data(), reinterpret_cast<char*>(block.data()),
                                   int(half.size()), int(block.size()));
    }
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                reinterpret_cast<char*>(raw.data()), got, int(size_bytes_));
    // A block that yields fewer bytes than the tile holds is as damaged as one that does not
    // decompress: the tile is lost rather than silently cut short.
    if (n < 0 || std::uint64_t(n) != size_bytes_) return std::nullopt;
    return SampleBuffer::from_le_bytes(depth_, raw.data(), std::size_t(n), stored_count_);
}

void Tile::become_lost_locked(TilePool* pool) const {
    lost_ = true;
    // Nothing of the old samples may come back: a later read of the same extent could succeed
    // and hand out the pixels the save refuses, or a part tile's kept square could, so the
    // extent goes back to the file and the square is dropped. Evicted, the zeros cost nothing.
    square_.reset();
    if (!pool) return;
    pool->lost_.fetch_add(1);
    pool->record_failure("a tile could not be read back from the scratch file");
    if (extent_) pool->release_extent(extent_->offset, extent_->length);
    extent_.reset();
}

std::shared_ptr<const SampleBuffer> Tile::load_stored() const {
    auto pool = pool_.lock();
    if (pool) last_use_.store(pool->stamp(), std::memory_order_relaxed);
    std::shared_ptr<const SampleBuffer> out;
    {
        std::unique_lock g(lock_);
        if (samples_) return samples_;
        std::optional<SampleBuffer> rebuilt;
        if (!lost_ && pool && extent_) rebuilt = read_back_locked(*pool);
        if (!rebuilt) {
            if (!lost_) become_lost_locked(pool.get());
            rebuilt = SampleBuffer(depth_, stored_count_);
        }
        samples_ = std::make_shared<const SampleBuffer>(std::move(*rebuilt));
        if (pool) pool->resident_.fetch_add(size_bytes_);
        out = samples_;
    }
    if (pool) pool->evict_tiles_to_scratch();
    return out;
}

// ---- TilePool ----

TilePool::TilePool(Private, std::uint64_t budget, std::optional<std::filesystem::path> folder)
    : folder_(std::move(folder)), budget_(budget) {}

TilePool::~TilePool() = default;

std::shared_ptr<TilePool> TilePool::create(std::uint64_t budget,
                                           std::optional<std::filesystem::path> folder) {
    return std::make_shared<TilePool>(Private{}, budget, std::move(folder));
}

std::uint64_t TilePool::budget_from_memory_gb(std::uint64_t gb) {
    if (gb == 0) gb = 1;
    if (gb > 64) gb = 64;
    return gb << 30;
}

void TilePool::set_budget(std::uint64_t bytes) {
    budget_.store(bytes);
    evict_tiles_to_scratch();
}

std::optional<std::string> TilePool::first_failure() const {
    std::lock_guard g(error_lock_);
    return first_failure_;
}

void TilePool::record_failure(std::string text) {
    std::lock_guard g(error_lock_);
    if (!first_failure_) first_failure_ = std::move(text);
}

void TilePool::register_tile(const std::shared_ptr<const Tile>& t) {
    std::lock_guard g(registry_lock_);
    // Pools that never go over budget never walk the registry; drop dead links now and then
    // so it does not grow with every tile ever made. Expired links run no tile code.
    if (registry_.size() >= 4096 && (registry_.size() & (registry_.size() - 1)) == 0)
        std::erase_if(registry_, [](const std::weak_ptr<const Tile>& w) { return w.expired(); });
    registry_.push_back(t);
}

namespace {

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool TilePool::scratch_full() const {
    // Once a try is due again the work goes on: its next tile makes the try.
    return troubled_.load() && resident_.load() > budget() && steady_now_ns() < retry_at_.load();
}

std::filesystem::path TilePool::scratch_folder() const {
    {
        std::lock_guard g(scratch_lock_);
        if (scratch_) return scratch_->folder();
    }
    return ScratchFile::folder_for(folder_);
}

void TilePool::note_scratch_trouble() {
    // Each failed write doubles the pause before the next try: on a full disk every try costs a
    // tile's compression for nothing, and there may be thousands of tiles over the budget.
    const std::int64_t first = std::chrono::nanoseconds(first_pause).count();
    const std::int64_t longest = std::chrono::nanoseconds(longest_pause).count();
    std::int64_t pause = pause_ns_.load();
    pause = std::min(longest, pause ? pause * 2 : first);
    pause_ns_.store(pause);
    retry_at_.store(steady_now_ns() + pause);
    troubled_.store(true);
}

void TilePool::end_scratch_trouble() {
    if (!troubled_.load(std::memory_order_relaxed) || !troubled_.exchange(false)) return;
    pause_ns_.store(0);
    retry_at_.store(0);
    round_.fetch_add(1);
}

void TilePool::evict_tiles_to_scratch() {
    const std::uint64_t budget = this->budget();
    if (resident_.load() <= budget) {
        resident_fell_to(resident_.load());
        return;
    }
    // Several threads may evict at once, each compressing tiles of its own (a tile another
    // thread holds locked is left to it), so that compression keeps up with workers that make
    // tiles side by side; past that many, a caller goes on and leaves the pass to the others.
    const unsigned most = unsigned(std::max<std::size_t>(1, common::worker_count()));
    if (evictors_.fetch_add(1) >= most) {
        evictors_.fetch_sub(1);
        return;
    }
    {
        // Without a scratch file nothing can be written: every pass tries to make one, which
        // costs no compression. While failed writes pause, a pass compresses nothing either.
        std::lock_guard sg(scratch_lock_);
        const bool had_file = scratch_ != nullptr;
        if (!ensure_scratch_locked() ||
            (had_file && troubled_.load() && steady_now_ns() < retry_at_.load())) {
            evictors_.fetch_sub(1);
            return;
        }
    }

    std::vector<std::pair<std::uint64_t, std::shared_ptr<const Tile>>> live;
    {
        std::lock_guard g(registry_lock_);
        live.reserve(registry_.size());
        std::size_t keep = 0;
        for (std::size_t i = 0; i < registry_.size(); ++i) {
            auto t = registry_[i].lock();
            if (!t) continue;
            std::uint64_t stamp = t->last_use_.load(std::memory_order_relaxed);
            live.emplace_back(stamp, std::move(t));
            if (keep != i) registry_[keep] = std::move(registry_[i]);
            ++keep;
        }
        registry_.resize(keep);
    }
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::uint64_t target = (budget / 4) * 3;
    const std::uint64_t round = round_.load();
    // After one failed write the pass writes no more; tiles already in the file still go.
    bool writable = true;
    std::vector<std::uint8_t> raw, block;
    for (auto& [stamp, tile] : live) {
        if (resident_.load() <= target) break;
        std::unique_lock tg(tile->lock_, std::try_to_lock);
        if (!tg.owns_lock() || !tile->samples_) continue;
        if (!tile->extent_ && !tile->lost_) {
            if (!writable || tile->failed_round_ == round) continue;
            raw.clear();
            tile->samples_->append_le_bytes(raw);
            if (raw.size() > std::size_t(LZ4_MAX_INPUT_SIZE)) continue;
            block.resize(std::size_t(LZ4_compressBound(int(raw.size()))));
            int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()),
                                         reinterpret_cast<char*>(block.data()), int(raw.size()),
                                         int(block.size()));
            if (n <= 0) continue;
            std::lock_guard sg(scratch_lock_);
            const std::uint64_t offset = allocate_locked(std::uint64_t(n));
            if (take_fault(faults_.write) ||
                !scratch_->write_at(offset, block.data(), std::uint64_t(n))) {
                free_locked(offset, std::uint64_t(n));
                record_failure("the scratch file could not be written");
                note_scratch_trouble();
                tile->failed_round_ = round;
                writable = false;
                continue;
            }
            tiles_written_.fetch_add(1);
            tile->extent_ = Tile::Extent{offset, std::uint64_t(n)};
            if (troubled_.load()) end_scratch_trouble();
        }
        if (tile->samples_.use_count() == 1) give_back_pages(*tile->samples_);
        tile->samples_.reset();
        tile->half8_.store(nullptr);
        resident_fell_to(resident_.fetch_sub(tile->size_bytes_) - tile->size_bytes_);
    }
    evictors_.fetch_sub(1);
    // `live` goes out of scope here, with no lock held: a tile whose last holder let go during
    // the pass is released now.
}

bool TilePool::ensure_scratch_locked() {
    if (scratch_) return true;
    if (take_fault(faults_.create)) {
        record_failure(std::string("the scratch file could not be made: ") + std::strerror(EACCES));
        note_scratch_trouble();
        return false;
    }
    auto f = ScratchFile::open(folder_);
    if (!f.ok()) {
        record_failure("the scratch file could not be made: " + f.error());
        note_scratch_trouble();
        return false;
    }
    scratch_ = std::move(f).value();
    end_offset_ = 0;
    return true;
}

std::uint64_t TilePool::allocate_locked(std::uint64_t length) {
    auto it = free_by_length_.lower_bound({length, 0});
    if (it == free_by_length_.end()) {
        const std::uint64_t offset = end_offset_;
        end_offset_ += length;
        return offset;
    }
    const auto [flen, foff] = *it;
    free_by_length_.erase(it);
    free_by_offset_.erase(foff);
    if (flen > length) {
        free_by_offset_.emplace(foff + length, flen - length);
        free_by_length_.emplace(flen - length, foff + length);
    }
    return foff;
}

void TilePool::free_locked(std::uint64_t offset, std::uint64_t length) {
    auto next = free_by_offset_.lower_bound(offset);
    if (next != free_by_offset_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            offset = prev->first;
            length += prev->second;
            free_by_length_.erase({prev->second, prev->first});
            free_by_offset_.erase(prev);
        }
    }
    next = free_by_offset_.find(offset + length);
    if (next != free_by_offset_.end()) {
        length += next->second;
        free_by_length_.erase({next->second, next->first});
        free_by_offset_.erase(next);
    }
    if (offset + length == end_offset_) {
        end_offset_ = offset;
        if (scratch_) (void)scratch_->truncate(offset);  // a failure to cut costs only disk space
    } else {
        free_by_offset_.emplace(offset, length);
        free_by_length_.emplace(length, offset);
    }
}

void TilePool::release_extent(std::uint64_t offset, std::uint64_t length) {
    {
        std::lock_guard g(scratch_lock_);
        if (!scratch_) return;
        free_locked(offset, length);
    }
    // The room given back may take the next tile: a paused write is tried again at once.
    end_scratch_trouble();
}

std::uint64_t TilePool::allocate_extent_for_test(std::uint64_t length) {
    std::lock_guard g(scratch_lock_);
    return allocate_locked(length);
}

void TilePool::free_extent_for_test(std::uint64_t offset, std::uint64_t length) {
    std::lock_guard g(scratch_lock_);
    free_locked(offset, length);
}

TilePool::ScratchStats TilePool::scratch_stats() const {
    std::lock_guard g(scratch_lock_);
    ScratchStats s;
    s.exists = scratch_ != nullptr;
    s.end_offset = end_offset_;
    s.file_length = scratch_ ? scratch_->length() : 0;
    for (const auto& [o, l] : free_by_offset_) s.free_extents.emplace_back(o, l);
    return s;
}

}  // namespace raster
