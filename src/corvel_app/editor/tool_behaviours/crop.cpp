// Crop: a drag of the frame's corner, edge or inside reshapes or moves it (Shift keeps its
// proportions), a press outside draws a new frame from the press point, and a frame left under
// 2 pixels wide or high at the release takes the whole picture again. The frame itself stays with
// the canvas tools, which the options bar, the overlay and Enter's commit read.
#include <utility>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

namespace {

const std::optional<CropBox>& frame(const ToolContext& c) {
    return std::as_const(c.tools).held().crop_box;
}

class Crop final : public ToolBehaviour {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        if (!frame(c)) c.tools.crop_box_to_picture_size();
        if (!frame(c)) return;
        if (std::optional<Handle> h = c.tools.hit_crop_handle(p.at)) {
            drag_ = Drag{*h, *frame(c), p.at};
            return;
        }
        // A new frame from the press point, dragged by its bottom-right corner.
        const CropBox fresh{p.at.x, p.at.y, p.at.x, p.at.y, frame(c)->angle};
        c.tools.set_crop_frame(fresh);
        drag_ = Drag{{Handle::corner, 2}, fresh, p.at};
    }
    bool dragging() const override { return drag_.has_value(); }
    void move(const ToolContext& c, PicturePoint at, const Modifiers& m) override {
        if (!drag_) return;
        c.tools.set_crop_frame(c.tools.box_after_drag(
            drag_->handle, drag_->box_at_press, drag_->press, c.host.snap_point(at), m.shift));
    }
    void release(const ToolContext& c, const Modifiers&) override {
        if (!drag_) return;
        drag_.reset();
        const std::optional<CropBox>& b = frame(c);
        if (b && (b->right - b->left < 2 || b->bottom - b->top < 2))
            c.tools.crop_box_to_picture_size();
    }
    void cancel() override { drag_.reset(); }

  private:
    struct Drag {
        Handle handle;
        CropBox box_at_press;
        PicturePoint press;
    };
    std::optional<Drag> drag_;
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_crop_behaviour() {
    return std::make_unique<Crop>();
}

}  // namespace corvel_app::editor
