#pragma once
// What the PSD import files share among themselves (not part of the codec's interface).
#include <cstdint>
#include <vector>

#include "psd/import.h"

namespace psd {

// One sample of `bps` bytes (1, 2 or 4, big-endian; a float that is not finite reads as 0).
float sample_to_float(const std::uint8_t* s, unsigned bps);

// A copy of the bytes the document can keep after the file's bytes are gone.
raster::SharedBytes share(Bytes b);

// Decodes the pixels and masks of every layer of the built tree (`layers`, matching `entries`)
// from the file's planes, side by side on the worker pool (reader_planes.cpp).
ReadStatus decode_layer_planes(const PsdFile& file, const std::vector<LayerEntry>& entries,
                               raster::LayerList& layers, raster::ColourMode mode);

}  // namespace psd
