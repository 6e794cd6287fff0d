// The canvas tools as a whole: the choice of the active tool wherever it comes from, the ends
// and resets of what the tools hold between events, and the pixels the sampling tools read.
#include "corvel_app/editor/canvas_tools.h"

#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/refresh.h"
#include "raster/composite.h"

namespace corvel_app::editor {

void refuse_tool(DocumentEditing& editing, std::string_view why) {
    editing.notice(ToastRequest{std::string(why), true, {}, {}});
}

CanvasTools::CanvasTools(CanvasToolsServices services) : s_(std::move(services)) {}

void CanvasTools::select_tool(Tool chosen) {
    finish_released_stroke();
    using tools::Press;
    const Press now = tools::traits(tool_state_.tool()).press, next = tools::traits(chosen).press;
    if (now == Press::crop && next != Press::crop) held_.crop_box.reset();
    if (next != Press::polygon) held_.polygon_points.clear();
    tool_state_.set_tool(chosen);
    const DocumentTab* tab = s_.editing.current_tab();
    if (next == Press::crop && !held_.crop_box && tab)
        held_.crop_box =
            CropBox{0, 0, double(tab->document().width), double(tab->document().height), 0};
    held_.focus_canvas_pending = true;
    // A painting tool's big strokes cover the picture reduced to the level shown.
    if (next == Press::stroke && tab) {
        reduce_ahead(s_.show, tab->id,
                     std::make_shared<const raster::Document>(tab->document().shallow_clone()));
    }
    // The crop frame and the corners may have come or gone with the tool.
    s_.changes.announce(ChangeKind::tool | ChangeKind::overlay);
}

void CanvasTools::end_canvas_tools() {
    finish_released_stroke();
    held_.gesture.reset();
    held_.behaviours.cancel_all();
    held_.gesture_active = false;
    held_.middle_pan = false;
    held_.crop_box.reset();
    held_.transform.reset();
    held_.polygon_points.clear();
    held_.liquify.reset();
    // A move's preview ends with its drag.
    held_.move_preview.reset();
}

void CanvasTools::reset_tool_states() {
    s_.editing.drop_preview();
    end_canvas_tools();
    if (CanvasPort* canvas = s_.ports.canvas) {
        canvas->drop_drawn_tiles();
        if (const DocumentTab* tab = s_.editing.current_tab())
            if (const TabView& view = s_.views.of(tab->id); view.saved_view)
                canvas->restore_view_state(*view.saved_view);
        canvas->refresh(std::nullopt);
    }
    held_.focus_canvas_pending = true;
    // Another picture, its view and its tools: every view looks again.
    s_.changes.announce(Change::everything());
}

void CanvasTools::take_history_source(std::uint32_t tab, const raster::Document& picture) {
    history_sources_.of(tab) = picture.shallow_clone();
}

void CanvasTools::clear_tool_previews() {
    s_.editing.drop_preview();
    held_.transform.reset();
    held_.crop_box.reset();
    if (s_.ports.canvas) s_.ports.canvas->refresh(std::nullopt);
    // Undo and redo also bring back a selection and the panels' state of their step.
    s_.changes.announce(ChangeKind::picture | ChangeKind::overlay | ChangeKind::selection |
                        step_change_kinds);
}

void CanvasTools::drop_tool_previews() {
    // Undo and redo refill the text box from the layer.
    s_.host->drop_text_input();
    clear_tool_previews();
}

ToolContext CanvasTools::tool_context() {
    return {s_.editing, *this, s_.host->selection_paths(), *s_.host, s_.show.canvas,
            s_.ports,   zoom()};
}

bool CanvasTools::press_tool_behaviour(const ToolPress& press) {
    return press_family(tools::traits(active_tool()).press, press);
}

bool CanvasTools::press_family(tools::Press family, const ToolPress& press) {
    ToolBehaviour* b = held_.behaviours.of(family);
    if (!b) return false;
    b->press(tool_context(), press);
    if (b->dragging()) held_.gesture_active = true;
    return true;
}

bool CanvasTools::key_tool_behaviour(std::string_view key, const Modifiers& modifiers) {
    ToolBehaviour* b = held_.behaviours.of(tools::traits(active_tool()).press);
    return b && b->key(tool_context(), key, modifiers);
}

double CanvasTools::zoom() const {
    return s_.show.canvas ? s_.show.canvas->view.transform.zoom : 1;
}

std::optional<raster::TiledImage> CanvasTools::sample_source() {
    const DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return std::nullopt;
    const raster::Document& d = tab->document();
    if (tab->active_layer && !tool_settings_.sample_all_layers)
        if (const raster::Layer* l = raster::find_layer_by_id(d, *tab->active_layer))
            if (const raster::TiledImage* img = l->content_image()) return *img;
    return raster::composite_all(d);
}

}  // namespace corvel_app::editor
