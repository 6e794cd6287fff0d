#pragma once
// What the layers panel's row pictures need of the hub: the shown tab's picture when its row
// pictures are out of date, and the place a finished job's pictures are kept. The keeping
// announces itself. The editor implements it; the pictures' job takes this instead of the whole
// editor and holds it weakly. UI thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "corvel_app/editor/editor_parts.h"
#include "raster/document.h"

namespace corvel_app::editor {

using ThumbnailMap = std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>>;

// What a job of row pictures draws: the tab, its edit count, and its current step's serial and
// a clone of that step.
struct ThumbnailsDue {
    std::uint32_t tab_id = 0;
    std::uint64_t edit_count = 0;
    std::uint64_t step_serial = 0;
    std::shared_ptr<const raster::Document> document;
};

// How many history steps' row pictures a tab keeps for undo and redo.
inline constexpr std::size_t kept_thumbnail_steps = 4;

class LayerThumbnailsEditing {
  public:
    // When the shown tab's pictures are older than its edit count: a step drawn before (an undo
    // or a redo back to it), or one whose layers hold the pixels of the shown pictures (an
    // opacity, blend or visibility step), gets its pictures at once, for the caller to show;
    // otherwise,
    // when no job runs for the tab, the job is noted as running and gets its picture. None but
    // for a job.
    virtual std::optional<ThumbnailsDue> start_thumbnails_job() = 0;
    // A finished job's pictures kept in its tab by their step (a tab closed meanwhile drops
    // them), and shown by the layers panel unless the tab shows newer ones already. `source`
    // is the job's document: a later step with the same pixels takes the pictures without a job.
    virtual void keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                                       std::uint64_t step_serial, ThumbnailMap thumbnails,
                                       std::shared_ptr<const raster::Document> source) = 0;

    virtual ~LayerThumbnailsEditing() = default;
};

}  // namespace corvel_app::editor
