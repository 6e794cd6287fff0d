#pragma once
// The limits every decode respects, and the size test that all decoders share.
#include <cstdint>

#include "common/result.h"
#include "raster/picture_error.h"

namespace raster {

struct DecodeLimits {
    std::uint64_t max_pixels;
    std::uint64_t max_decoded_bytes;
    std::uint64_t max_records;  // a further record count (not read by the PSD codec)
    std::uint64_t max_layers;
    std::uint64_t max_block_bytes;  // one image resource, layer block or metadata item
    std::uint64_t max_group_depth;
    std::uint32_t max_width;
    std::uint32_t max_height;

    // Opening, pasting and placing.
    static constexpr DecodeLimits opening() {
        return {2'000'000'000ULL, 17'179'869'184ULL, 10'000, 10'000, 67'108'864ULL, 64, 300'000,
                300'000};
    }
    // File previews.
    static constexpr DecodeLimits preview() {
        return {4'000'000ULL, 268'435'456ULL, 64, 256, 1'048'576ULL, 16, 4096, 4096};
    }
};

// Tests, in order: no pixels (damaged), a side too long, too many pixels, too many decoded bytes.
common::Status<PictureError> check_decode_limits(const DecodeLimits& limits, std::uint32_t width,
                                                 std::uint32_t height,
                                                 std::uint64_t bytes_per_pixel);

}  // namespace raster
