#pragma once
// A document's layer tree as the PSD layer records the file writer stores, bottom of the stack
// first, each with the planes its channels carry.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "psd/writer_layers.h"
#include "raster/document.h"

namespace psd {

// The pixels a record's channels carry: a handle sharing the image's tiles and the rectangle of
// it to write. Building one copies no samples.
struct PsdPlane {
    raster::TiledImage image;
    raster::Rect rect;
};

struct PsdRecordsAndPlanes {
    std::vector<PsdLayerRecord> records;  // bottom of the stack first, group markers included
    std::vector<std::optional<PsdPlane>> pixels;  // one per record, present with pixel data
    std::vector<std::optional<PsdPlane>> masks;   // one per record, present with a mask plane
    std::vector<std::size_t> rendered;            // records whose pixel image was made for the file
    std::vector<std::string> lost_while_rendering;  // layers whose rendering read a lost tile
};

PsdRecordsAndPlanes build_psd_layer_records(const raster::Document& doc);

// The fields every kind shares and the blocks that come first: vector mask, locks, kept blocks.
PsdLayerRecord make_psd_layer_record(const raster::Layer& layer, std::uint32_t doc_width,
                                     std::uint32_t doc_height);

// Sets the record's mask from the layer's mask (rectangle from the stored tiles alone, no tile
// is read) and gives the mask plane when that rectangle is not empty.
std::optional<PsdPlane> psd_mask_plane(const raster::Layer& layer, PsdLayerRecord& record);

// 0..1 as 0..255, halves away from zero; a value that is not a number is fully opaque.
std::uint8_t psd_opacity_byte(float v);

// Bits 0, 1, 2 and 31 of the "lspf" value; 0 means no block.
std::uint32_t psd_lock_bits(const raster::LayerLocks& locks);

struct PsdKnot {
    raster::PointF before, anchor, after;
    bool linked = true;
};
struct PsdSubpath {
    std::vector<PsdKnot> knots;
    bool closed = false;
};

// The path as subpaths of knots; drawing before the first move is dropped, and a close whose
// last knot repeats the first anchor folds the two into one knot.
std::vector<PsdSubpath> psd_vector_subpaths(std::span<const raster::PathElement> path);

// The bytes of a "vmsk" block. PSD has no flag for the fill rule: the path fill rule record
// carries it in its first data word (1 even-odd, 0 non-zero), which other readers skip.
std::vector<std::uint8_t> encode_vector_mask(const std::vector<PsdSubpath>& subpaths, bool inverted,
                                             bool disabled, raster::FillRule rule,
                                             std::uint32_t doc_width, std::uint32_t doc_height);
std::vector<std::uint8_t> encode_vector_mask(const raster::VectorMask& mask,
                                             std::uint32_t doc_width, std::uint32_t doc_height);

// After the channels were written: the images made for the file that lost a tile meanwhile, by
// the names of their layers.
common::Status<raster::ImageWriteError> list_rendered_lost_tiles(const PsdRecordsAndPlanes& rp);

}  // namespace psd
