#pragma once
// Internal pieces shared by the decoding roads.
#include <cstdint>
#include <span>

#include "common/result.h"
#include "picture_io/decode.h"
#include "raster/flat_picture.h"

namespace picture_io::detail {

// The sample layouts a codec announces.
enum class Layout : std::uint8_t {
    grey8,
    grey_alpha8,
    rgb8,
    rgba8,
    grey16,
    grey_alpha16,
    rgb16,
    rgba16,
    rgb_f32,
    rgba_f32
};

unsigned layout_channels(Layout l);
raster::SampleDepth layout_depth(Layout l);
inline std::uint64_t layout_bytes_per_pixel(Layout l) {
    return layout_channels(l) * raster::bytes_per_sample(layout_depth(l));
}

// The checks of the announced size, in order, with their details.
common::Status<ImageWriteError> check_announced(const DecodeLimits& limits, std::uint32_t width,
                                                std::uint32_t height,
                                                std::uint64_t bytes_per_pixel);

// A zeroed buffer for the layout; only after check_announced passed.
common::Result<raster::FlatPicture, ImageWriteError> new_picture(std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 Layout layout,
                                                                 const DecodeLimits& limits);

// One stb_image format, compiled alone so that no other format is ever guessed.
struct StbInfo {
    int width = 0, height = 0, comp = 0;
};
struct StbFormat {
    bool (*info)(std::span<const std::uint8_t>, StbInfo&);
    // Returns malloc'ed 8-bit samples of `comp` channels, or null with
    // `failure` set; allocations above `max_bytes` are refused inside the codec.
    void* (*load)(std::span<const std::uint8_t>, int comp, std::uint64_t max_bytes,
                  const char*& failure);
    void (*free_samples)(void*);
};
const StbFormat& stb_tga();

common::Result<DecodedPicture, ImageWriteError> decode_heif(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits);

}  // namespace picture_io::detail
