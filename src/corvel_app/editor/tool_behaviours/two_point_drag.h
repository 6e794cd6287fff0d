#pragma once
// A drag that keeps its press point and where the pointer is now, for the families whose
// release lays what the two span (a gradient's line, a shape's box, a patch's offset).
#include <optional>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor {

class TwoPointDrag : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override { begin(c, p.at); }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers&) override {
        if (drag_) drag_->current = placed(c, at);
    }
    void release(const ToolContext& c, const Modifiers& m) override {
        if (const std::optional<Drag> d = take()) lay(c, *d, m);
    }
    void cancel() override { drag_.reset(); }

  protected:
    struct Drag {
        PicturePoint start, current;
    };
    // `snaps`: both points go to the nearest guide, grid line or edge while snapping is on.
    explicit TwoPointDrag(bool snaps) : snaps_(snaps) {}
    void begin(const ToolContext& c, PicturePoint at) {
        const PicturePoint s = placed(c, at);
        drag_ = Drag{s, s};
    }
    // What the released drag spanned makes its step here.
    virtual void lay(const ToolContext& context, const Drag& drag, const Modifiers& modifiers) = 0;
    const std::optional<Drag>& drag() const { return drag_; }
    // The drag drawn over the picture as a line from the press point to the pointer.
    void show_line(CanvasOverlay& o) const {
        if (drag_)
            o.drag_line = {
                {{drag_->start.x, drag_->start.y}, {drag_->current.x, drag_->current.y}}};
    }

  private:
    std::optional<Drag> take() {
        std::optional<Drag> d = drag_;
        drag_.reset();
        return d;
    }
    PicturePoint placed(const ToolContext& c, PicturePoint at) const {
        return snaps_ ? c.host.snap_point(at) : at;
    }

    bool snaps_;
    std::optional<Drag> drag_;
};

}  // namespace corvel_app::editor
