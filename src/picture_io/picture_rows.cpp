#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "picture_io/decode_detail.h"

namespace picture_io::detail {

namespace {

constexpr std::size_t band_cap_bytes = std::size_t(16) << 20;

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
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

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

void release(std::uint8_t* p, std::size_t bytes) {
    if constexpr (via_system)
        ::munmap(p, bytes);
    else
        std::free(p);
}

// Within storage reserved beforehand: never allocates.
template <class T>
void append_rows(std::vector<T>& out, const std::uint8_t* data, std::size_t samples) {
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
    const std::uint32_t cap_rows =
        std::uint32_t(std::clamp<std::size_t>(band_cap_bytes / r.row_bytes_, 1, height));
    try {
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
    const unsigned ch = layout_channels(layout);
    return start(width, height, ch >= 3 ? raster::ColourMode::rgb : raster::ColourMode::gray,
                 std::uint8_t((ch == 2 || ch == 4) ? 1 : 0), layout_depth(layout), limits);
}

PictureRows::PictureRows(PictureRows&& o) noexcept
    : bands_(std::move(o.bands_)),
      width_(o.width_),
      height_(o.height_),
      row_bytes_(o.row_bytes_),
      held_(o.held_),
      mode_(o.mode_),
      extra_(o.extra_),
      depth_(o.depth_),
      last_(o.last_) {
    o.bands_.clear();
    o.held_ = 0;
}

PictureRows& PictureRows::operator=(PictureRows&& o) noexcept {
    if (this != &o) {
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
    }
    return *this;
}

PictureRows::~PictureRows() {
    for (Band& b : bands_) give_back(b);
}

unsigned PictureRows::samples_per_pixel() const {
    return raster::colour_channels(mode_) + extra_;
}

void PictureRows::give_back(Band& b) {
    if (!b.data) return;
    release(b.data, b.bytes);
    held_ -= b.bytes;
    b.data = nullptr;
    b.bytes = 0;
}

std::size_t PictureRows::band_of(std::uint32_t y) const {
    if (last_ < bands_.size()) {
        const Band& b = bands_[last_];
        if (y >= b.first && y - b.first < b.rows) return last_;
    }
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](std::uint32_t v, const Band& b) { return v < b.first; });
    last_ = std::size_t(it - bands_.begin()) - 1;
    return last_;
}

std::uint8_t* PictureRows::row(std::uint32_t y) {
    if (y >= height_) return nullptr;
    Band& b = bands_[band_of(y)];
    if (!b.data) {
        const std::size_t bytes = std::size_t(b.rows) * row_bytes_;
        b.data = take_zeroed(bytes);
        if (!b.data) return nullptr;
        b.bytes = bytes;
        held_ += bytes;
    }
    return b.data + std::size_t(y - b.first) * row_bytes_;
}

void PictureRows::release_above(std::uint32_t y) {
    for (Band& b : bands_) {
        if (b.first + b.rows > y) break;
        give_back(b);
    }
}

common::Result<raster::FlatPicture, ImageWriteError> PictureRows::commit() && {
    raster::FlatPicture p;
    p.width = width_;
    p.height = height_;
    p.mode = mode_;
    p.extra_channels = extra_;
    p.samples = raster::SampleBuffer(depth_, 0);
    const std::size_t per_row = row_samples();
    const std::size_t total = per_row * height_;
    const auto fill = [&](auto& v) {
        try {
            v.reserve(total);
        } catch (const std::bad_alloc&) {
            return false;
        }
        advise_huge(v.data(), total * sizeof(v[0]));
        // The reserve's pages are only touched as each band arrives, and the band goes at
        // once, so the copy never holds the picture twice.
        for (Band& b : bands_) {
            append_rows(v, b.data, std::size_t(b.rows) * per_row);
            give_back(b);
        }
        return true;
    };
    bool done = false;
    switch (depth_) {
        case raster::SampleDepth::u8:
            done = fill(p.samples.u8());
            break;
        case raster::SampleDepth::u16:
            done = fill(p.samples.u16());
            break;
        case raster::SampleDepth::f16:
            done = fill(p.samples.f16());
            break;
        case raster::SampleDepth::f32:
            done = fill(p.samples.f32());
            break;
    }
    for (Band& b : bands_) give_back(b);
    bands_.clear();
    if (!done) return common::err(out_of_memory());
    return p;
}

}  // namespace picture_io::detail
