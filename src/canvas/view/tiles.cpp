/*
 * Renders tiles and carries the results back through a queue. run_tile_job gets pixels from the
 * job's source, has the maker turn them into an image and pushes the outcome, which waits until
 * take_all collects it. One lock guards the queue's results, notifier and pending flag together.
 * Image ids come from a counter shared by all threads.
 */
#include "canvas/view/tiles.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace canvas::view {

namespace {
std::atomic<std::uint64_t> image_counter{0};
}

// Bit comparison makes 0.0 and -0.0 different keys, while a NaN rotation still equals itself; the
// hash reads the same bits, so equal keys hash equally.
bool operator==(const TileKey& l, const TileKey& r) {
    return std::bit_cast<std::uint64_t>(l.rotation) == std::bit_cast<std::uint64_t>(r.rotation) &&
           l.level == r.level && l.col == r.col && l.row == r.row;
}

std::size_t TileKeyHash::operator()(const TileKey& k) const noexcept {
    std::uint64_t h = std::bit_cast<std::uint64_t>(k.rotation) * 0x9e3779b97f4a7c15ull;
    h ^=
        (std::uint64_t(std::uint32_t(k.level)) << 40) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    h ^= (std::uint64_t(std::uint32_t(k.col)) << 20) + (h << 6) + (h >> 2);
    h ^= std::uint64_t(std::uint32_t(k.row)) + 0x94d049bb133111ebull + (h << 6) + (h >> 2);
    return std::size_t(h);
}

// Ids start at 1. Relaxed order is enough because only uniqueness matters.
TileImage::TileImage(std::uint32_t width, std::uint32_t height)
    : id_(image_counter.fetch_add(1, std::memory_order_relaxed) + 1),
      width_(width),
      height_(height) {}

TileBuffer checked_image_buffer(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                std::uint32_t height) {
    const std::uint64_t need = std::uint64_t(width) * height * 4;
    const bool fits = need <= std::numeric_limits<std::size_t>::max();
    if (fits && bytes.size() >= need) return {std::move(bytes), width, height};
    width = std::max<std::uint32_t>(width, 1);
    height = std::max<std::uint32_t>(height, 1);
    // A stand-in for a hostile size would be an allocation without bound: past 1 GiB it shrinks
    // to one transparent pixel.
    if (!fits || std::uint64_t(width) * height * 4 > (1ull << 30)) width = height = 1;
    return {std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0), width, height};
}

SharedTileImage rgba8_to_image_buffer(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                      std::uint32_t height) {
    TileBuffer b = checked_image_buffer(std::move(bytes), width, height);
    return std::make_shared<BufferImage>(std::move(b.bytes), b.width, b.height);
}

void TileResultQueue::push(TileResult result) {
    // Holds a share of the notifier, so set_notifier may replace it while the call below runs.
    std::shared_ptr<const std::function<void()>> call;
    {
        std::lock_guard g(lock_);
        results_.push_back(std::move(result));
        if (!notify_pending_ && notifier_) {
            notify_pending_ = true;
            call = notifier_;
        }
    }
    // Called after the lock is released, so a notifier that calls take_all does not deadlock.
    if (call) (*call)();
}

std::vector<TileResult> TileResultQueue::take_all() {
    std::lock_guard g(lock_);
    // Cleared under the same lock that empties the queue, so a push either lands in this batch or
    // notifies again.
    notify_pending_ = false;
    return std::exchange(results_, {});
}

void TileResultQueue::set_notifier(std::function<void()> notifier) {
    std::lock_guard g(lock_);
    notifier_ =
        notifier ? std::make_shared<const std::function<void()>>(std::move(notifier)) : nullptr;
    // Results already waiting do not trigger the new notifier; the next push does.
    notify_pending_ = false;
}

std::size_t TileResultQueue::size() const {
    std::lock_guard g(lock_);
    return results_.size();
}

// Pushes exactly one result if nothing throws, even when cancelled or without a source; the image
// is then empty. Only source may be null.
void run_tile_job(const TileJob& job) {
    TileResult out;
    out.number = job.request.number;
    out.key = job.request.key;
    out.generation = job.request.generation;
    out.provisional = job.source && job.source->provisional();
    if (!job.cancel->load(std::memory_order_relaxed) && job.source) {
        const auto* flag = job.cancel.get();
        std::optional<TileBuffer> buf = job.source->render_tile(
            job.request, [flag] { return flag->load(std::memory_order_relaxed); });
        const std::uint32_t n = job.request.tile_side;
        // With a side of 256 the buffer must hold exactly 262144 bytes; any other size leaves the
        // image empty.
        if (buf && buf->width == n && buf->height == n &&
            buf->bytes.size() == std::size_t(n) * n * 4) {
            // Read before the bytes are moved away on the next line.
            out.cost = buf->bytes.size();
            out.image = job.maker->make_shown_image(std::move(buf->bytes), n, n, job.shown_width,
                                                    job.shown_height);
        }
    }
    job.results->push(std::move(out));
}

}  // namespace canvas::view
