#pragma once
// The layers panel's row pictures of each tab: when the shown tab's are out of date, the
// picture a job draws them from, and the place a finished job's pictures are kept. The hub
// builds it with the commit road (the shown tab), the tabs by id and the change signal; it keeps
// each tab's pictures (editor/tab_parts.h: LayerRowPictures); the keeping announces itself. The
// pictures' job holds it weakly, so one that ends after the hub went keeps nothing. UI thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/tab_parts.h"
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

struct LayerThumbnailsServices {
    DocumentEditing& documents;                                   // the shown tab
    std::function<DocumentTab*(std::uint32_t tab_id)> tab_by_id;  // none: the tab has closed
    ChangeSignal& changes;
};

class LayerThumbnailsPart : public std::enable_shared_from_this<LayerThumbnailsPart> {
  public:
    explicit LayerThumbnailsPart(LayerThumbnailsServices services) : s_(std::move(services)) {}

    // When the shown tab's pictures are older than its edit count: a step drawn before (an undo
    // or a redo back to it), or one whose layers hold the pixels of the shown pictures (an
    // opacity, blend or visibility step), gets its pictures at once, for the caller to show;
    // otherwise,
    // when no job runs for the tab, the job is noted as running and gets its picture. None but
    // for a job.
    std::optional<ThumbnailsDue> start_thumbnails_job();
    // A finished job's pictures kept in its tab by their step (a tab closed meanwhile drops
    // them), and shown by the layers panel unless the tab shows newer ones already. `source`
    // is the job's document: a later step with the same pixels takes the pictures without a job.
    void keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                               std::uint64_t step_serial, ThumbnailMap thumbnails,
                               std::shared_ptr<const raster::Document> source);

    // Each tab's row pictures, for reading (the Layers list's rows).
    const PerTab<LayerRowPictures>& row_pictures() const { return pictures_; }
    // The tab went, or starts over with a fresh history.
    void forget_tab(std::uint32_t tab_id) { pictures_.forget(tab_id); }

  private:
    LayerThumbnailsServices s_;
    PerTab<LayerRowPictures> pictures_;
};

}  // namespace corvel_app::editor
