#include "corvel_app/editor/commands/canvas_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/canvas_tool_texts.h"
#include "tools/tool_table.h"

namespace corvel_app::editor {

namespace {

PicturePoint to_picture(const CanvasInput& e, double x, double y) {
    if (canvas::view::TileCanvas* c = e.show.canvas) {
        const canvas::view::Point p = c->view_to_picture_point(x, y);
        return {p.x, p.y};
    }
    return {x, y};
}

// What a press does before the tool's own: liquify takes every press while it runs, a press on a
// ruler draws a guide, and a press on or beside a transform frame drags or applies it. True when
// one of them took it.
bool press_taken_before_the_tool(const CanvasInput& e, const PressEvent& press, PicturePoint at) {
    const CanvasToolsState& part = e.tools.held();
    const Modifiers& m = press.modifiers;
    if (part.liquify) {
        // No other tool acts while liquify runs.
        e.tools.start_liquify_dabs(at);
        return true;
    }
    if (e.tools.current_preferences().rulers && !e.tools.current_preferences().lock_guides) {
        if (press.y < 20) {
            e.tools.begin_gesture(GuideDrag{at.y, false});
            return true;
        }
        if (press.x < 20) {
            e.tools.begin_gesture(GuideDrag{at.x, true});
            return true;
        }
    }
    if (part.transform) {
        if (std::optional<Handle> h = e.tools.hit_transform_handle(at))
            e.tools.begin_gesture(TransformDrag{*h, part.transform->quad, at, m.ctrl || m.super});
        else
            e.tools.apply_transform();  // a click beside the frame applies it
        return true;
    }
    return false;
}

// The press of the active tool on the shown tab: every family's behaviour takes it.
void press_with_tool(const CanvasInput& e, const PressEvent& press, PicturePoint at) {
    e.tools.press_tool_behaviour({at, press.x, press.y, press.clicks, press.modifiers});
}

}  // namespace

void canvas_press(const CanvasInput& e, const PressEvent& press) {
    if (!e.documents.current_tab()) return;
    const CanvasToolsState& part = e.tools.held();
    const tools::ToolTraits& tool = tools::traits(e.tools.active_tool());
    const PicturePoint at = to_picture(e, press.x, press.y);
    // A held space bar lends every tool the Hand's pan, which goes before all a press of
    // another tool finishes or takes.
    if (part.space_held || tool.press == tools::Press::pan) {
        e.tools.press_family(tools::Press::pan,
                             {at, press.x, press.y, press.clicks, press.modifiers});
        e.tools.canvas_input_shown();
        return;
    }
    // A stroke released just before is still finishing behind: every tool starts from its step.
    e.tools.finish_released_stroke();
    if (!press_taken_before_the_tool(e, press, at)) press_with_tool(e, press, at);
    e.tools.canvas_input_shown();
}

void canvas_middle_press(CanvasTools& tools, double x, double y) {
    tools.begin_view_pan(x, y);
}

void canvas_wheel(CanvasViewPart& view, const WheelEvent& w) {
    const double dx = w.in_lines ? w.dx * 20 : w.dx, dy = w.in_lines ? w.dy * 20 : w.dy;
    const Modifiers& m = w.modifiers;
    view.move_canvas_view([&](canvas::view::TileCanvas& c) {
        if (m.ctrl || m.alt || m.super) {
            c.change_view(
                c.zoom_about_point(c.view.transform.zoom * std::exp(0.0035 * dy), w.x, w.y),
                std::nullopt, std::nullopt);
        } else if (std::isfinite(dx) && std::isfinite(dy)) {
            canvas::view::ViewTransform t = c.view.transform;
            t.pan_x += dx;
            t.pan_y += dy;
            c.change_view(t, std::nullopt, std::nullopt);
        }
    });
}

void canvas_pinch(CanvasViewPart& view, double x, double y, double delta) {
    if (!std::isfinite(delta)) return;
    view.move_canvas_view([&](canvas::view::TileCanvas& c) {
        c.change_view(c.zoom_about_point(c.view.transform.zoom * (delta + 1), x, y), std::nullopt,
                      std::nullopt);
    });
}

std::optional<Tool> tool_for_letter(char letter, Tool active, bool advanced) {
    const char up = char(std::toupper(static_cast<unsigned char>(letter)));
    std::vector<Tool> sharing;
    for (const tools::ToolTraits& t : tools::tool_table())
        if (t.shortcut == up) sharing.push_back(t.tool);
    if (sharing.empty()) return std::nullopt;
    Tool choice = sharing.front();
    if (auto it = std::find(sharing.begin(), sharing.end(), active); it != sharing.end())
        choice = std::next(it) == sharing.end() ? sharing.front() : *std::next(it);
    if (!advanced && !is_basic_tool(choice)) return std::nullopt;
    return choice;
}

bool canvas_key_down(const CanvasInput& e, std::string_view key, const Modifiers& m) {
    if (key == "space") {
        e.tools.set_space_held(true);
        return false;
    }
    if (m.ctrl || m.super) return false;
    if (e.tools.key_tool_behaviour(key, m)) return true;
    const auto& t = l10n::canvas_tools();
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        const float value = key[0] == '0' ? 1.0f : float(key[0] - '0') / 10;
        if (tool_is(e.tools.active_tool(), tools::kind::opacity)) {
            // The options bar shows the new number with the toast, not at the next pointer move.
            e.tools.change_tool_settings(
                [value](tools::ToolSettings& s) { s.brush_opacity = value; });
            const std::string pct = std::to_string(int(std::lround(value * 100)));
            e.documents.notice(
                {l10n::fill_placeholders(t.opacity_value, {{"value", pct}}), false, {}, {}});
        } else if (DocumentTab* tab = e.documents.current_tab(); tab && tab->active_layer) {
            set_layer_opacity(e.documents, std::string(t.step_opacity), *tab->active_layer, value);
        }
        return true;
    }
    if (key == "[" || key == "]") {
        const double f = key == "[" ? 0.8695652 : 1.15;
        // The active tool's own size range holds, the brush's for a tool without a size.
        const tools::NumberOption& size = tools::size_option(e.tools.active_tool());
        e.tools.change_tool_settings([&size, f](tools::ToolSettings& settings) {
            tools::write_number(settings, size, std::round(tools::shown_value(settings, size) * f));
        });
        return true;
    }
    if (key == "left" || key == "right" || key == "up" || key == "down") {
        const std::int32_t step = m.shift ? 10 : 1;
        const std::int32_t dx = key == "left" ? -step : key == "right" ? step : 0;
        const std::int32_t dy = key == "up" ? -step : key == "down" ? step : 0;
        DocumentTab* tab = e.documents.current_tab();
        if (tab && tab->active_layer) {
            raster::Document doc = tab->document().shallow_clone();
            if (ops::offset_layer(doc, *tab->active_layer, dx, dy))
                e.documents.commit_coalesced(coalescing_key(1, *tab->active_layer),
                                             std::string(t.step_move), std::move(doc));
        }
        return true;
    }
    if (m.shift || m.alt || key.size() != 1) return false;
    if (std::optional<Tool> choice = tool_for_letter(
            key[0], e.tools.active_tool(), e.tools.current_preferences().shell_fields.advanced)) {
        e.tools.select_tool(*choice);
        return true;
    }
    return false;
}

void canvas_key_up(CanvasTools& tools, std::string_view key) {
    if (key != "space") return;
    tools.set_space_held(false);
}

}  // namespace corvel_app::editor
