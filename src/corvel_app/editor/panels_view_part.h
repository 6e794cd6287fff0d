#pragma once
// The side panels' view state and its operations: which inspector tab shows and how many it has,
// whether the panels show, the Layers tab's page, the Learn panel, the edge drag that sizes the
// inspector, the text panel's text box and the navigator's picture size. It is not part of any
// picture's history. Qt-free; the editor builds one with its change signal and its preferences
// road (`Editor::panels_view_part`), and the panels' views take it instead of the editor.
//
// Each operation that changes what a view shows announces its own change (`ChangeKind::panels`,
// or `panel_width` for the drag, which the frame answers by sizing the inspector alone). What a
// view reports back about itself (its tab count, the text it holds, the navigator's size, the
// one-shot focus taken) changes nothing another view shows and is announced by nobody.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/preferences_editing.h"
#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::editor {

class PanelsViewPart {
  public:
    // `preferences` keeps the panel width; both outlive the part (the editor holds all three).
    PanelsViewPart(ChangeSignal& changes, PreferencesEditing& preferences)
        : changes_(changes), preferences_(preferences) {}
    PanelsViewPart(const PanelsViewPart&) = delete;
    PanelsViewPart& operator=(const PanelsViewPart&) = delete;

    // ---- what the views read ----
    // 0 Adjust, 1 Layers, 2 History, then the tabs other views added.
    std::uint8_t side_panel_tab() const { return side_panel_tab_; }
    bool panels_visible() const { return panels_visible_; }
    std::uint8_t layers_view() const { return layers_view_; }  // 0 Layers, 1 Channels, 2 Paths
    // The Layers tab's page as shown: a value past the three pages shows the layers.
    std::uint8_t layers_page() const;
    bool learn_panel_open() const { return learn_panel_open_; }
    std::uint8_t inspector_tab_count() const { return inspector_tab_count_; }
    // Present while the panel's edge is dragged.
    const std::optional<panels_view::PanelResize>& panel_resize() const { return panel_resize_; }
    const std::optional<panels_view::TextInput>& text_input() const { return text_input_; }
    panels_view::TextBoxFocus focus_text_box() const { return focus_text_box_; }
    // The navigator picture's width and height in window pixels while the canvas area shows
    // one; none: no navigator picture (not drawn yet, or the navigator is off).
    const std::optional<std::pair<double, double>>& navigator_picture_size() const {
        return navigator_picture_size_;
    }

    // ---- the user's changes, each announced ----
    // Shows tab `index` of the inspector; an index past the last tab chooses the last one.
    void select_inspector_tab(unsigned index);
    // The panels shown with tab `tab` chosen (a guide's "show me" pointing into them).
    void show_panels_at(std::uint8_t tab);
    void toggle_panels_visible();
    void toggle_learn_panel();
    // The Layers tab's page: 0 Layers, 1 Channels, 2 Paths.
    void show_layers_view(std::uint8_t view);
    // The Layers tab opens on a text box made afresh from the active layer, which takes the keys
    // at the next render as `focus` says (the Text tool's click).
    void open_text_box(panels_view::TextBoxFocus focus);
    // The edge drag: the press notes the width, each move stores the new width in the
    // preferences (moving left widens the panel) and announces only the width, any release
    // ends it. Without a drag a move or a release does nothing.
    void panel_resize_start(float x);
    void panel_resize_move(float x);
    void panel_resize_end();

    // ---- what the views report back, announced by nobody ----
    // The inspector's view says how many tabs it has once it added one.
    void set_inspector_tab_count(std::uint8_t count) { inspector_tab_count_ = count; }
    // The text panel's box: made from the layer at a render, typed into, dropped (a move in the
    // history: the next render makes it again from the layer).
    void start_text_input(panels_view::TextInput input) { text_input_ = std::move(input); }
    void type_into_text_input(std::uint32_t layer_id, std::string text);
    void drop_text_input() { text_input_.reset(); }
    // The one-shot focus request, given to the render that acts on it.
    panels_view::TextBoxFocus take_text_box_focus() {
        return std::exchange(focus_text_box_, panels_view::TextBoxFocus::none);
    }
    // The canvas area, each time it draws (or stops drawing) the navigator.
    void set_navigator_picture_size(std::optional<std::pair<double, double>> size) {
        navigator_picture_size_ = size;
    }

  private:
    void announce(ChangeKind kind) { changes_.announce(kind); }

    ChangeSignal& changes_;
    PreferencesEditing& preferences_;
    std::uint8_t side_panel_tab_ = panels_view::inspector_layers_tab;
    bool panels_visible_ = true;
    std::uint8_t layers_view_ = 0;
    bool learn_panel_open_ = false;
    std::uint8_t inspector_tab_count_ = panels_view::inspector_fixed_tab_count;
    std::optional<panels_view::PanelResize> panel_resize_;
    std::optional<panels_view::TextInput> text_input_;
    panels_view::TextBoxFocus focus_text_box_ = panels_view::TextBoxFocus::none;
    std::optional<std::pair<double, double>> navigator_picture_size_;
};

}  // namespace corvel_app::editor
