#pragma once
// Channel data as the writer stores it: PackBits rows with their length table, zip with
// prediction, and the conversion of float samples to file samples. Planes are encoded a band of
// rows at a time on the worker pool and reach the sink in file order.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "psd/writer_sink.h"

namespace psd {

// Appends one PackBits-encoded row; never more than X + ceil(X / 128) bytes for X input bytes.
void encode_psd_rle_row(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);
// The same into `out`, which has room for psd_rle_worst_case(n) bytes; returns the bytes written.
std::size_t encode_psd_rle_row(const std::uint8_t* row, std::size_t n, std::uint8_t* out);
std::uint64_t psd_rle_worst_case(std::uint64_t row_bytes);
// Appends a row's encoded length: 2 bytes in PSD (fails above 65535), 4 in PSB.
WriteStatus psd_put_rle_row_length(std::vector<std::uint8_t>& table, std::uint64_t n, bool psb);
// The delta step before zip compression, in place; 4-byte samples are first split into planes.
void predict_psd_row(std::span<std::uint8_t> row, unsigned bytes_per_sample);

// File samples of one float: 1 byte (rounded, clamped), 2 big-endian (rounded, clamped) or the
// 4 big-endian bits of the float.
void put_psd_samples(std::span<const float> values, unsigned bytes_per_sample, std::uint8_t* out);
// The same for `n` values `stride` floats apart.
void put_psd_samples_strided(const float* values, std::size_t stride, std::size_t n,
                             unsigned bytes_per_sample, std::uint8_t* out);

enum class PsdCompression : std::uint8_t { raw = 0, packbits = 1, zip_predicted = 3 };
PsdCompression choose_psd_compression(std::uint64_t width, unsigned bytes_per_sample, bool psb);

// Fills `row` (width × bytes per sample) with file row `r` of the channel.
using PsdRowSource = std::function<void(std::uint64_t r, std::span<std::uint8_t> row)>;

// Writes one channel's data (code and payload) and returns its length. An empty plane is only
// the code 0.
common::Result<std::uint64_t, raster::ImageWriteError> write_psd_channel(
    PsdSink& sink, std::uint64_t width, std::uint64_t height, unsigned bytes_per_sample, bool psb,
    const PsdRowSource& rows);

// Channels that share a source and are read together: a layer's alpha and colour channels, its
// mask, or the merged image.
struct PsdPlaneSource {
    std::uint64_t width = 0, height = 0;
    unsigned channels = 0;
    // Row r of the plane starts a source tile band when (r + band_phase) % 256 == 0.
    std::uint64_t band_phase = 0;
    // Fills rows [first, first + count) of channels [channel, channel + n): out[k] receives
    // channel `channel + k`, rows back to back, width × bytes per sample each. Called from
    // several workers at once.
    std::function<void(std::uint64_t first, std::uint64_t count, unsigned channel, unsigned n,
                       std::uint8_t* const* out)>
        read;
};

// How much the encoders may hold at once: the raw bytes of the bands in one batch. The sink
// writes the previous batch while the next is encoded, so about twice this is in flight, plus
// the bands of one small plane waiting for its last band.
struct PsdEncodeBudget {
    std::uint64_t batch_bytes = std::uint64_t(8) << 20;
    std::uint64_t band_bytes = std::uint64_t(1) << 20;
    // Planes up to this size are read once for all their channels.
    std::uint64_t grouped_plane_bytes = std::uint64_t(64) << 20;
    // Zip channels above this are compressed on the writing thread straight into the sink.
    std::uint64_t held_zip_bytes = std::uint64_t(64) << 20;
    // The merged picture composited whole before it is written, as the writer did before it
    // composited it band by band; the benchmarks' baseline.
    bool whole_composite = false;
};

// Every channel of every plane as channel data (code and payload), in order; returns each
// channel's length. The bytes do not depend on the number of workers or on the budget.
common::Result<std::vector<std::uint64_t>, raster::ImageWriteError> write_psd_planes(
    PsdSink& sink, std::span<const PsdPlaneSource> planes, unsigned bytes_per_sample, bool psb,
    const PsdEncodeBudget& budget = {});

// The merged image: one code for all channels, then (PackBits) the row table of every channel
// before the rows, or (32-bit) the raw samples.
WriteStatus write_psd_merged_plane(PsdSink& sink, const PsdPlaneSource& plane,
                                   unsigned bytes_per_sample, bool psb,
                                   const PsdEncodeBudget& budget = {});

// Reads rows of the band it was made for, as PsdPlaneSource::read does (rows counted from the
// plane's top).
using PsdBandRows = std::function<void(std::uint64_t first, std::uint64_t count, unsigned channel,
                                       unsigned n, std::uint8_t* const* out)>;

// A plane whose rows cost work to make (the merged picture, composited as it is written): each
// call of `band` makes rows [first, first + count) for all channels, `band_rows` of them except
// at the bottom, and returns their reader, which holds them until it goes. Called from several
// workers at once.
struct PsdBandedPlane {
    std::uint64_t width = 0, height = 0;
    unsigned channels = 0;
    std::uint64_t band_rows = 256;
    std::function<PsdBandRows(std::uint64_t first, std::uint64_t count)> band;
};

// The same file bytes as write_psd_merged_plane without holding the plane or its encoded
// channels: the rows' PackBits lengths are counted in a first pass over the bands, so that every
// channel's place is known, and a second pass writes each band's piece of every channel into
// its place. Only the bands of a batch and their pieces are in flight.
WriteStatus write_psd_merged_bands(PsdSink& sink, const PsdBandedPlane& plane,
                                   unsigned bytes_per_sample, bool psb,
                                   const PsdEncodeBudget& budget = {});

}  // namespace psd
