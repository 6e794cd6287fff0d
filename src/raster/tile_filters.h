#pragma once
// Neighbourhood filters over whole images, tile by tile on the worker pool. Each tile reads an
// apron around itself so that tiles join without seams, works on premultiplied colour, and is
// blended with the unfiltered pixels through an optional selection.
#include <bit>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "raster/tiled_image.h"

namespace raster {

enum class TileFilterKind : std::uint8_t {
    gaussian = 0,   // first: sigma
    box = 1,        // first: radius (u32)
    motion = 2,     // first: angle in degrees, second: distance
    unsharp = 3,    // first: amount %, second: radius (sigma), third: threshold 0..255
    high_pass = 4,  // first: radius (sigma)
    noise = 5,      // first: amount %, second: seed (u32)
    median = 6,     // first: radius (u32)
    emboss = 7,     // first: angle in degrees, second: height (u32), third: amount %
    mosaic = 8,     // first: cell size (u32)
};

struct TileFilter {
    TileFilterKind kind = TileFilterKind::gaussian;
    std::uint8_t gaussian = 0;    // noise: normal rather than uniform
    std::uint8_t monochrome = 0;  // noise: one value for all colour channels
    std::uint32_t first = 0;      // f32 or u32 bits by kind
    std::uint32_t second = 0;
    float third = 0;

    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    float first_f() const { return std::bit_cast<float>(first); }
    float second_f() const { return std::bit_cast<float>(second); }
};

// Each kind with its parameters in their own types.
inline TileFilter gaussian_filter(float sigma) {
    return {TileFilterKind::gaussian, 0, 0, TileFilter::bits(sigma), 0, 0};
}
inline TileFilter box_filter(std::uint32_t radius) {
    return {TileFilterKind::box, 0, 0, radius, 0, 0};
}
inline TileFilter motion_filter(float angle_degrees, float distance) {
    return {TileFilterKind::motion,     0, 0, TileFilter::bits(angle_degrees),
            TileFilter::bits(distance), 0};
}
inline TileFilter unsharp_filter(float amount_percent, float sigma, float threshold) {
    return {TileFilterKind::unsharp, 0,        0, TileFilter::bits(amount_percent),
            TileFilter::bits(sigma), threshold};
}
inline TileFilter high_pass_filter(float sigma) {
    return {TileFilterKind::high_pass, 0, 0, TileFilter::bits(sigma), 0, 0};
}
inline TileFilter noise_filter(float amount_percent, std::uint32_t seed, bool normal,
                               bool monochrome) {
    return {TileFilterKind::noise,
            std::uint8_t(normal),
            std::uint8_t(monochrome),
            TileFilter::bits(amount_percent),
            seed,
            0};
}
inline TileFilter median_filter(std::uint32_t radius) {
    return {TileFilterKind::median, 0, 0, radius, 0, 0};
}
inline TileFilter emboss_filter(float angle_degrees, std::uint32_t height, float amount_percent) {
    return {TileFilterKind::emboss, 0, 0, TileFilter::bits(angle_degrees), height, amount_percent};
}
inline TileFilter mosaic_filter(std::uint32_t cell) {
    return {TileFilterKind::mosaic, 0, 0, cell, 0, 0};
}

// Pixels read around each tile.
std::int32_t tile_filter_apron(const TileFilter& filter);

// The whole 32-bit plane: a filter held by it holds no edge.
inline constexpr Rect unheld_plane{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Which tiles of a run are worked: those meeting `within` (the part of the picture on screen,
// worked before the rest); the others keep their samples. Every tile reads the unchanged plane
// around it, so a tile worked alone is the very tile of a whole run. Once `stop` is asked the
// tiles not begun yet are left as they are, and the run's result is only a part of one.
struct TileRunLimits {
    Rect within = unheld_plane;
    std::stop_token stop;
};

// Replaces the image's tiles in the filtered region. The selection, when given, is one channel
// with 1.0 fully selected. Outside `held` the filter reads the nearest pixel inside it (each
// edge pixel continues outwards) and writes nothing, so a plane cut by `held` keeps its extent
// and its edges take no colour or transparency from beyond them.
void apply_tile_filter(TiledImage& image, const TiledImage* selection, const TileFilter& filter,
                       const Rect& held = unheld_plane, const TileRunLimits& limits = {});

// Fills the pixels of `buffer` (whose pixel (0, 0) lies at (x0, y0) of the plane) outside
// `held` with the nearest pixel inside it. A buffer that `held` does not meet is left alone.
void continue_edges(FloatBuffer& buffer, std::int64_t x0, std::int64_t y0, const Rect& held);

}  // namespace raster
