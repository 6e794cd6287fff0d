// The inspector's own editor operations: the tab choice, the edge drag, the Learn panel and the
// adjustment buttons that add a layer directly.
#include "corvel_app/editor/handlers/inspector_handlers.h"

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/inspector_rules.h"
#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::editor::handlers {

void select_inspector_tab(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes,
                          unsigned index) {
    view.side_panel_tab = panels::inspector_tab_for(index, view.inspector_tab_count);
    changes.announce(ChangeKind::window);
}

void panel_resize_start(corvel_app::panels_view::PanelsView& view, PreferencesEditing& preferences,
                        float x) {
    view.panel_resize = corvel_app::panels_view::PanelResize{
        x, panels::clamp_panel_width(preferences.current_preferences().panel_width)};
    preferences.announce(Change{ChangeKind::window, std::nullopt});
}

void panel_resize_move(corvel_app::panels_view::PanelsView& view, PreferencesEditing& preferences,
                       float x) {
    const std::optional<corvel_app::panels_view::PanelResize>& resize = view.panel_resize;
    if (!resize) return;
    const float width = panels::dragged_panel_width(resize->start_x, resize->start_width, x);
    preferences.change_preferences([width](shell::Preferences& p) { p.panel_width = width; });
    preferences.announce(Change{ChangeKind::window, std::nullopt});
}

void panel_resize_end(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes) {
    if (!view.panel_resize) return;
    view.panel_resize.reset();
    changes.announce(ChangeKind::window);
}

void toggle_learn_panel(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes) {
    view.learn_panel_open = !view.learn_panel_open;
    changes.announce(ChangeKind::window);
}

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
