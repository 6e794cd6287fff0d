/*
 * Keeps bytes in one growable block, taken straight from the system as an anonymous mapping or,
 * under the address sanitizer, from a vector. Room is reserved first and counts as content only
 * once keep or append raises the size. Growth can move the block, so pointers into it do not
 * outlast an append. A separate reader fills a caller's buffer from a descriptor in parallel
 * pieces and reports how many bytes are contiguous from the start.
 */
#include "corvel_app/file_tasks/file_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "common/pool.h"

namespace corvel_app::file_tasks {

namespace {

// Under the address sanitizer the allocator holds the bytes, so that its checks cover them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool via_system = false;
#else
constexpr bool via_system = true;
#endif

constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;

std::uintptr_t page_size() {
    static const std::uintptr_t p = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return p;
}

// Asked, not required: where the system gives no huge pages the read takes its faults page by
// page, spread over the pieces read side by side.
void advise_huge(void* p, std::size_t bytes) {
    // The start is rounded up and the end down, so only whole huge pages inside the block are
    // advised: 4 MiB starting at address 3 MiB gives the range 4 to 6 MiB, and a block holding no
    // whole one gets no advice.
    const std::uintptr_t a =
        (reinterpret_cast<std::uintptr_t>(p) + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge_page - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

}  // namespace

FileBytes::FileBytes(FileBytes&& o) noexcept {
    *this = std::move(o);
}

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
    if (this == &o) return *this;
    release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    room_ = std::exchange(o.room_, 0);
    mapped_ = std::exchange(o.mapped_, false);
    // Moving a vector hands over its buffer, so the data_ taken above still points into it.
    fallback_ = std::move(o.fallback_);
    o.fallback_.clear();
    return *this;
}

FileBytes::~FileBytes() {
    release();
}

void FileBytes::release() {
    // room_ must stay the exact length of the mapping, since it is what gets unmapped here and
    // remapped in append.
    if (mapped_ && data_) ::munmap(data_, room_);
    // Swapping with an empty vector frees the storage; clear alone would keep the capacity.
    std::vector<std::uint8_t>().swap(fallback_);
    data_ = nullptr;
    size_ = room_ = 0;
    mapped_ = false;
}

std::optional<FileBytes> FileBytes::with_room(std::size_t n) {
    FileBytes b;
    if (n == 0) return b;
    if constexpr (via_system) {
        void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return std::nullopt;
        advise_huge(p, n);
        b.data_ = static_cast<std::uint8_t*>(p);
        b.mapped_ = true;
    } else {
        try {
            b.fallback_.resize(n);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        b.data_ = b.fallback_.data();
    }
    b.room_ = n;
    return b;
}

// Counts n bytes already written into the room as content, capped at the room.
void FileBytes::keep(std::size_t n) {
    size_ = std::min(room_, size_ + n);
}

bool FileBytes::append(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return true;
    if (room_ - size_ < n) {
        // Growing by at least half keeps repeated small appends from copying each time: room 100,
        // size 90 and 20 more bytes give 150, not 110.
        const std::size_t want = std::max(size_ + n, room_ + room_ / 2);
        if (mapped_) {
            // On failure the old mapping stays as it was, so the bytes held so far survive.
            void* q = ::mremap(data_, room_, want, MREMAP_MAYMOVE);
            if (q == MAP_FAILED) return false;
            data_ = static_cast<std::uint8_t*>(q);
        } else if (data_ == nullptr && via_system) {
            // Without storage the size is 0, so replacing the whole object loses nothing.
            std::optional<FileBytes> fresh = with_room(want);
            if (!fresh) return false;
            *this = std::move(*fresh);
        } else {
            try {
                fallback_.resize(want);
            } catch (const std::bad_alloc&) {
                return false;
            }
            data_ = fallback_.data();
        }
        room_ = want;
    }
    std::memcpy(data_ + size_, p, n);
    size_ += n;
    return true;
}

void FileBytes::give_back(std::span<const std::uint8_t> part) {
    if (part.empty()) return;
    // Pages are counted from the storage's start, which the system's mapping puts on a page;
    // the allocator's storage need not be, and its given-back bytes must read the same.
    const std::uintptr_t page = page_size();
    const auto own = std::uintptr_t(data_), from = std::uintptr_t(part.data());
    if (from < own || from + part.size() > own + size_) return;
    // Only pages wholly inside the part go, as their neighbours may still be in use: with
    // 4096-byte pages, offsets 5000 to 13000 give back 8192 to 12288.
    const std::uintptr_t lo = (from - own + page - 1) / page * page;
    const std::uintptr_t hi = (from - own + part.size()) / page * page;
    if (hi <= lo) return;
    if (mapped_)
        ::madvise(data_ + lo, hi - lo, MADV_DONTNEED);
    else
        std::memset(data_ + lo, 0, hi - lo);  // read as they would
}

common::Result<std::size_t, int> read_in_pieces(int fd, std::uint8_t* out, std::size_t n,
                                                std::size_t piece) {
    piece = std::max<std::size_t>(piece, 1);
    const std::size_t pieces = (n + piece - 1) / piece;
    std::vector<std::size_t> got(pieces, 0);
    std::vector<int> failed(pieces, 0);
    // A piece after a short or failed one is past the answer: not worth reading.
    std::atomic<std::size_t> first_short{pieces};
    common::parallel_for(pieces, [&](std::size_t k) {
        if (first_short.load(std::memory_order_relaxed) < k) return;
        const std::size_t at = k * piece, len = std::min(piece, n - at);
        std::size_t have = 0;
        while (have < len) {
            // pread takes its own offset, so the pieces can share one descriptor without
            // disturbing each other's position.
            const ssize_t r = ::pread(fd, out + at + have, len - have, off_t(at + have));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                failed[k] = errno;
                break;
            }
            if (r == 0) break;
            have += std::size_t(r);
        }
        got[k] = have;
        if (have < len) {
            std::size_t seen = first_short.load();
            // Lowers the mark to the smallest short piece; a failed exchange reloads seen, and the
            // loop ends once another thread has set a lower one.
            while (k < seen && !first_short.compare_exchange_weak(seen, k)) {
            }
        }
    });
    // In file order the first short piece decides, so skipped pieces behind it are never looked
    // at: with pieces of 4, a full first and 1 byte in the second give 5.
    for (std::size_t k = 0; k < pieces; ++k) {
        if (failed[k] != 0) return common::err(failed[k]);
        if (got[k] < std::min(piece, n - k * piece)) return k * piece + got[k];
    }
    return n;
}

}  // namespace corvel_app::file_tasks
