#pragma once
// The basic vocabulary of picture planes: colour modes, sample depths, pixel rects, tile keys.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace raster {

enum class ColourMode : std::uint8_t { gray = 0, rgb = 1, cmyk = 2, lab = 3 };

// Stored sample format: "u8" 0, "u16" 1, "f16" 2 (IEEE half bit patterns), "f32" 3.
enum class SampleDepth : std::uint8_t { u8 = 0, u16 = 1, f16 = 2, f32 = 3 };

constexpr unsigned colour_channels(ColourMode m) {
    switch (m) {
        case ColourMode::gray:
            return 1;
        case ColourMode::rgb:
            return 3;
        case ColourMode::cmyk:
            return 4;
        case ColourMode::lab:
            return 3;
    }
    return 3;
}

constexpr unsigned bytes_per_sample(SampleDepth d) {
    switch (d) {
        case SampleDepth::u8:
            return 1;
        case SampleDepth::u16:
            return 2;
        case SampleDepth::f16:
            return 2;
        case SampleDepth::f32:
            return 4;
    }
    return 4;
}

const char* depth_name(SampleDepth d);

inline constexpr int tile_size = 256;
inline constexpr int tile_shift = 8;
inline constexpr std::size_t tile_pixels = 65536;

// Saturating 32-bit arithmetic for pixel coordinates.
constexpr std::int32_t sat_i32(std::int64_t v) {
    return v > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
           : v < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                          : std::int32_t(v);
}
constexpr std::int32_t sat_add(std::int32_t a, std::int32_t b) {
    return sat_i32(std::int64_t(a) + b);
}

// Half-open pixel rect: x1 and y1 are exclusive.
struct Rect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    constexpr std::uint32_t width() const {
        return x1 > x0 ? std::uint32_t(std::int64_t(x1) - x0) : 0;
    }
    constexpr std::uint32_t height() const {
        return y1 > y0 ? std::uint32_t(std::int64_t(y1) - y0) : 0;
    }
    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr Rect intersect(const Rect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    constexpr bool contains(const Rect& o) const {
        return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    // The smallest rect holding both; an empty one adds nothing.
    constexpr Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// (column, row) of a 256 x 256 tile: (x >> 8, y >> 8), arithmetic shifts.
struct TileKey {
    std::int32_t col = 0, row = 0;
    friend constexpr bool operator==(const TileKey&, const TileKey&) = default;
    // Row first, then column: the order tile lists are given in.
    friend constexpr bool operator<(const TileKey& a, const TileKey& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }
    // The pixel rect of this tile; the far ends stop at the 32-bit limit.
    constexpr Rect rect() const {
        std::int64_t x = std::int64_t(col) * tile_size, y = std::int64_t(row) * tile_size;
        return {std::int32_t(x), std::int32_t(y), sat_i32(x + tile_size), sat_i32(y + tile_size)};
    }
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const noexcept {
        std::uint64_t v = (std::uint64_t(std::uint32_t(k.col)) << 32) | std::uint32_t(k.row);
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return std::size_t(v);
    }
};

}  // namespace raster
