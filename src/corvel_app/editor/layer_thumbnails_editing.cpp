// The hub's side of the layers panel's row pictures.
#include "corvel_app/editor/layer_thumbnails_editing.h"

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

std::optional<ThumbnailsDue> Editor::start_thumbnails_job() {
    Tab* tab = current_tab();
    if (!tab) return std::nullopt;
    TabPanels& panels = tab_panels_.of(tab->id);
    if (panels.thumbnails_pending || panels.layer_thumbnails_edit_count == tab->edit_count)
        return std::nullopt;
    panels.thumbnails_pending = true;
    return ThumbnailsDue{tab->id, tab->edit_count,
                         std::make_shared<const raster::Document>(tab->document().shallow_clone())};
}

void Editor::keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                                   ThumbnailMap thumbnails) {
    if (tab_by_id(tab_id)) {
        TabPanels& panels = tab_panels_.of(tab_id);
        panels.thumbnails_pending = false;
        panels.layer_thumbnails = std::move(thumbnails);
        panels.layer_thumbnails_edit_count = edit_count;
    }
    // Only the layers panel's rows show them.
    announce(ChangeKind::window);
}

}  // namespace corvel_app::editor
