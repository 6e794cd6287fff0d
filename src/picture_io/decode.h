#pragma once
// Decoding the bytes of a flat picture within explicit limits.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/result.h"
#include "picture_io/metadata.h"
#include "picture_io/picture_kind.h"
#include "raster/decode_limits.h"
#include "raster/image_write_error.h"

namespace raster {
class PictureRowSink;
}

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

// Told of a part of the bytes the decoder will never read again, while it still decodes, so that
// the holder of a whole file can give those pages back as the decoder passes them.
using SpentBytes = std::function<void(std::span<const std::uint8_t>)>;

// Decodes the bytes as the given kind; the size is checked before the pixel buffer exists.
// Kind psd is unsupported here: the PSD codec stands above this library, and
// picture_io::open (above both) reads a PSD's merged image through it.
// A decoder that fills the picture's buffer from the top as it stands in the result (JPEG, and
// WebP whose frame is the whole picture, either without a turn in its Exif orientation) tells
// `rows` how many rows are final as it goes, and stops it before it returns. PNG (not
// interlaced) and TIFF, either without a turn, hand `rows` their picture band by band instead
// and answer a picture of that shape without samples. The others leave it untold.
// PNG, JPEG, TIFF, BMP, GIF, Radiance and Targa tell `spent` of the bytes they are past (a TIFF
// of the bytes below every strip or tile still to be read) as they go. The others never do:
// WebP's decoder reads its first partition and the token partitions side by side and keeps
// where it is to itself, and OpenEXR and HEIF read their parts where an index points.
common::Result<DecodedPicture, ImageWriteError> decode_flat_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const DecodeLimits& limits,
    raster::PictureRowSink* rows = nullptr, const SpentBytes& spent = {});

}  // namespace picture_io
