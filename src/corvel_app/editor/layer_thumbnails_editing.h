#pragma once
// What the layers panel's row pictures need of the hub: the shown tab's picture when its row
// pictures are out of date, and the place a finished job's pictures are kept. The keeping
// announces itself. The editor implements it; the pictures' job takes this instead of the whole
// editor and holds it weakly. UI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "corvel_app/editor/editor_parts.h"
#include "raster/document.h"

namespace corvel_app::editor {

using ThumbnailMap = std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>>;

// What a job of row pictures draws: the tab, its edit count and a clone of its current step.
struct ThumbnailsDue {
    std::uint32_t tab_id = 0;
    std::uint64_t edit_count = 0;
    std::shared_ptr<const raster::Document> document;
};

class LayerThumbnailsEditing {
  public:
    // When the shown tab's pictures are older than its edit count and no job runs for it: the
    // job is noted as running and gets its picture. None otherwise.
    virtual std::optional<ThumbnailsDue> start_thumbnails_job() = 0;
    // A finished job's pictures kept in its tab (a tab closed meanwhile drops them); the layers
    // panel shows them.
    virtual void keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                                       ThumbnailMap thumbnails) = 0;

    virtual ~LayerThumbnailsEditing() = default;
};

}  // namespace corvel_app::editor
