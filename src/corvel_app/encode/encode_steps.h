#pragma once
// The steps of encoding a document for export, each on its own so that what reaches the export
// encoder can be checked: the settings applied to a private copy, and the flat picture made
// from it with its metadata.
#include <cstdint>
#include <string>

#include "common/result.h"
#include "corvel_app/encode/encode.h"
#include "picture_io/export.h"
#include "raster/document.h"

namespace corvel_app::encode {

// Sides are kept within 1..60000 and an export holds at most this many pixels.
inline constexpr std::uint32_t max_export_side = 60000;
inline constexpr std::uint64_t max_export_pixels = 1'000'000'000;

struct ExportSize {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const ExportSize&, const ExportSize&) = default;
};

// Whether the scale changes the size: never for psd, nor within 0.001 of 1, nor when not a number.
bool export_scale_applies(float scale, picture_io::ExportFormat format);
// The size the export has: each side times the scale, rounded half away from zero, in 1..60000.
ExportSize export_size(std::uint32_t width, std::uint32_t height, float scale,
                       picture_io::ExportFormat format);

// The quality handed to the encoder: 0 becomes 1, above 100 becomes 100.
std::uint8_t export_quality(std::uint8_t quality);

// The depth of the samples the encoder gets: half floats become 32-bit floats for png and tiff,
// every depth but 8-bit becomes 8-bit for the formats that hold only 8 bits.
raster::SampleDepth export_depth(raster::SampleDepth depth, picture_io::ExportFormat format);

// Bytes of the flat picture the encoder gets (grey or RGB with alpha at the export depth), and
// the most a flat export may take: the working memory one operation may hold beside the pool.
std::uint64_t flat_export_bytes(std::uint32_t width, std::uint32_t height, raster::ColourMode mode,
                                raster::SampleDepth depth, picture_io::ExportFormat format);
std::uint64_t flat_export_limit(const raster::TilePool* pool);

// Steps before encoding: the copy, scaled (not psd) and with the matte under jpeg and bmp. The
// error is the display text (the localised too-large text for a refused size).
common::Result<raster::Document, std::string> apply_export_settings(const raster::Document& doc,
                                                                    const ExportSettings& settings);

struct FlatExport {
    raster::FlatPicture picture;   // grey or RGB with one alpha, at the export depth
    picture_io::PictureKind kind;  // what encode_export_picture is asked for
    picture_io::EncodeOptions options;
};

// The quality and metadata an export of a prepared copy is encoded with: the document's
// resolution, and for grey and RGB its own colour profile (a kept block that does not describe
// the mode dropped).
picture_io::EncodeOptions export_options(const raster::Document& copy,
                                         const ExportSettings& settings);

// Flattens a prepared copy for one of the formats other than psd: composite, conversion of CMYK
// and Lab to sRGB, metadata, depth and quality. Refuses before compositing when the picture
// would not fit (the localised too-large text).
common::Result<FlatExport, EncodeFailure> flatten_for_export(const raster::Document& copy,
                                                             const ExportSettings& settings);

}  // namespace corvel_app::encode
