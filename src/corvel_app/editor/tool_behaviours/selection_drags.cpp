// The selection tools that drag: the marquee boxes a rectangle or an oval (square with Shift,
// about the press with Alt), the lasso draws a free outline, and Select by painting grows the
// selection dab by dab (Alt shrinks it). Each release is one step; a click of the marquee or the
// lasso without a drag deselects.
#include "corvel_app/editor/tool_behaviours/selection_drags.h"

#include <cmath>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/selection_outline.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tool_behaviours/families.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

// An empty selection passed as the change is what clears the current one, kept as one step under
// the deselect label. The callers check for mode 0 first, so a click meant to add to or cut from
// the selection leaves it alone.
void deselect_by_click(const ToolContext& c) {
    c.selection.apply_selection_change(std::string(l10n::canvas_tools().step_deselect),
                                       std::nullopt);
}

// The mode comes from the keys held at the press together with the options' own mode, and the
// drags store it. Letting go of a key halfway therefore does not change how the finished shape
// combines.
std::uint8_t pressed_mode(const ToolContext& c, const ToolPress& p) {
    return press_selection_mode(p.modifiers, c.tools.tool_settings().selection_mode);
}

class Marquee final : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        const PicturePoint s = c.host.snap_point(p.at);
        // Both points start at the same snapped place, so a release without a move gives a box of
        // no size, which release takes for a click.
        drag_ = Drag{s, s, pressed_mode(c, p), oval(c)};
    }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers&) override {
        if (!drag_) return;
        drag_->current = c.host.snap_point(at);
        // Read again at each move, so the shape on show follows a change of the active tool during
        // the drag.
        drag_->oval = oval(c);
    }
    void release(const ToolContext& c, const Modifiers& m) override {
        if (!drag_) return;
        const Drag d = *drag_;
        // The drag ends before anything else happens, so the early returns below leave none behind
        // and dragging() is already false while the selection changes.
        drag_.reset();
        const bool plain = d.mode == 0;
        // Shift and Alt constrain the box only in mode 0. In the other modes the box stays as
        // dragged, whatever keys are down at the release.
        const auto r = drag_rect_normalize(d.start, d.current, plain && m.shift, plain && m.alt);
        // A box under one pixel on either side counts as a click: from (10, 10) to (40, 10.5)
        // without keys it is 30 wide but 0.5 high, so mode 0 deselects and another mode changes
        // nothing.
        if (r[2] - r[0] < 1 || r[3] - r[1] < 1) {
            if (plain) deselect_by_click(c);
            return;
        }
        const IntRect picture = c.selection.shown_picture_rect();
        const bool anti_alias = c.tools.tool_settings().anti_alias;
        Selection shape = oval(c) ? raster::mask_from_ellipse(r[0], r[1], r[2], r[3], anti_alias,
                                                              c.host.tile_pool(), picture)
                                  : raster::mask_from_rect(r[0], r[1], r[2], r[3], anti_alias,
                                                           c.host.tile_pool(), picture);
        c.selection.commit_selection(std::move(shape), d.mode);
    }
    void overlay(CanvasOverlay& o) const override {
        if (!drag_) return;
        o.marquee = drag_rect_normalize(drag_->start, drag_->current, false, false);
        o.marquee_oval = drag_->oval;
    }
    void cancel() override { drag_.reset(); }

  private:
    static bool oval(const ToolContext& c) {
        return tool_is(c.tools.active_tool(), tools::kind::oval);
    }
    struct Drag {
        PicturePoint start, current;
        std::uint8_t mode = 0;
        bool oval = false;  // the tool the drag shows, as at its last event
    };
    std::optional<Drag> drag_;
};

// Collects the pointer's points unsnapped and leaves the outline's rules to the shared functions
// below.
class Lasso final : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        // The press point is the first corner, so a click leaves an outline of one point, too few
        // to close.
        drag_ = LassoDrag{{p.at}, pressed_mode(c, p)};
    }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers&) override {
        if (drag_) extend_lasso(*drag_, at, c.zoom);
    }
    void release(const ToolContext& c, const Modifiers&) override {
        if (!drag_) return;
        // Moving the value out does not empty the optional, so the reset after it is what ends the
        // drag.
        const LassoDrag d = std::move(*drag_);
        drag_.reset();
        close_lasso(c, d);
    }
    void overlay(CanvasOverlay& o) const override {
        if (drag_) lasso_overlay(*drag_, o);
    }
    void cancel() override { drag_.reset(); }

  private:
    std::optional<LassoDrag> drag_;
};

// The dabs work on a selection held by the drag, and the release hands it over as one step, so a
// cancel has only to drop it.
class PaintSelection final : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        const DocumentTab* tab = c.editing.current_tab();
        // No drag begins without a document, and the later events then find drag_ empty and do
        // nothing.
        if (!tab) return;
        // Without a selection the painting starts from a mask filled with 0, nothing selected, so
        // the first dabs build it up from there.
        drag_ = Drag{tab->selection ? *tab->selection
                                    : raster::TiledImage::new_mask_filled(c.host.tile_pool(), 0),
                     p.modifiers.alt};
        // The press lays a dab of its own, so a click without a move also paints. Alt counts as at
        // the press for the whole drag.
        c.selection.paint_selection_dab(drag_->live, drag_->shrink, p.at);
    }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers&) override {
        if (drag_) c.selection.paint_selection_dab(drag_->live, drag_->shrink, at);
    }
    void release(const ToolContext& c, const Modifiers&) override {
        if (!drag_) return;
        // Taken out before the reset, which would destroy it along with the drag.
        Selection live = std::move(drag_->live);
        drag_.reset();
        c.selection.apply_selection_change(
            std::string(l10n::canvas_tools().step_select_by_painting), std::move(live));
        shell::learn::report_lesson_event("select");
    }
    void overlay(CanvasOverlay& o) const override {
        // Worked out afresh from the painted selection at each call, so the outline keeps up with
        // the dabs.
        if (drag_)
            o.selection_outline =
                std::make_shared<const SelectionOutline>(compute_selection_outline(drag_->live));
    }
    void cancel() override { drag_.reset(); }

  private:
    struct Drag {
        Selection live;  // the selection as painted so far
        bool shrink = false;
    };
    std::optional<Drag> drag_;
};

}  // namespace

// The distance is measured from the last point kept, not the last event, so slow small moves add
// up until one is taken. At zoom 2 a move of 0.5 picture pixels gives 1.0 and is skipped, while 1
// pixel gives 2.0 and is kept; at zoom 0.25 it takes more than 6 picture pixels.
void extend_lasso(LassoDrag& d, PicturePoint at, double zoom) {
    if (d.points.empty() ||
        std::hypot(at.x - d.points.back().x, at.y - d.points.back().y) * zoom > 1.5)
        d.points.push_back(at);
}

void close_lasso(const ToolContext& c, const LassoDrag& d) {
    // Three points are the fewest that enclose an area. A shorter outline in a mode other than 0
    // falls through both branches and leaves the selection as it is.
    if (d.points.size() > 2) {
        std::vector<raster::PointF> poly;
        for (const PicturePoint& p : d.points) poly.push_back({p.x, p.y});
        c.selection.commit_selection(
            raster::mask_from_polygon(poly, c.tools.tool_settings().anti_alias, c.host.tile_pool(),
                                      c.selection.shown_picture_rect()),
            d.mode);
    } else if (d.mode == 0) {
        deselect_by_click(c);
    }
}

void lasso_overlay(const LassoDrag& d, CanvasOverlay& o) {
    // Cleared first, so the path holds this drag's points only and does not grow when the same
    // overlay is filled again.
    o.outline_path.clear();
    for (const PicturePoint& p : d.points) o.outline_path.push_back({p.x, p.y});
}

std::unique_ptr<ToolBehaviour> make_marquee_behaviour() {
    return std::make_unique<Marquee>();
}

std::unique_ptr<ToolBehaviour> make_lasso_behaviour() {
    return std::make_unique<Lasso>();
}

std::unique_ptr<ToolBehaviour> make_paint_selection_behaviour() {
    return std::make_unique<PaintSelection>();
}

}  // namespace corvel_app::editor
