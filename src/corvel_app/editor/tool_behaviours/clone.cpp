// Clone: Alt and a press set the source where the pointer is; any other press starts a paint
// stroke from it.
#include <algorithm>
#include <cmath>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/tool_behaviours/families.h"
#include "corvel_app/editor/tool_behaviours/strokes.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/pixel_layout.h"

namespace corvel_app::editor {

namespace {

std::int32_t source_pixel(double v) {
    if (std::isnan(v)) return 0;
    return raster::sat_i32(std::int64_t(std::clamp(std::floor(v), -9e18, 9e18)));
}

class Clone final : public PaintStrokes {
  public:
    void press(const ToolContext& c, const ToolPress& p) override {
        if (!p.modifiers.alt) {
            PaintStrokes::press(c, p);
            return;
        }
        c.tools.set_clone_source({source_pixel(p.at.x), source_pixel(p.at.y)});
        c.editing.notice({std::string(l10n::canvas_tools().source_set), false, {}, {}});
    }
};

}  // namespace

std::unique_ptr<ToolBehaviour> make_clone_behaviour() {
    return std::make_unique<Clone>();
}

}  // namespace corvel_app::editor
