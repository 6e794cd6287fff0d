/*
 * Refuses an image by its size and bytes per pixel, testing the limits in a fixed order and
 * returning the first failure.
 */
#include "raster/decode_limits.h"

#include "raster/sample_buffer.h"

namespace raster {

common::Status<PictureError> check_decode_limits(const DecodeLimits& limits, std::uint32_t width,
                                                 std::uint32_t height,
                                                 std::uint64_t bytes_per_pixel) {
    if (width == 0 || height == 0)
        return common::err(PictureError::damaged("the image has no pixels"));
    if (width > limits.max_width || height > limits.max_height)
        return common::err(PictureError::limit("one side is longer than allowed"));
    // Widening one 32-bit side first keeps the product exact: 300000 by 300000 gives 90000000000,
    // which 32 bits cannot hold.
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels > limits.max_pixels)
        return common::err(PictureError::limit("more pixels than allowed"));
    if (saturating_mul(pixels, bytes_per_pixel) > limits.max_decoded_bytes)
        return common::err(PictureError::limit("decoded pixels exceed the memory limit"));
    return common::ok();
}

}  // namespace raster
