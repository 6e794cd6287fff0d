/*
 * Holds a picture's rows while a decoder writes them, so that memory grows with the rows asked for
 * and not with the size a header announces. Rows first land in zeroed bands of growing size; once
 * these would reach an eighth of the picture, they move into one vector that later becomes the
 * finished picture. With a sink set, rows instead gather in bands one tile row high, which are
 * handed over as soon as the decoder reports them done. Either way the commit comes last and uses
 * the object up.
 */
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "picture_io/decode_detail.h"
#include "raster/picture_tiler.h"

namespace picture_io::detail {

namespace {

// A band is planned up to this size, but holds at least one row however wide the picture is.
constexpr std::size_t band_cap_bytes = std::size_t(16) << 20;
// A fed band is one row of tiles.
constexpr std::uint32_t fed_rows = raster::tile_size;
static_assert(fed_rows <= 256, "a fed band's rows asked for fit its bitset");

// Bands come straight from the system so that a band given back is gone from the process at
// once; the allocator would keep freed blocks below its mapping threshold in its heap, and
// the commit's copy would then hold the picture twice. Under the address sanitizer the
// allocator is used instead, so that its checks cover the rows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool via_system = false;
#else
constexpr bool via_system = true;
#endif

// Large storage is asked to come in huge pages: far fewer faults while it is first written.
void advise_huge(void* p, std::size_t bytes) {
    // Only whole 2 MiB pages inside the range are advised: the start is rounded up and the end
    // down. For 6 MiB starting at address 3 MiB that is 4 to 8 MiB; a range without a whole huge
    // page is left alone. The call is a hint, so its result is not looked at.
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

// Both roads return zeroed memory, which the rows a decoder skips rely on, and null on failure.
std::uint8_t* take_zeroed(std::size_t bytes) {
    if constexpr (via_system) {
        void* p =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        advise_huge(p, bytes);
        return static_cast<std::uint8_t*>(p);
    } else {
        return static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    }
}

// The size must be the one the block was taken with, as unmapping goes by length.
void release(std::uint8_t* p, std::size_t bytes) {
    if constexpr (via_system)
        ::munmap(p, bytes);
    else
        std::free(p);
}

// Within storage reserved beforehand: never allocates.
template <class T>
void append_rows(std::vector<T>& out, const std::uint8_t* data, std::size_t samples) {
    // Null data stands for a band nobody asked for; it still takes its place, as zeroes, so that
    // later rows keep their offsets.
    if (data) {
        const T* s = reinterpret_cast<const T*>(data);
        out.insert(out.end(), s, s + samples);
    } else {
        out.resize(out.size() + samples);
    }
}

}  // namespace

ImageWriteError out_of_memory() {
    return ImageWriteError::too_large("not enough memory");
}

// Only plans the bands; no row storage is taken until a row is asked for. A refused size returns
// before the plan is made.
common::Result<PictureRows, ImageWriteError> PictureRows::start(
    std::uint32_t width, std::uint32_t height, raster::ColourMode mode, std::uint8_t extra_channels,
    raster::SampleDepth depth, const DecodeLimits& limits) {
    const unsigned spp = raster::colour_channels(mode) + extra_channels;
    LUMARA_TRY(check_announced(limits, width, height,
                               std::uint64_t(spp) * raster::bytes_per_sample(depth)));
    PictureRows r;
    r.width_ = width;
    r.height_ = height;
    r.mode_ = mode;
    r.extra_ = extra_channels;
    r.depth_ = depth;
    r.row_bytes_ = std::size_t(width) * spp * raster::bytes_per_sample(depth);
    // Rows of 12000 bytes give a cap of 1398 rows; a row above 16 MiB divides to 0 and is raised
    // to 1.
    const std::uint32_t cap_rows =
        std::uint32_t(std::clamp<std::size_t>(band_cap_bytes / r.row_bytes_, 1, height));
    try {
        // Ten rows become bands of 1, 1, 2, 4 and 2: the last is cut to what is left.
        std::uint32_t first = 0, rows = 1;
        while (first < height) {
            const std::uint32_t n = std::min(rows, height - first);
            r.bands_.push_back(Band{first, n, nullptr, 0});
            first += n;
            // 1, 1, 2, 4, ... rows: a band never holds more rows than came before it.
            rows = std::min(cap_rows, first);
        }
    } catch (const std::bad_alloc&) {
        return common::err(out_of_memory());
    }
    return r;
}

common::Result<PictureRows, ImageWriteError> PictureRows::start(std::uint32_t width,
                                                                std::uint32_t height, Layout layout,
                                                                const DecodeLimits& limits) {
    // An even channel count means one extra channel: 2 is grey plus one, 4 is RGB plus one.
    const unsigned ch = layout_channels(layout);
    return start(width, height, ch >= 3 ? raster::ColourMode::rgb : raster::ColourMode::gray,
                 std::uint8_t((ch == 2 || ch == 4) ? 1 : 0), layout_depth(layout), limits);
}

// Bands own their memory through bare pointers, so the source must forget them, or both
// destructors would release the same blocks.
PictureRows::PictureRows(PictureRows&& o) noexcept
    : bands_(std::move(o.bands_)),
      width_(o.width_),
      height_(o.height_),
      row_bytes_(o.row_bytes_),
      held_(o.held_),
      mode_(o.mode_),
      extra_(o.extra_),
      depth_(o.depth_),
      last_(o.last_),
      sink_(o.sink_),
      handed_(o.handed_),
      fed_(std::move(o.fed_)),
      spare_(std::move(o.spare_)) {
    final_ = std::move(o.final_);
    in_final_ = o.in_final_;
    banded_only_ = o.banded_only_;
    o.sink_ = nullptr;
    o.fed_.clear();
    o.bands_.clear();
    o.held_ = 0;
    o.in_final_ = false;
}

PictureRows& PictureRows::operator=(PictureRows&& o) noexcept {
    if (this != &o) {
        // The bands held so far are released first, since moving the list in would only drop their
        // pointers. The self-assignment test keeps an object from releasing its own rows here.
        for (Band& b : bands_) give_back(b);
        bands_ = std::move(o.bands_);
        o.bands_.clear();
        width_ = o.width_;
        height_ = o.height_;
        row_bytes_ = o.row_bytes_;
        held_ = o.held_;
        o.held_ = 0;
        mode_ = o.mode_;
        extra_ = o.extra_;
        depth_ = o.depth_;
        last_ = o.last_;
        final_ = std::move(o.final_);
        in_final_ = o.in_final_;
        banded_only_ = o.banded_only_;
        o.in_final_ = false;
        sink_ = o.sink_;
        o.sink_ = nullptr;
        handed_ = o.handed_;
        fed_ = std::move(o.fed_);
        o.fed_.clear();
        spare_ = std::move(o.spare_);
    }
    return *this;
}

PictureRows::~PictureRows() {
    for (Band& b : bands_) give_back(b);
}

unsigned PictureRows::samples_per_pixel() const {
    return raster::colour_channels(mode_) + extra_;
}

// Clearing the pointer makes a second call harmless, and held_ stays the sum of the bands in use.
void PictureRows::give_back(Band& b) {
    if (!b.data) return;
    release(b.data, b.bytes);
    held_ -= b.bytes;
    b.data = nullptr;
    b.bytes = 0;
}

// Decoders mostly stay in one band for many rows, so the last answer is tried first. That cache is
// written even in this const method, so one object must not be queried from two threads at once.
std::size_t PictureRows::band_of(std::uint32_t y) const {
    if (last_ < bands_.size()) {
        const Band& b = bands_[last_];
        if (y >= b.first && y - b.first < b.rows) return last_;
    }
    // Finds the first band starting after y and steps back one. With starts 0, 1, 2, 4 and 8, row
    // 5 stops at 8 and gives the band at 4. The first band starts at 0, so there is one to step
    // back to.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](std::uint32_t v, const Band& b) { return v < b.first; });
    last_ = std::size_t(it - bands_.begin()) - 1;
    return last_;
}

namespace {

// The vector of the buffer's depth, as bytes: its size, and growing it within its capacity.
template <class F>
decltype(auto) with_vector(raster::SampleBuffer& b, F&& f) {
    // The callable is instantiated for each sample type and must return the same type for all,
    // which is why row addresses are cast to byte pointers inside it.
    switch (b.depth()) {
        case raster::SampleDepth::u8:
            return f(b.u8());
        case raster::SampleDepth::u16:
            return f(b.u16());
        case raster::SampleDepth::f16:
            return f(b.f16());
        case raster::SampleDepth::f32:
            break;
    }
    return f(b.f32());
}

}  // namespace

// Reserves the whole picture, then copies the bands over in order. If the reserve fails, the bands
// are untouched and the result is false.
bool PictureRows::move_into_final() {
    const std::size_t per_row = row_samples();
    const std::size_t total = per_row * height_;
    raster::SampleBuffer storage(depth_, 0);
    const bool reserved = with_vector(storage, [&](auto& v) {
        try {
            v.reserve(total);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Must come before the first write, since pages are backed when first touched.
        advise_huge(v.data(), total * sizeof(v[0]));
        // Up to the last band in use; the pages of the reserve are touched only as each band
        // arrives, and the band goes at once, so the copy never holds its rows twice.
        std::size_t used = 0;
        for (std::size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i].data) used = i + 1;
        for (std::size_t i = 0; i < used; ++i) {
            append_rows(v, bands_[i].data, std::size_t(bands_[i].rows) * per_row);
            give_back(bands_[i]);
        }
        return true;
    });
    if (!reserved) return false;
    // Set only after success; from here on row() serves the vector instead of the bands.
    final_ = std::move(storage);
    in_final_ = true;
    return true;
}

// Gives the writable bytes of row y, or null when y is outside the picture or memory runs out. An
// address should not be kept across calls, because a later call can move the banded rows into the
// final buffer and release their band.
std::uint8_t* PictureRows::row(std::uint32_t y) {
    if (y >= height_) return nullptr;
    if (sink_) return fed_row(y);
    if (in_final_) {
        return with_vector(final_, [&](auto& v) {
            const std::size_t per_row = row_samples();
            const std::size_t end = (std::size_t(y) + 1) * per_row;
            if (v.size() < end) v.resize(end);  // within the reserve: zeroes only these rows
            return reinterpret_cast<std::uint8_t*>(v.data() + std::size_t(y) * per_row);
        });
    }
    Band& b = bands_[band_of(y)];
    if (!b.data) {
        const std::size_t bytes = std::size_t(b.rows) * row_bytes_;
        // With 800 rows asked for in order and no band capped, row 64 triggers the move: 64 rows
        // held plus a band of 64 make 128, and 128 * 8 passes 800. At row 32 the sum was 64 rows,
        // and 512 fell short. The repeated call then finds the final buffer in place, so it
        // recurses once.
        if (!banded_only_ && (held_ + bytes) * 8 >= std::uint64_t(row_bytes_) * height_ &&
            height_ > 1) {
            if (!move_into_final()) return nullptr;
            return row(y);
        }
        b.data = take_zeroed(bytes);
        if (!b.data) return nullptr;
        b.bytes = bytes;
        held_ += bytes;
    }
    return b.data + std::size_t(y - b.first) * row_bytes_;
}

// Releases the bands that end at or before y. With bands starting at 0, 1, 2 and 4, a y of 6 frees
// the first three and keeps rows 4 to 7 whole.
void PictureRows::release_above(std::uint32_t y) {
    for (Band& b : bands_) {
        if (b.first + b.rows > y) break;
        give_back(b);
    }
}

// The last band may be shorter. `first` must not exceed the height, or the unsigned difference
// wraps.
std::uint32_t PictureRows::fed_band_rows(std::uint32_t first) const {
    return std::min(fed_rows, height_ - first);
}

// A band after the last one held. A reused buffer of the band's size is taken as it is; any
// other has its storage reserved (address space only; rows are zeroed as they are asked for)
// so that its rows never move while it fills.
bool PictureRows::add_fed_band() {
    std::uint32_t first = handed_;
    for (const FedBand& b : fed_) first += b.rows.height;
    if (first >= height_) return false;
    FedBand band;
    band.rows = std::move(spare_);
    spare_ = raster::FlatPicture{};
    band.rows.width = width_;
    band.rows.height = fed_band_rows(first);
    band.rows.mode = mode_;
    band.rows.extra_channels = extra_;
    const std::size_t samples = std::size_t(band.rows.height) * row_samples();
    if (band.rows.samples.depth() != depth_) band.rows.samples = raster::SampleBuffer(depth_, 0);
    // Only an exact size match is reused, so a shorter last band starts afresh. Reused storage
    // keeps its old samples, which is why its rows are tracked in `asked`.
    band.reused = band.rows.samples.size() == samples;
    if (!band.reused)
        with_vector(band.rows.samples, [&](auto& v) {
            v.clear();
            v.reserve(samples);
        });
    fed_.push_back(std::move(band));
    return true;
}

// Rows already handed over are gone and give null. Until the picture ends, handed_ is a multiple
// of the band height T: with handed_ at 2T, row 3T + 5 is row 5 of the band at index 1. Skipping
// ahead adds the bands between as well.
std::uint8_t* PictureRows::fed_row(std::uint32_t y) {
    if (y < handed_) return nullptr;
    try {
        const std::size_t index = (y - handed_) / fed_rows;
        while (fed_.size() <= index)
            if (!add_fed_band()) return nullptr;
        FedBand& band = fed_[index];
        const std::size_t per_row = row_samples();
        const std::size_t in_band = (y - handed_) % fed_rows;
        // Such a row can still hold samples of an earlier band, so whoever asks for it has to
        // write all of it.
        if (band.reused) band.asked.set(in_band);
        return with_vector(band.rows.samples, [&](auto& v) {
            const std::size_t end = (in_band + 1) * per_row;
            if (v.size() < end) v.resize(end);  // within the reserve: zeroes only these rows
            return reinterpret_cast<std::uint8_t*>(v.data() + in_band * per_row);
        });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Here y counts finished rows, so rows 0 to y - 1 must not be written again. Without a sink, or
// while no band is complete, nothing happens and the result is true; false means memory ran out.
bool PictureRows::done_through(std::uint32_t y) {
    if (!sink_) return true;
    y = std::min(y, height_);
    if (handed_ >= y || handed_ + fed_band_rows(handed_) > y) return true;
    try {
        hand_bands_above(y);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void PictureRows::hand_bands_above(std::uint32_t y) {
    while (handed_ < y && handed_ + fed_band_rows(handed_) <= y) {
        // A band in which no row was asked for is still made and handed over blank, so the sink
        // gets an unbroken sequence.
        if (fed_.empty()) add_fed_band();
        FedBand band = std::move(fed_.front());
        fed_.pop_front();
        raster::FlatPicture& rows = band.rows;
        const std::size_t per_row = row_samples();
        with_vector(rows.samples, [&](auto& v) {
            // Fresh storage ends at the last row asked for, and growing it zeroes the rest. Reused
            // storage has its full size already, so the rows not asked for are cleared one by one.
            if (!band.reused) {
                v.resize(std::size_t(rows.height) * per_row);
                return;
            }
            for (std::uint32_t r = 0; r < rows.height; ++r)
                if (!band.asked[r])
                    std::fill_n(v.begin() + std::ptrdiff_t(r * per_row), per_row, 0);
        });
        const std::uint32_t first = handed_;
        // Advanced before the sink is called, while the height can still be read from the band
        // about to be moved away.
        handed_ += rows.height;
        raster::FlatPicture back = sink_->band_ready(std::move(rows), first);
        // The buffer the sink returns serves the next band if its depth fits; otherwise it is
        // dropped.
        if (back.samples.depth() == depth_) spare_ = std::move(back);
    }
}

common::Result<raster::FlatPicture, ImageWriteError> PictureRows::commit() && {
    // The sink has the pixels, so the picture returned here carries size and format but no
    // samples. Bands still open are handed over first.
    if (sink_) {
        if (!done_through(height_)) return common::err(out_of_memory());
        raster::FlatPicture p;
        p.width = width_;
        p.height = height_;
        p.mode = mode_;
        p.extra_channels = extra_;
        p.samples = raster::SampleBuffer(depth_, 0);
        fed_.clear();
        spare_ = raster::FlatPicture{};
        return p;
    }
    // A picture that never reached the eighth, or was kept in bands, is gathered only now.
    if (!in_final_ && !move_into_final()) {
        for (Band& b : bands_) give_back(b);
        return common::err(out_of_memory());
    }
    raster::FlatPicture p;
    p.width = width_;
    p.height = height_;
    p.mode = mode_;
    p.extra_channels = extra_;
    // Rows past the last one written are zero.
    with_vector(final_, [&](auto& v) { v.resize(row_samples() * height_); });
    p.samples = std::move(final_);
    final_ = raster::SampleBuffer(depth_, 0);
    in_final_ = false;
    bands_.clear();
    return p;
}

// Covers every early return of a decoder: unless decoded() ran before, the sink is told that the
// picture is incomplete.
StopRowsAtEnd::~StopRowsAtEnd() {
    if (rows_) rows_->stop(false);
}

void StopRowsAtEnd::decoded(bool complete) {
    if (rows_) rows_->stop(complete);
    // Cleared so that the destructor does not report a second time.
    rows_ = nullptr;
}

}  // namespace picture_io::detail
