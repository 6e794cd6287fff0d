// Shapes: a drag spans the shape's box (square with Shift, about the press point with Alt),
// shown over the picture; the release adds a new shape layer above the active one as one step.
#include "corvel_app/editor/tool_behaviours/families.h"
#include "corvel_app/editor/tool_behaviours/two_point_drag.h"
#include "l10n/live_texts.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

class Shape final : public TwoPointDrag {
  public:
    Shape() : TwoPointDrag(true) {}
    void overlay(CanvasOverlay& o) const override {
        if (const std::optional<Drag>& d = drag())
            o.drag_box = drag_rect_normalize(d->start, d->current, false, false);
    }

  private:
    // The box when it is 2 pixels wide or high; a line keeps the press and release points, so
    // it keeps its direction.
    void lay(const ToolContext& c, const Drag& d, const Modifiers& m) override {
        const bool line =
            c.tools.tool_settings().shape_kind == std::uint8_t(records::ShapeKind::line);
        std::array<double, 4> r = drag_rect_normalize(d.start, d.current, m.shift && !line, m.alt);
        if (!(r[2] - r[0] >= 2 || r[3] - r[1] >= 2)) return;
        if (line) r = {d.start.x, d.start.y, d.current.x, d.current.y};
        const DocumentTab* tab = c.editing.current_tab();
        c.tools.commit_shape_drag(std::string(l10n::live().shape_layer),
                                  c.tools.shape_from_options(r[0], r[1], r[2], r[3]),
                                  tab ? tab->active_layer : std::nullopt);
        shell::learn::report_lesson_event("shape");
    }
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_shape_behaviour() {
    return std::make_unique<Shape>();
}

}  // namespace corvel_app::editor
