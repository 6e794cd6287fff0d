#pragma once
// A picture file's bytes (or a pasted picture's) become a document: layered for PSD and PSB,
// one layer for every flat kind. Sits above the PSD codec, which the flat decoder cannot link.
#include <memory>
#include <span>
#include <string_view>

#include "common/result.h"
#include "picture_io/open_error.h"
#include "raster/document.h"

namespace picture_io::open {

// Opening limits; "tga", "icb" and "vda" are read as Targa (no signature); every other kind
// is recognised by its first bytes. A document without layers gets an empty "Background".
common::Result<raster::Document, PictureOpenError> decode_picture_bytes(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool);

// Registers the PSD merged-image road with the flat decoder; the program calls it once at start.
void register_psd_merged_reader();

}  // namespace picture_io::open
