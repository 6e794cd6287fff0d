#pragma once
// Load Selection's background half: a saved selection of the document becomes a selection
// mask of the document's size, stretched or shrunk when the document's size has changed since
// the selection was saved. Runs to its end on a private snapshot.
#include <cstdint>
#include <memory>
#include <optional>

#include "raster/document.h"
#include "raster/tiled_image.h"
#include "records/saved_channels.h"

namespace corvel_app::file_tasks {

// The most samples a saved selection may hold; a bigger one is not read at all.
inline constexpr std::uint64_t max_saved_selection_samples = std::uint64_t(1) << 29;

// The channel as a grey mask in `pool` covering a `width` x `height` document, 1.0 fully
// selected: pixel (x, y) takes the channel's nearest sample, column x * channel width / width
// and row y * channel height / height. None when the channel holds no samples or more than
// the limit, or its data does not inflate to exactly one byte per sample.
std::optional<raster::TiledImage> saved_channel_mask(const records::SavedChannel& channel,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::shared_ptr<raster::TilePool> pool);

// One colour channel of the merged picture as a mask: the channel's straight value times the
// pixel's alpha; for CMYK the amount of ink (one minus the stored value) times alpha. An index
// past the mode's channels takes its last one.
raster::TiledImage colour_channel_mask(const raster::Document& document, std::size_t index);

// The document's saved selection at `index` as its mask; none when there is no such selection
// or it cannot be read (the editor then says "That saved selection could not be read.").
std::optional<raster::TiledImage> load_saved_selection_task(raster::Document document,
                                                            std::size_t index);

}  // namespace corvel_app::file_tasks
