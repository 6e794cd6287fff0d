// The inspector's adjustment buttons that add a layer directly; its tabs, the edge drag and the
// Learn panel are the panels' view state's (corvel_app/panels_view/panels_view.h).
#include "corvel_app/editor/handlers/inspector_handlers.h"

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::editor::handlers {

void add_adjustment_layer(DocumentEditing& editor, std::uint8_t choice) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    if (choice >= adjustment_choice_count) choice = 0;
    const records::Adjustment a = adjustment_default_for_kind(choice);
    const std::string label(adjustment_display_name(choice));
    editor.add_to_recording(actions::step::Adjust{a, true});
    raster::Document changed = tab->document().shallow_clone();
    const std::uint32_t id =
        ops::insert_layer(changed, tab->active_layer, actions::make_adjustment_layer(a, label));
    editor.commit_document(label, std::move(changed), {id, tab->selection}, std::nullopt);
}

}  // namespace corvel_app::editor::handlers
