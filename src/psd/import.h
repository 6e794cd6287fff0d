#pragma once
// Turning the bytes of a PSD or PSB file into a layered document.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "picture_io/metadata.h"
#include "psd/layer_data.h"
#include "psd/reader.h"
#include "raster/document.h"
#include "raster/fill.h"
#include "records/adjust/adjustment.h"

namespace raster {
class PictureTiler;
}

namespace psd {

// The one table between blend modes and their four-byte keys, for reading and writing.
raster::BlendMode blend_mode_from_key(const Key& key);  // unknown keys: normal
Key blend_mode_key(raster::BlendMode mode);

struct ChannelRequest {
    std::int16_t id = 0;
    float default_value = 0;
};

// Decodes the planes of layer record `index` into `target` over `rect`, band by band along the
// tile grid; absent planes give their default.
ReadStatus read_layer_channels(const PsdFile& file, std::size_t index,
                               const std::vector<ChannelRequest>& requests,
                               const raster::Rect& rect, raster::TiledImage& target);

std::optional<records::Adjustment> read_own_adjustment(const std::vector<PsdBlock>& blocks);
records::Adjustment convert_psd_adjustment(const PsdAdjustment& a);
// `width` and `height` are the canvas's: a gradient's offset is stored relative to them.
std::optional<raster::Fill> read_fill(const std::vector<PsdBlock>& blocks, raster::ColourMode mode,
                                      std::uint32_t width, std::uint32_t height);
std::vector<float> psd_colour_to_mode(const PsdColour& colour, raster::ColourMode mode);
// `count` big-endian floats (non-finite as 0), or none when the bytes are too few.
std::optional<std::vector<float>> read_be_float_list(Bytes bytes, std::size_t count);

struct LayerEntry {
    std::size_t record = 0;  // the leaf's record, or the group's folder record
    bool group = false;
    bool open = true;
    std::vector<LayerEntry> children;
};

// Record and group structure; fails with "groups are nested too deeply".
ReadResult<std::vector<LayerEntry>> match_layer_entries(const PsdFile& file);
ReadResult<raster::LayerList> build_layers_from_psd(const PsdFile& file,
                                                    const std::vector<LayerEntry>& entries,
                                                    raster::Document& doc);

// The profile of the metadata's ICC block when it parses and matches the mode; otherwise none,
// and the block is removed.
std::shared_ptr<const colour::ColourProfile> profile_for_mode(raster::ColourMode mode,
                                                              raster::PictureMetadata& metadata);

// A flat picture as a one-layer document. With `tiler`, the one the picture was decoded
// through, the layer's tiles are the tiler's (PictureTiler::finish).
raster::Document document_from_flat_picture(picture_io::DecodedPicture picture,
                                            std::shared_ptr<raster::TilePool> pool,
                                            raster::PictureTiler* tiler = nullptr);

// Bytes starting "8BPS" become a layered document; other bytes are unsupported here (the
// flat kinds are picture_io's).
// `spent`, when given, is handed the bytes of a layer's channels as soon as they are all in tiles:
// the reader does not read them again, so an owner of the file's bytes may give their pages back
// and hold the file and its decoded layers not both at once.
using SpentBytes = std::function<void(Bytes)>;
ReadResult<raster::Document> import_psd_document(Bytes bytes, const raster::DecodeLimits& limits,
                                                 std::shared_ptr<raster::TilePool> pool,
                                                 const SpentBytes& spent = {});

// The flat-picture road: merged image and metadata only.
ReadResult<picture_io::DecodedPicture> read_psd_flat_picture(Bytes bytes,
                                                             const raster::DecodeLimits& limits);

// A read error as the picture error every decoder answers with: limits become too_large,
// damage damaged, unsupported stays.
raster::ImageWriteError picture_error(const ReadError& e);

// The flat-picture road answering with the picture error.
common::Result<picture_io::DecodedPicture, raster::ImageWriteError> read_psd_merged_picture(
    std::span<const std::uint8_t> bytes, const raster::DecodeLimits& limits);

}  // namespace psd
