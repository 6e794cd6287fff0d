#pragma once
// HEIC writing through libheif (x265) and the one-time question whether this computer can.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/result.h"
#include "raster/flat_picture.h"
#include "raster/image_write_error.h"

namespace picture_io {

// Grey or RGB pictures of any depth, written with 8 bits a channel and alpha, the encoder's
// default quality, no metadata. Every failure after the colour-mode test is the missing-codec
// error for "HEIF".
common::Result<std::vector<std::uint8_t>, raster::ImageWriteError> encode_heif(
    const raster::FlatPicture& picture);

// Whether a 16 by 16 test picture can be encoded; asked once per process on a thread of its own.
bool heic_encoding_available();

}  // namespace picture_io

struct heif_color_profile_nclx;

namespace picture_io {

// An ICC profile standing for an nclx colour description (libheif's decoded primaries and the
// transfer code), so a document keeps the colours of a HEIF picture without an ICC profile.
std::optional<std::vector<std::uint8_t>> icc_from_nclx(const heif_color_profile_nclx& nclx);

}  // namespace picture_io
