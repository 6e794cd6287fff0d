// The hub's side of the layers panel's row pictures.
#include "corvel_app/editor/layer_thumbnails_editing.h"

#include <algorithm>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {
namespace {

// The pictures kept for the step `serial`, made the last to go: a tab goes back and forth over
// the steps it comes back to, an undone stroke's and the one before it.
const ThumbnailMap* kept_for_step(TabPanels& panels, std::uint64_t serial) {
    auto& kept = panels.step_thumbnails;
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [serial](const auto& s) { return s.first == serial; });
    if (it == kept.end()) return nullptr;
    std::rotate(it, it + 1, kept.end());
    return &kept.back().second;
}

bool is_redo_step(const DocumentTab& tab, std::uint64_t serial) {
    for (std::size_t i = tab.current_step + 1; i < tab.steps.size(); ++i)
        if (tab.steps[i].serial == serial) return true;
    return false;
}

}  // namespace

std::optional<ThumbnailsDue> Editor::start_thumbnails_job() {
    Tab* tab = current_tab();
    if (!tab) return std::nullopt;
    TabPanels& panels = tab_panels_.of(tab->id);
    if (panels.layer_thumbnails_edit_count == tab->edit_count) return std::nullopt;
    // A step is never changed in place: its serial names its pixels. Checked before the
    // running job, which may be drawing the very step this undo has just left.
    const std::uint64_t serial = tab->current_history_step().serial;
    if (const ThumbnailMap* kept = kept_for_step(panels, serial)) {
        panels.layer_thumbnails = *kept;
        panels.layer_thumbnails_edit_count = tab->edit_count;
        return std::nullopt;
    }
    if (panels.thumbnails_pending) return std::nullopt;
    panels.thumbnails_pending = true;
    return ThumbnailsDue{tab->id, tab->edit_count, serial,
                         std::make_shared<const raster::Document>(tab->document().shallow_clone())};
}

void Editor::keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                                   std::uint64_t step_serial, ThumbnailMap thumbnails) {
    if (const Tab* tab = tab_by_id(tab_id)) {
        TabPanels& panels = tab_panels_.of(tab_id);
        panels.thumbnails_pending = false;
        auto& kept = panels.step_thumbnails;
        std::erase_if(kept, [&](const auto& s) { return s.first == step_serial; });
        if (kept.size() >= kept_thumbnail_steps) kept.pop_front();
        kept.emplace_back(step_serial, thumbnails);
        // An undo that came back to a step drawn before already shows newer pictures than a
        // job started ahead of it; one that came back to a step not drawn yet waits for that
        // step's own job, and the pictures of the step it left are kept for a redo alone.
        if (edit_count > panels.layer_thumbnails_edit_count && !is_redo_step(*tab, step_serial)) {
            panels.layer_thumbnails = std::move(thumbnails);
            panels.layer_thumbnails_edit_count = edit_count;
        }
    }
    // Only the layers panel's rows show them.
    announce(ChangeKind::window);
}

}  // namespace corvel_app::editor
