/*
 * Changes the side panels' view state and tells the listeners which kind of change it was. Fields
 * are written before the announcement, so a listener that reads them back finds the new values.
 * The edge drag runs through panel_resize_: the start fills it, moves read it and the end clears
 * it.
 */
#include "corvel_app/editor/panels_view_part.h"

namespace corvel_app::editor {

std::uint8_t PanelsViewPart::layers_page() const {
    return layers_view_ <= 2 ? layers_view_ : 0;
}

void PanelsViewPart::select_inspector_tab(unsigned index) {
    side_panel_tab_ = panels_view::inspector_tab_for(index, inspector_tab_count_);
    announce(ChangeKind::panels);
}

void PanelsViewPart::show_panels_at(std::uint8_t tab) {
    panels_visible_ = true;
    side_panel_tab_ = tab;
    announce(ChangeKind::panels);
}

void PanelsViewPart::toggle_panels_visible() {
    panels_visible_ = !panels_visible_;
    announce(ChangeKind::panels);
}

void PanelsViewPart::toggle_learn_panel() {
    learn_panel_open_ = !learn_panel_open_;
    announce(ChangeKind::panels);
}

void PanelsViewPart::show_layers_view(std::uint8_t view) {
    layers_view_ = view;
    announce(ChangeKind::panels);
}

void PanelsViewPart::open_text_box(panels_view::TextBoxFocus focus) {
    side_panel_tab_ = panels_view::inspector_layers_tab;
    text_input_.reset();
    focus_text_box_ = focus;
    announce(ChangeKind::panels);
}

void PanelsViewPart::type_into_text_input(std::uint32_t layer_id, std::string text) {
    // Text meant for another layer than the one the box was made for is dropped, so it can't land
    // in the wrong box.
    if (text_input_ && text_input_->layer_id == layer_id) text_input_->text = std::move(text);
}

void PanelsViewPart::panel_resize_start(float x) {
    panel_resize_ = panels_view::PanelResize{
        x, panels_view::clamp_panel_width(preferences_.current_preferences().panel_width)};
    announce(ChangeKind::panel_width);
}

void PanelsViewPart::panel_resize_move(float x) {
    if (!panel_resize_) return;
    // The width is worked out from the press, not from the previous move, so small errors don't
    // add up over a long drag.
    const float width =
        panels_view::dragged_panel_width(panel_resize_->start_x, panel_resize_->start_width, x);
    // The preferences' observers hear of the stored width too: held, the move is heard once.
    const ChangeSignal::Hold hold = changes_.hold();
    preferences_.change_preferences([width](shell::Preferences& p) { p.panel_width = width; });
    announce(ChangeKind::panel_width);
}

void PanelsViewPart::panel_resize_end() {
    if (!panel_resize_) return;
    panel_resize_.reset();
    announce(ChangeKind::panel_width);
}

}  // namespace corvel_app::editor
