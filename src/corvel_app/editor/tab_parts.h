#pragma once
// The parts' records of each tab, beside the document and its history the tab itself holds. Each
// part keeps its own by tab id (editor/per_tab.h), writes it through its own operations and lets
// the others read it; the hub only tells the owner when a tab goes or starts over. Qt-free.
#include <any>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/per_tab.h"
#include "raster/document.h"

namespace corvel_app::editor {

// The canvas's view of a tab (the canvas view part's, editor/canvas_view_part.h): its pan, zoom
// and turn while another tab shows, fitted once when first shown, the channel shown alone (none:
// all), and the red quick mask over what is not selected.
struct TabView {
    std::optional<std::any> saved_view;
    bool fitted = false;
    std::optional<unsigned> viewed_channel;
    bool quick_mask = false;
};

// The Layers list's own view of a tab (the layer queue's, editor/layer_queue_part.h), not part
// of the history: the groups folded in it, and the layer's mask chosen in its row in place of its
// pixels.
struct LayerRowsView {
    std::set<std::uint32_t> folded_groups;
    bool mask_editing = false;
};

// The Layers list's row pictures of a tab (the layer thumbnails part's,
// editor/layer_thumbnails_part.h), with the edit_count they were made at (0: none yet). The row
// pictures of the last few history steps drawn are kept by the step's serial, so that an undo or
// a redo shows its step's pictures at once instead of after a job.
struct LayerRowPictures {
    std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>> layer_thumbnails;
    std::uint64_t layer_thumbnails_edit_count = 0;
    // The document the shown pictures were drawn from (a shallow copy, sharing its tiles).
    std::shared_ptr<const raster::Document> layer_thumbnails_source;
    bool thumbnails_pending = false;
    std::deque<
        std::pair<std::uint64_t, std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>>>>
        step_thumbnails;  // the one shown longest ago first
};

// What the Channels and Paths lists have chosen in a tab (the selection part's,
// editor/selection_paths_part.h): the saved selection chosen in the Channels list (so another
// tab's buttons never act on this picture's list; viewing a channel clears it), and the saved
// path the path tools work on (none, or one past the list: the work path).
struct ChannelsPathsChoice {
    std::optional<std::size_t> selected_saved_channel;
    std::optional<std::size_t> selected_path;
};

}  // namespace corvel_app::editor
