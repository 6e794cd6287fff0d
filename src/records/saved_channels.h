#pragma once
// Saved selections ("channels"), kept in image resource 4078 in a small block of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "raster/document.h"

namespace records {

struct SavedChannel {
    std::string name;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> data;  // zlib, one byte per pixel once inflated
    bool operator==(const SavedChannel&) const = default;
};

inline constexpr std::uint16_t kSavedChannelsResource = 4078;
inline constexpr std::size_t kMaxSavedChannels = 56;

// The channels of the first resource 4078, or none; a block cut short keeps its whole entries.
std::vector<SavedChannel> read_saved_channels(const std::vector<raster::ImageResource>& resources);
std::vector<std::uint8_t> saved_channels_block(const std::vector<SavedChannel>& channels);
// Replaces resource 4078 (an empty list removes it). A channel whose data does not fit the
// block's 32-bit length is refused and nothing changes.
common::Status<> write_saved_channels(raster::Document& doc,
                                      const std::vector<SavedChannel>& channels);

// Compresses one byte per pixel (zlib, level 6) into a channel of the given size.
SavedChannel make_saved_channel(std::string name, std::uint32_t width, std::uint32_t height,
                                const std::vector<std::uint8_t>& pixels);
// The channel's pixels for a document of `width` x `height`: the sizes must agree, and the
// data may inflate to exactly width x height bytes and no more.
common::Result<std::vector<std::uint8_t>> load_saved_channel(const SavedChannel& channel,
                                                             std::uint32_t width,
                                                             std::uint32_t height);

}  // namespace records
