#pragma once
// A picture file's bytes (or a pasted picture's) become a document: layered for PSD and PSB,
// one layer for every flat kind. The kind is found once here and the bytes go to the one reader
// for it, the PSD codec or the flat decoders; this library sits above both.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "common/result.h"
#include "picture_io/decode.h"
#include "picture_io/open_error.h"
#include "picture_io/picture_kind.h"
#include "raster/decode_limits.h"
#include "raster/document.h"

namespace picture_io::open {

// The kind the bytes hold: "tga", "icb" and "vda" (lower case) name Targa, which has no
// signature; every other kind is recognised by its first bytes.
PictureKind picture_kind_of(std::span<const std::uint8_t> bytes, std::string_view extension);

// The bytes of `kind` as one flat picture, a PSD's merged image included.
common::Result<DecodedPicture, raster::ImageWriteError> decode_merged_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const raster::DecodeLimits& limits);

// The bytes as a document, within `limits` (opening limits unless told); a document without
// layers gets an empty "Background". `spent`, when given, is told of the parts of the bytes the
// decoder is done with while it still decodes (a layered file's layers, as psd::SpentBytes; the
// bytes a flat decoder is past, as picture_io::SpentBytes; decode.h says which tell).
common::Result<raster::Document, PictureOpenError> decode_picture_bytes(
    std::span<const std::uint8_t> bytes, std::string_view extension,
    std::shared_ptr<raster::TilePool> pool,
    const raster::DecodeLimits& limits = raster::DecodeLimits::opening(),
    const std::function<void(std::span<const std::uint8_t>)>& spent = {});

}  // namespace picture_io::open
