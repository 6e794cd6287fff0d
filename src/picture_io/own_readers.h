#pragma once
// The readers this library writes itself, where the codec libraries refuse common files or do
// not stop on damaged ones. Each reads its header, checks the announced size and the start of
// the data against the bytes, and only then makes the picture, row after row.
#include <cstdint>
#include <span>

#include "common/result.h"
#include "picture_io/decode.h"

namespace picture_io::detail {

// Windows and OS/2 bitmaps: every header version, 1 to 32 bits a pixel, bit fields, RLE4/RLE8.
// The pixels are read once front to back, and `spent` is told of the rows behind.
common::Result<DecodedPicture, ImageWriteError> decode_bmp(std::span<const std::uint8_t> bytes,
                                                           const DecodeLimits& limits,
                                                           const SpentBytes& spent = {});

// Radiance RGBE: flat, old-style and new-style run-length scanlines, all eight orientations.
// The scanlines are read once front to back, and `spent` is told of those behind.
common::Result<DecodedPicture, ImageWriteError> decode_radiance_hdr(
    std::span<const std::uint8_t> bytes, const DecodeLimits& limits, const SpentBytes& spent = {});

}  // namespace picture_io::detail
