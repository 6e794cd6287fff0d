// Move: a drag carries the active layer, or the selected pixels of it, by whole pixels; the
// canvas previews each new offset, and the release commits the move as one step. While snapping
// is on the moved box's edges and centre lines snap; Shift keeps the move level or upright.
#include <cmath>
#include <cstdlib>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/tool_behaviours/families.h"
#include "corvel_app/ops/content_edges.h"
#include "l10n/canvas_tool_texts.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

// The pixels a move of `l` carries: its own, and for a group those of every layer inside it.
IntRect moved_pixels_box(const raster::Layer& l) {
    IntRect box;
    if (const raster::TiledImage* img = l.content_image())
        box = box.united(ops::content_bounds_by_edges(*img));
    if (const raster::LayerList* children = l.children())
        for (const raster::Layer& child : *children) box = box.united(moved_pixels_box(child));
    return box;
}

// The box a Move drag snaps: the selection's, else the pixels the layer moves. Only looked for
// while snapping is on, and from the outer tiles in, since a press on a large layer must not
// read all its pixels.
IntRect move_box(const ToolContext& c, const DocumentTab& tab, std::uint32_t layer) {
    if (!c.tools.current_preferences().snap) return {};
    if (tab.selection) return ops::content_bounds_by_edges(*tab.selection);
    if (const raster::Layer* l = raster::find_layer_by_id(tab.document(), layer))
        return moved_pixels_box(*l);
    return {};
}

class MoveLayer final : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        const DocumentTab* tab = c.editing.current_tab();
        if (!tab || !tab->active_layer) return;
        const IntRect box = move_box(c, *tab, *tab->active_layer);
        drag_ = Drag{p.at, 0, 0, !box.empty(), box, *tab->active_layer, bool(tab->selection)};
    }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers& m) override {
        if (!drag_) return;
        Drag& d = *drag_;
        std::int32_t dx = round_offset(at.x - d.press.x), dy = round_offset(at.y - d.press.y);
        if (d.box_valid) {
            const IntRect moved{raster::sat_add(d.box.x0, dx), raster::sat_add(d.box.y0, dy),
                                raster::sat_add(d.box.x1, dx), raster::sat_add(d.box.y1, dy)};
            const auto [sx, sy] = c.host.snap_box(moved);
            dx = raster::sat_add(dx, round_offset(sx));
            dy = raster::sat_add(dy, round_offset(sy));
        }
        if (m.shift) {
            if (std::abs(std::int64_t(dx)) <= std::abs(std::int64_t(dy)))
                dx = 0;
            else
                dy = 0;
        }
        if (dx == d.dx && dy == d.dy) return;
        d.dx = dx, d.dy = dy;
        c.tools.preview_move_drag(d.layer_id, dx, dy, d.had_selection);
    }
    void release(const ToolContext& c, const Modifiers&) override {
        if (!drag_) return;
        const Drag d = *drag_;
        drag_.reset();
        if (d.dx == 0 && d.dy == 0) {
            c.editing.refresh_canvas(std::nullopt);
            return;
        }
        const DocumentTab* tab = c.editing.current_tab();
        c.tools.commit_move_drag(std::string(l10n::canvas_tools().step_move),
                                 tab ? tab->selection : std::nullopt, d.dx, d.dy, d.layer_id,
                                 d.had_selection);
        shell::learn::report_lesson_event("arrange");
    }
    void cancel() override { drag_.reset(); }

  private:
    struct Drag {
        PicturePoint press;
        std::int32_t dx = 0, dy = 0;
        bool box_valid = false;  // snapping is on and the moved pixels have a box
        IntRect box;
        std::uint32_t layer_id = 0;
        bool had_selection = false;  // the selected pixels move, not the whole layer
    };
    std::optional<Drag> drag_;
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_move_layer_behaviour() {
    return std::make_unique<MoveLayer>();
}

}  // namespace corvel_app::editor
