// Patch: with a selection a drag pulls it onto the source, the line shown over the picture, and
// the release patches the selected pixels of the active layer from it as one step. Without a
// selection the press draws the area to patch with the lasso's drag instead.
#include "corvel_app/ops/patch.h"
#include "corvel_app/editor/tool_behaviours/families.h"
#include "corvel_app/editor/tool_behaviours/two_point_drag.h"
#include "l10n/draw_tool_texts.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

class Patch final : public TwoPointDrag {
  public:
    Patch() : TwoPointDrag(false) {}
    void press(const ToolContext& c, const ToolPress& p) override {
        const DocumentTab* tab = c.editing.current_tab();
        if (tab && tab->selection) {
            begin(c, p.at);
            return;
        }
        // The lasso's drag is still the canvas tools' own.
        c.tools.begin_gesture(LassoDrag{{p.at}, 0});
    }
    void overlay(CanvasOverlay& o) const override { show_line(o); }

  private:
    void lay(const ToolContext& c, const Drag& d, const Modifiers&) override {
        const DocumentTab* tab = c.editing.current_tab();
        const ops::PatchOffset o =
            ops::patch_offset({d.start.x, d.start.y}, {d.current.x, d.current.y});
        if (tab && tab->selection && tab->active_layer && (o.dx != 0 || o.dy != 0)) {
            c.tools.commit_patch_drag(std::string(l10n::draw_tools().step_patch), *tab->selection,
                                      *tab->active_layer, o.dx, o.dy);
            shell::learn::report_lesson_event("spots");
        }
    }
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_patch_behaviour() {
    return std::make_unique<Patch>();
}

}  // namespace corvel_app::editor
