#pragma once
// A document as the bytes of one picture file in an export format: PSD from the layers, every
// other format flattened, with scale, matte and colour conversion applied to a private copy.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture_io/export.h"
#include "raster/document.h"
#include "raster/image_write_error.h"

namespace corvel_app::encode {

struct ExportSettings {
    float scale = 1.0f;
    std::array<float, 3> matte{1.0f, 1.0f, 1.0f};  // RGB 0..1, laid under jpeg and bmp
    std::uint8_t quality = 90;                     // brought into 1..100
    picture_io::ExportFormat format = picture_io::ExportFormat::png;
};

// Why a document was not encoded: a display text, and for pixels lost to the scratch file the
// refusal itself, which the caller words in the user's language. Made from either, so that each
// of the encoder's roads gives what it has.
struct EncodeFailure {
    EncodeFailure(std::string display) : text(std::move(display)) {}
    EncodeFailure(raster::ImageWriteError lost_pixels)
        : text(lost_pixels.message()), lost(std::move(lost_pixels)) {}
    std::string text;
    std::optional<raster::ImageWriteError> lost;
};

// The error is a display text. The document is only read. A grey or RGB JPEG is merged and
// encoded band by band, so its picture is never whole in memory, and the opaque tiles of a
// picture laid alone over the matte (an opened photo) go into the bands from their own samples,
// without a merge; every other format is flattened whole first.
common::Result<std::vector<std::uint8_t>, std::string> encode_document_file(
    const raster::Document& doc, const ExportSettings& settings);

// The bytes of encode_document_file handed to `out` instead of held, in the same order: a grey or
// RGB JPEG's as the encoder makes them, in pieces of `piece_bytes`, so the file can be written
// while the picture is still being encoded; any other format's whole once made. A refused piece
// stops the encoding and fails it; the error is then of no use, the receiver knows why.
common::Status<EncodeFailure> encode_document_to(
    const raster::Document& doc, const ExportSettings& settings, const picture_io::BytePieces& out,
    std::size_t piece_bytes = picture_io::jpeg_piece_bytes);

}  // namespace corvel_app::encode
