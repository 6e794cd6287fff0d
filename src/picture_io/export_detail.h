#pragma once
// What the export encoders of every format share: their names for bytes and results, the error
// an encoder gives, and the samples a codec reads.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "picture_io/export.h"
#include "raster/flat_picture.h"
#include "raster/image_write_error.h"

namespace picture_io::export_detail {

using raster::ColourMode;
using raster::FlatPicture;
using raster::ImageWriteError;
using Bytes = std::vector<std::uint8_t>;
using EncodeResult = common::Result<Bytes, ImageWriteError>;

ImageWriteError encoding_error(std::string text);

const Bytes* present(const raster::SharedBlock& b);

// The samples a codec reads: borrowed from the picture when they are stored in the written form
// already, so a large 8-bit export is not copied once more.
struct CodecSamples {
    InterleavedSamples owned;
    const std::uint8_t* data = nullptr;
    unsigned channels() const { return owned.channels(); }
    bool sixteen_bit() const { return owned.sixteen_bit(); }
};
CodecSamples codec_samples(const FlatPicture& p, bool sixteen_bit, bool keep_alpha,
                           bool over_white);

EncodeResult encode_jpeg(const FlatPicture& p, const EncodeOptions& o);

}  // namespace picture_io::export_detail
