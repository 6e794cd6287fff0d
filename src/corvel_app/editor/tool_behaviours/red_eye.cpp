// Red eye: a drag boxes an eye, shown as an oval; the release repairs the pupil in the box on
// the active layer as one step. A click without a drag takes a box of the options' size.
#include "corvel_app/ops/red_eye.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/tool_behaviours/families.h"
#include "l10n/draw_tool_texts.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

class RedEye final : public ToolBehaviour {
  public:
    void press(const ToolContext&, const ToolPress& p) override { drag_ = Drag{p.at, p.at}; }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext&, PicturePoint at, const Modifiers&) override {
        if (drag_) drag_->current = at;
    }
    void release(const ToolContext& c, const Modifiers&) override {
        if (!drag_) return;
        const Drag d = *drag_;
        drag_.reset();
        const DocumentTab* tab = c.editing.current_tab();
        if (!tab || !tab->active_layer) return;
        c.tools.remove_red_eye(std::string(l10n::draw_tools().step_remove_red_eye),
                               ops::red_eye_box({d.start.x, d.start.y}, {d.current.x, d.current.y},
                                                c.tools.tool_settings().brush_size),
                               *tab->active_layer);
        shell::learn::report_lesson_event("spots");
    }
    void overlay(CanvasOverlay& o) const override {
        if (!drag_) return;
        o.marquee = drag_rect_normalize(drag_->start, drag_->current, false, false);
        o.marquee_oval = true;
    }
    void cancel() override { drag_.reset(); }

  private:
    struct Drag {
        PicturePoint start, current;
    };
    std::optional<Drag> drag_;
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_red_eye_behaviour() {
    return std::make_unique<RedEye>();
}

}  // namespace corvel_app::editor
