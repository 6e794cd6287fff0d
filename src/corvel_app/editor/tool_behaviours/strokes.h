#pragma once
// The paint strokes of the brushes, the pencil, the erasers and the other stroke tools: the
// press starts a stroke (into the quick mask while it shows), the moves lay its dabs and the
// release commits one step labelled by the tool. Clone shares it.
#include <memory>

#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/tool_behaviour.h"

namespace corvel_app::editor {

class PaintStrokes : public ToolBehaviour {
  public:
    void press(const ToolContext& context, const ToolPress& press) override;
    bool dragging() const override { return stroke_ != nullptr; }
    void move(const ToolContext& context, PicturePoint at, const Modifiers& modifiers) override;
    void release(const ToolContext& context, const Modifiers& modifiers) override;
    bool shows_moves() const override { return false; }
    void cancel() override { stroke_.reset(); }
    // The stroke under way; none between strokes.
    const BrushStroke* stroke() const { return stroke_.get(); }

  private:
    std::unique_ptr<BrushStroke> stroke_;
};

}  // namespace corvel_app::editor
