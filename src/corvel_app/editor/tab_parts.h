#pragma once
// The parts' records of each tab, beside the document and its history the tab itself holds:
// how the canvas shows it, what the side panels have chosen and folded in it, and what the
// tools paint from and wait for in it. Each is kept by tab id (editor/per_tab.h) and goes
// with its tab. Qt-free.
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

// The canvas's view of a tab: its pan, zoom and turn while another tab shows, fitted once when
// first shown, the channel shown alone (none: all), and the red quick mask over what is not
// selected.
struct TabView {
    std::optional<std::any> saved_view;
    bool fitted = false;
    std::optional<unsigned> viewed_channel;
    bool quick_mask = false;
};

// The side panels' view of a tab (not part of the history): the groups folded in the Layers
// list and its row pictures with the edit_count they were made at (0: none yet), the layer's
// mask chosen in its row in place of its pixels, the saved selection chosen in the Channels
// list (so another tab's buttons never act on this picture's list; viewing a channel clears
// it), and the saved path the path tools work on (none, or one past the list: the work path).
// The row pictures of the last few history steps drawn are kept by the step's serial, so that
// an undo or a redo shows its step's pictures at once instead of after a job.
struct TabPanels {
    std::set<std::uint32_t> folded_groups;
    std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>> layer_thumbnails;
    std::uint64_t layer_thumbnails_edit_count = 0;
    // The document the shown pictures were drawn from (a shallow copy, sharing its tiles).
    std::shared_ptr<const raster::Document> layer_thumbnails_source;
    bool thumbnails_pending = false;
    std::deque<
        std::pair<std::uint64_t, std::map<std::uint32_t, std::shared_ptr<const LayerThumbnail>>>>
        step_thumbnails;  // the one shown longest ago first
    bool mask_editing = false;
    std::optional<std::size_t> selected_saved_channel;
    std::optional<std::size_t> selected_path;
};

// What the tools work from in a tab: the picture the history brush paints back to, and whether
// a Select Subject or Remove Background search of it is under way.
struct TabWork {
    raster::Document history_source;
    bool subject_job_running = false;
};

}  // namespace corvel_app::editor
