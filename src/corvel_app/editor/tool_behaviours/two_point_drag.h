#pragma once
// A drag that keeps its press point and where the pointer is now, for the families whose
// release lays what the two span (a gradient's line, a shape's box, a patch's offset).
#include <optional>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor {

class TwoPointDrag : public ToolBehaviour {
  public:
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers&) override {
        if (drag_) drag_->current = placed(c, at);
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
    // The drag ends here: what it spanned, none when none was under way.
    std::optional<Drag> take() {
        std::optional<Drag> d = drag_;
        drag_.reset();
        return d;
    }
    const std::optional<Drag>& drag() const { return drag_; }

  private:
    PicturePoint placed(const ToolContext& c, PicturePoint at) const {
        return snaps_ ? c.host.snap_point(at) : at;
    }

    bool snaps_;
    std::optional<Drag> drag_;
};

}  // namespace corvel_app::editor
