#pragma once
// Channel data as the writer stores it: PackBits rows with their length table, zip with
// prediction, and the conversion of float samples to file samples.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "psd/writer_sink.h"

namespace psd {

// Appends one PackBits-encoded row; never more than X + ceil(X / 128) bytes for X input bytes.
void encode_psd_rle_row(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);
std::uint64_t psd_rle_worst_case(std::uint64_t row_bytes);
// Appends a row's encoded length: 2 bytes in PSD (fails above 65535), 4 in PSB.
WriteStatus psd_put_rle_row_length(std::vector<std::uint8_t>& table, std::uint64_t n, bool psb);
// The delta step before zip compression, in place; 4-byte samples are first split into planes.
void predict_psd_row(std::span<std::uint8_t> row, unsigned bytes_per_sample);

// File samples of one float: 1 byte (rounded, clamped), 2 big-endian (rounded, clamped) or the
// 4 big-endian bits of the float.
void put_psd_samples(std::span<const float> values, unsigned bytes_per_sample,
                     std::uint8_t* out);

enum class PsdCompression : std::uint8_t { raw = 0, packbits = 1, zip_predicted = 3 };
PsdCompression choose_psd_compression(std::uint64_t width, unsigned bytes_per_sample, bool psb);

// Fills `row` (width × bytes per sample) with file row `r` of the channel.
using PsdRowSource = std::function<void(std::uint64_t r, std::span<std::uint8_t> row)>;

// Writes one channel's data (code and payload) and returns its length. An empty plane is only
// the code 0.
common::Result<std::uint64_t, raster::ImageWriteError> write_psd_channel(
    PsdSink& sink, std::uint64_t width, std::uint64_t height, unsigned bytes_per_sample, bool psb,
    const PsdRowSource& rows);

}  // namespace psd
