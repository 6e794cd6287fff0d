#pragma once
// The export formats and the export encoder: one flat picture into the bytes of a whole file.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "picture_io/picture_kind.h"
#include "raster/document.h"
#include "raster/flat_picture.h"
#include "raster/image_write_error.h"

namespace picture_io {

enum class ExportFormat : std::uint8_t {
    png = 0,
    jpeg = 1,
    webp = 2,
    tiff = 3,
    psd = 4,
    heic = 5,
    gif = 6,
    bmp = 7
};

// ASCII letters compare without case; no trimming, no leading dot.
std::optional<ExportFormat> parse_export_format(std::string_view name);
std::string_view extension(ExportFormat format);
// The kind each format is encoded as; none for psd (the PSD writer's own).
std::optional<PictureKind> picture_kind_of(ExportFormat format);

struct EncodeOptions {
    raster::PictureMetadata metadata;  // only icc and exif are written
    std::uint8_t quality = 90;         // JPEG only
};

enum class SampleLayout : std::uint8_t {
    grey8,
    grey_alpha8,
    rgb8,
    rgb_alpha8,
    grey16,
    grey_alpha16,
    rgb16,
    rgb_alpha16
};

struct InterleavedSamples {
    std::vector<std::uint8_t> bytes;  // 16-bit samples little-endian
    SampleLayout layout = SampleLayout::rgb8;
    unsigned channels() const;
    bool sixteen_bit() const;
};

InterleavedSamples to_interleaved_samples(const raster::FlatPicture& picture, bool sixteen_bit,
                                          bool keep_alpha, bool over_white);
raster::FlatPicture grey_to_rgb_picture(const raster::FlatPicture& picture);

// Kinds png, jpeg, tiff, webp, gif, bmp and heif; radiance_hdr, targa, openexr, psd and
// unknown are refused as unsupported.
common::Result<std::vector<std::uint8_t>, raster::ImageWriteError> encode_export_picture(
    const raster::FlatPicture& picture, PictureKind kind, const EncodeOptions& options);

// The rows of an 8-bit grey or RGB picture that the JPEG encoder reads band by band: asked for
// the first row it still needs, it gives where that row starts and how many rows lie one after
// the other from there (at least one), or no rows at all to stop the encoding, which then
// fails with `stopped_text`.
struct JpegRows {
    const std::uint8_t* data = nullptr;
    std::uint32_t count = 0;
};
using JpegRowSource = std::function<JpegRows(std::uint32_t first_row)>;

// The JPEG of encode_export_picture for a picture whose rows come from `rows`, so that they
// can be made while the encoder works: `grey` one component, else three.
common::Result<std::vector<std::uint8_t>, raster::ImageWriteError> encode_jpeg_rows(
    std::uint32_t width, std::uint32_t height, bool grey, const EncodeOptions& options,
    const JpegRowSource& rows, std::string_view stopped_text);

// Where an encoder hands the file's bytes as it makes them, one piece after another; a piece
// refused (false) stops the encoding.
using BytePieces = std::function<bool(std::span<const std::uint8_t>)>;
// The pieces' length: the length the atomic writer sends to the disk at a time.
inline constexpr std::size_t jpeg_piece_bytes = std::size_t(1) << 20;

// encode_jpeg_rows with the file's bytes handed to `pieces` as the encoder makes them, each
// `piece_bytes` long and the last shorter, instead of held whole: the same bytes in the same
// order. A refused piece fails the encoding.
common::Status<raster::ImageWriteError> encode_jpeg_rows_to(
    std::uint32_t width, std::uint32_t height, bool grey, const EncodeOptions& options,
    const JpegRowSource& rows, std::string_view stopped_text, const BytePieces& pieces,
    std::size_t piece_bytes = jpeg_piece_bytes);

// NeuQuant (sampling factor 1..30) over RGB triples: a palette of `colours` entries and the
// index of each pixel.
struct QuantisedPicture {
    std::vector<std::uint8_t> palette;  // rgb triples
    std::vector<std::uint8_t> indices;
};
QuantisedPicture neuquant(const std::uint8_t* rgb, std::size_t pixels, int colours,
                          int sample_factor);

}  // namespace picture_io
