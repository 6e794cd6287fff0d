#pragma once
// The metadata step of every flat decode: blocks bounded in size, pixels turned upright by the
// EXIF orientation and the kept EXIF block changed to say so.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster/document.h"
#include "raster/flat_picture.h"

namespace picture_io {

using raster::PictureMetadata;

struct DecodedPicture {
    PictureMetadata metadata;
    raster::FlatPicture picture;
};

// Drops each of the four blocks longer than `max_block` (a block of exactly the limit stays).
void take_metadata_within_limit(PictureMetadata& metadata, std::uint64_t max_block);

// The Orientation of the first image directory (BYTE, UNDEFINED, SHORT or LONG; the last entry
// read decides), with or without the "Exif\0\0" header; none when unreadable.
std::optional<std::uint16_t> exif_orientation(std::span<const std::uint8_t> exif);

// A copy of the same length in which every Orientation entry of the first image directory
// holds 1, whatever its type (BYTE, UNDEFINED, SHORT or LONG), in the block's byte order, so
// upright pixels are never turned a second time by a reader. Unreadable blocks come back as
// they were.
std::vector<std::uint8_t> exif_with_every_orientation_reset(std::span<const std::uint8_t> exif);

// Turns the pixels as the EXIF orientation says and resets that orientation. Never fails.
DecodedPicture finish_decoded_picture(raster::FlatPicture picture, PictureMetadata metadata);

}  // namespace picture_io
