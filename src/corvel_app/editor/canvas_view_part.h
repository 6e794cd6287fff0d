#pragma once
// The canvas's view as the View menu, the wheel, the pinch and the navigator move it: the view
// zoomed, turned and panned on the canvas area's tile canvas, and the view switches the
// preferences keep (rulers, grids, guides, snapping, the navigator). Each mutator announces what
// it changed: a moved view the view, a switch what is drawn over the picture and the window.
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

  private:
    DocumentEditing& editing_;
    CanvasShowState& show_;
    const PanelsViewPart& panels_;
    const EditorHooks& hooks_;
    ChangeSignal& changes_;
};

}  // namespace corvel_app::editor
