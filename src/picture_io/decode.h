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

// Decodes the bytes as the given kind; the size is checked before the pixel buffer exists.
// A decoder that fills the picture's buffer from the top as it stands in the result (JPEG, and
// WebP whose frame is the whole picture, either without a turn in its Exif orientation) tells
// `rows` how many rows are final as it goes, and stops it before it returns; the others leave it
// untold.
common::Result<DecodedPicture, ImageWriteError> decode_flat_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const DecodeLimits& limits,
    raster::PictureRowSink* rows = nullptr);

// The merged image of a PSD or PSB, served by the PSD codec once it is linked in (that library
// comes after this one). Without a reader, kind psd is unsupported.
using PsdMergedReader = common::Result<DecodedPicture, ImageWriteError> (*)(
    std::span<const std::uint8_t>, const DecodeLimits&);
void set_psd_merged_reader(PsdMergedReader reader);

}  // namespace picture_io
