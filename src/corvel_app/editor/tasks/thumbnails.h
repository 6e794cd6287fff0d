#pragma once
// The layers panel's row pictures: every pixel, text and placed layer of a tab drawn small in one
// background job after each change of the picture, opaque over a light checkerboard, and kept
// in the tab until the next change. Selection changes and redraws start no job.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "corvel_app/editor/layer_thumbnails_part.h"

namespace corvel_app::editor::tasks {

using editor::ThumbnailMap;

inline constexpr std::uint32_t thumbnail_side = 56;

// The thumbnail size of a picture: the longer side 56, the aspect kept, each side 1 to 56.
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height);

// Draws every layer that has pixels, depth first through groups; groups, adjustment and fill
// layers get none. Any thread; `doc` is the job's own copy.
ThumbnailMap render_layer_thumbnails(const raster::Document& doc);

// Starts the shown tab's job when its pictures are older than its edit_count and none runs;
// the result comes back through `executor` to the editor's `keep_layer_thumbnails`, unless the
// editor has gone by then. True when one started.
bool start_layer_thumbnails(LayerThumbnailsPart& thumbnails, ExecutorPort& executor);

}  // namespace corvel_app::editor::tasks
