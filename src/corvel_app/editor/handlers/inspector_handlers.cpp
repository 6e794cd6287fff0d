// The inspector's own editor operations: the tab choice, the edge drag, the Learn panel and the
// adjustment buttons that add a layer directly.
#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/panels/inspector_rules.h"
#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::editor {

void Editor::select_inspector_tab(unsigned index) {
    panels_view().side_panel_tab =
        panels::inspector_tab_for(index, panels_view().inspector_tab_count);
    refresh_window();
}

void Editor::panel_resize_start(float x) {
    panels_view().panel_resize =
        panels::PanelResize{x, panels::clamp_panel_width(preferences.panel_width)};
    refresh_window();
}

void Editor::panel_resize_move(float x) {
    if (!panels_view().panel_resize) return;
    const float width = panels::dragged_panel_width(panels_view().panel_resize->start_x,
                                                    panels_view().panel_resize->start_width, x);
    if (change_preferences)
        change_preferences([width](shell::Preferences& p) { p.panel_width = width; });
    else
        preferences.panel_width = width;
    refresh_window();
}

void Editor::panel_resize_end() {
    if (!panels_view().panel_resize) return;
    panels_view().panel_resize.reset();
    refresh_window();
}

void Editor::toggle_learn_panel() {
    panels_view().learn_panel_open = !panels_view().learn_panel_open;
    refresh_window();
}

void Editor::add_adjustment_layer(std::uint8_t choice) {
    Tab* tab = current_tab();
    if (!tab) return;
    if (choice >= adjustment_choice_count) choice = 0;
    const records::Adjustment a = adjustment_default_for_kind(choice);
    const std::string label(adjustment_display_name(choice));
    if (recording) recording->push_back(actions::step::Adjust{a, true});
    raster::Document changed = tab->document().shallow_clone();
    const std::uint32_t id =
        ops::insert_layer(changed, tab->active_layer, actions::make_adjustment_layer(a, label));
    commit_document(label, std::move(changed), {id, tab->selection}, std::nullopt);
}

}  // namespace corvel_app::editor
