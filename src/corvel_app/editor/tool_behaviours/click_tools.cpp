// The tools whose press does its whole work at once on the point: they keep no state.
#include <optional>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

namespace {

// Where a zoom's animation starts; none while the application's animations are off.
std::optional<canvas::view::MonoTime> animation_start(const ToolContext& c) {
    if (c.ports.animations_off && c.ports.animations_off()) return std::nullopt;
    return canvas::view::mono_time(c.editing.now());
}

}  // namespace

std::unique_ptr<ToolBehaviour> make_pick_colour_behaviour() {
    // Alt takes the second colour.
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.tools.pick_colour_at(p.at.x, p.at.y, !p.modifiers.alt);
    });
}

std::unique_ptr<ToolBehaviour> make_fill_behaviour() {
    return std::make_unique<ClickBehaviour>(
        [](const ToolContext& c, const ToolPress& p) { c.tools.fill_at(p.at.x, p.at.y); });
}

std::unique_ptr<ToolBehaviour> make_erase_similar_behaviour() {
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.tools.erase_similar_colour(p.at.x, p.at.y);
    });
}

std::unique_ptr<ToolBehaviour> make_wand_behaviour() {
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        c.selection.wand_select_at(
            p.at, press_selection_mode(p.modifiers, c.tools.tool_settings().selection_mode));
    });
}

std::unique_ptr<ToolBehaviour> make_text_behaviour() {
    return std::make_unique<ClickBehaviour>(
        [](const ToolContext& c, const ToolPress& p) { c.tools.text_tool_click(p.at.x, p.at.y); });
}

std::unique_ptr<ToolBehaviour> make_zoom_behaviour() {
    // Alt zooms out; about the pressed point of the view.
    return std::make_unique<ClickBehaviour>([](const ToolContext& c, const ToolPress& p) {
        if (c.canvas)
            c.canvas->zoom_step(p.modifiers.alt ? -1 : 1, p.view_x, p.view_y, animation_start(c));
    });
}

}  // namespace corvel_app::editor
