#pragma once
// Layer records and the layer information (records, then every channel's data) as the writer
// stores them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "psd/writer_channel.h"
#include "psd/writer_descriptor.h"

namespace psd {

enum class PsdSection : std::uint8_t { none, open_group, closed_group, group_end };

struct PsdWriteRect {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint64_t width() const {
        return right > left ? std::uint64_t(std::int64_t(right) - left) : 0;
    }
    std::uint64_t height() const {
        return bottom > top ? std::uint64_t(std::int64_t(bottom) - top) : 0;
    }
};

struct PsdWriteMask {
    PsdWriteRect rect;
    std::uint8_t default_colour = 0;  // 0 or 255
    bool disabled = false;
    std::uint8_t density = 255;  // below 255 written as the user mask density parameter
};

struct PsdWriteBlock {
    std::array<char, 4> key{};
    std::vector<std::uint8_t> data;

    static PsdWriteBlock make(const char (&key)[5], std::vector<std::uint8_t> data) {
        return {{key[0], key[1], key[2], key[3]}, std::move(data)};
    }
};

struct PsdLayerRecord {
    std::string name;  // UTF-8
    std::vector<PsdWriteBlock> blocks;
    std::optional<std::uint32_t> layer_id;
    std::optional<PsdWriteMask> mask;
    PsdWriteRect rect;
    bool has_pixel_data = false;
    std::array<char, 4> blend{'n', 'o', 'r', 'm'};
    std::uint8_t clipping = 0;
    bool visible = true;
    PsdSection section = PsdSection::none;
    std::uint8_t opacity = 255;
    std::uint8_t fill_opacity = 255;
};

// Channel ids of a record in file order: -1, the colour channels, then -2 with a mask.
std::vector<std::int16_t> psd_record_channels(const PsdLayerRecord& rec, unsigned colour_channels);

void put_psd_layer_block(std::vector<std::uint8_t>& out, std::array<char, 4> key,
                         std::span<const std::uint8_t> data, bool psb);

// The layer count and every record; `lengths` holds one entry per channel of each record.
void write_psd_layer_records(std::vector<std::uint8_t>& out,
                             const std::vector<PsdLayerRecord>& records,
                             const std::vector<std::vector<std::uint64_t>>& lengths,
                             unsigned colour_channels, bool psb);

// Row `r` of channel `channel_id` of record `index`, in file samples; called from several
// workers at once.
using PsdRecordRows = std::function<void(std::size_t index, std::int16_t channel_id,
                                         std::uint64_t r, std::span<std::uint8_t> row)>;

// Where a record's channels come from: its pixel plane holds the alpha (plane channel 0) and
// the colour channels (plane channel k is colour channel k - 1), sized as the record's
// rectangle, empty without pixel data; the mask plane is used only when the record has a mask.
struct PsdRecordSources {
    PsdPlaneSource pixels, mask;
};

// Records, then the channel data in record order, the records patched with the real lengths,
// padded to a multiple of 4 bytes.
WriteStatus write_psd_layer_section(PsdSink& sink, const std::vector<PsdLayerRecord>& records,
                                    std::span<const PsdRecordSources> sources,
                                    unsigned colour_channels, unsigned bytes_per_sample, bool psb,
                                    const PsdEncodeBudget& budget = {});
WriteStatus write_psd_layer_section(PsdSink& sink, const std::vector<PsdLayerRecord>& records,
                                    const PsdRecordRows& rows, unsigned colour_channels,
                                    unsigned bytes_per_sample, bool psb);

}  // namespace psd
