// Gradient: a drag draws the line, shown over the picture; the release lays the gradient from
// the working colours on the active layer (or its mask) as one step, inside the selection.
#include <cmath>

#include "corvel_app/editor/tool_behaviours/families.h"
#include "corvel_app/editor/tool_behaviours/two_point_drag.h"
#include "l10n/draw_tool_texts.h"

namespace corvel_app::editor {

namespace {

class Gradient final : public TwoPointDrag {
  public:
    Gradient() : TwoPointDrag(true) {}
    void overlay(CanvasOverlay& o) const override { show_line(o); }

  private:
    // A drag shorter than a pixel, or a tab without an active layer, lays nothing.
    void lay(const ToolContext& c, const Drag& d, const Modifiers&) override {
        const DocumentTab* tab = c.editing.current_tab();
        if (!tab || !tab->active_layer) return;
        if (!(std::hypot(d.current.x - d.start.x, d.current.y - d.start.y) >= 1)) return;
        const tools::ToolSettings& settings = c.tools.tool_settings();
        auto [main, second] = c.tools.mode_colours();
        ops::GradientSpec s;
        s.main = std::move(main);
        s.second = std::move(second);
        s.selection = tab->selection;
        s.x0 = d.start.x, s.y0 = d.start.y, s.x1 = d.current.x, s.y1 = d.current.y;
        s.layer_id = *tab->active_layer;
        s.opacity = settings.brush_opacity;
        s.fade_out = settings.gradient_fade;
        s.edit_mask = c.host.mask_editing();
        s.kind = settings.gradient_shape <= 2 ? ops::GradientKind(settings.gradient_shape)
                                              : ops::GradientKind::linear;
        c.tools.commit_gradient_drag(std::string(l10n::draw_tools().step_gradient), std::move(s));
    }
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_gradient_behaviour() {
    return std::make_unique<Gradient>();
}

}  // namespace corvel_app::editor
