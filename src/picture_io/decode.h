#pragma once
// Decoding the bytes of a flat picture within explicit limits.
#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"
#include "picture_io/metadata.h"
#include "picture_io/picture_kind.h"
#include "raster/decode_limits.h"
#include "raster/image_write_error.h"

namespace picture_io {

using raster::DecodeLimits;
// The decoders answer with the picture error named for writing: it is the error of both.
using raster::ImageWriteError;

// An error as the codec libraries report it, before it becomes an ImageWriteError.
struct CodecError {
    enum class Kind : std::uint8_t {
        limits,
        unsupported_format,
        unsupported_feature,
        encoding,
        decoding,
        parameter,
        io,
    };
    Kind kind = Kind::decoding;
    std::string text;
};

ImageWriteError picture_error_from_codec(CodecError error);

// Decodes the bytes as the given kind; the size is checked before the pixel buffer exists.
// Kind psd is unsupported here: the PSD codec stands above this library, and
// picture_io::open (above both) reads a PSD's merged image through it.
common::Result<DecodedPicture, ImageWriteError> decode_flat_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const DecodeLimits& limits);

}  // namespace picture_io
