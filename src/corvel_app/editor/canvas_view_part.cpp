/*
 * Moves the tile canvas's view, flips preference switches and keeps a view record for each tab.
 * The first two run the caller's function or the preferences hook and then announce the change;
 * the tab mutators announce nothing. A tab has to pass take_first_fit before keep_view stores
 * anything for it.
 */
#include "corvel_app/editor/canvas_view_part.h"

#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {

canvas::view::TileCanvas* CanvasViewPart::tile_canvas() {
    return show_.canvas;
}

void CanvasViewPart::move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) {
    canvas::view::TileCanvas* canvas = show_.canvas;
    if (!canvas) return;
    move(*canvas);
    changes_.announce(ChangeKind::view);
}

void CanvasViewPart::flip_view_switch(bool shell::Preferences::*flag) {
    if (!hooks_.change_preferences) return;
    hooks_.change_preferences([flag](shell::Preferences& p) { p.*flag = !(p.*flag); });
    // The rulers, the grids and the guides are drawn over the picture; the navigator is the
    // canvas's, and the View menu's checks follow the preferences' own change.
    changes_.announce(ChangeKind::overlay);
}

void CanvasViewPart::keep_view(std::uint32_t tab, const CanvasPort& canvas) {
    if (TabView& view = tab_views_.of(tab); view.fitted) view.saved_view = canvas.view_state();
}

// After start_tab_over a tab can hold a saved view while unfitted: this then marks it fitted and
// returns false, so the saved view wins.
bool CanvasViewPart::take_first_fit(std::uint32_t tab) {
    TabView& view = tab_views_.of(tab);
    if (view.fitted) return false;
    view.fitted = true;
    return !view.saved_view;
}

bool CanvasViewPart::set_viewed_channel(std::uint32_t tab, std::optional<unsigned> channel) {
    TabView& view = tab_views_.of(tab);
    if (view.viewed_channel == channel) return false;
    view.viewed_channel = channel;
    return true;
}

bool CanvasViewPart::set_quick_mask(std::uint32_t tab, bool shown) {
    TabView& view = tab_views_.of(tab);
    if (view.quick_mask == shown) return false;
    view.quick_mask = shown;
    return true;
}

void CanvasViewPart::start_tab_over(std::uint32_t tab) {
    TabView& view = tab_views_.of(tab);
    TabView fresh;
    // Moved out before the record is overwritten; every other field takes TabView's default.
    fresh.saved_view = std::move(view.saved_view);
    view = std::move(fresh);
}

}  // namespace corvel_app::editor
