#pragma once
// The canvas's view as the View menu, the wheel, the pinch and the navigator move it: the view
// zoomed, turned and panned on the canvas area's tile canvas, and the view switches the
// preferences keep (rulers, grids, guides, snapping, the navigator), and each tab's view of the
// canvas (editor/tab_parts.h: TabView). Each mutator of the canvas announces what it changed: a
// moved view the view, a switch what is drawn over the picture and the window; a tab's view is
// announced by the part whose operation changed it (the channel shown, the quick mask).
// Built by the hub with the commit road (the tab shown), the canvas's show state, the panels'
// view state (where the navigator's picture is), the hooks (the window's preferences road) and
// the change signal; it never reaches the hub. UI thread only.
#include <functional>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/canvas_viewing.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/panels_view_part.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/tab_parts.h"
#include "shell/preferences.h"

namespace corvel_app::editor {

class CanvasViewPart final : public CanvasViewing {
  public:
    // All of them outlive the part (the hub holds them).
    CanvasViewPart(DocumentEditing& editing, CanvasShowState& show, const PanelsViewPart& panels,
                   const EditorHooks& hooks, ChangeSignal& changes)
        : editing_(editing), show_(show), panels_(panels), hooks_(hooks), changes_(changes) {}
    CanvasViewPart(const CanvasViewPart&) = delete;
    CanvasViewPart& operator=(const CanvasViewPart&) = delete;

    // ---- What the navigator reads (editor/canvas_viewing.h) ----
    DocumentTab* current_tab() override { return editing_.current_tab(); }
    canvas::view::TileCanvas* tile_canvas() override;
    const PanelsViewPart& panels_view_part() const override { return panels_; }

    // ---- The View menu, the wheel, the pinch and the navigator ----
    // Runs `move` on the canvas area's tile canvas; nothing while there is none.
    void move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) override;
    // Flips one switch of the preferences through the window's road; nothing without one.
    void flip_view_switch(bool shell::Preferences::*flag);

    // ---- Each tab's view of the canvas ----
    // For reading: the canvas tools, the refresh, the sheets and the overlay read it.
    const PerTab<TabView>& tab_views() const { return tab_views_; }
    // The canvas's view of the tab leaving the screen, kept for its return. A tab never fitted
    // was never drawn (opened behind another, or recovered): the canvas's view is not its view,
    // and keeping it would stop the first fit when the tab is shown.
    void keep_view(std::uint32_t tab, const CanvasPort& canvas);
    // The first frame that shows `tab` on a canvas of known size: marks its view fitted and says
    // whether the picture is to be fitted now (never before, and no view of it saved to go back
    // to); false ever after.
    bool take_first_fit(std::uint32_t tab);
    // The channel `tab` shows alone (none: all of them), and its quick mask; true when it
    // changed. Unannounced: the selection part's operations that call them say what changed.
    bool set_viewed_channel(std::uint32_t tab, std::optional<unsigned> channel);
    bool set_quick_mask(std::uint32_t tab, bool shown);
    // The tab starts over with a fresh history (a revert): it shows all its channels without
    // the quick mask and is fitted again unless its view was saved, which it keeps.
    void start_tab_over(std::uint32_t tab);
    // The tab went.
    void forget_tab(std::uint32_t tab) { tab_views_.forget(tab); }

  private:
    friend struct TabRecordsTesting;

    DocumentEditing& editing_;
    CanvasShowState& show_;
    const PanelsViewPart& panels_;
    const EditorHooks& hooks_;
    ChangeSignal& changes_;
    PerTab<TabView> tab_views_;
};

}  // namespace corvel_app::editor
