// The canvas tools as a whole: the choice of the active tool wherever it comes from, the ends
// and resets of what the tools hold between events, and the pixels the sampling tools read.
#include "corvel_app/editor/canvas_tools.h"

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paint_stroke.h"
#include "raster/composite.h"

namespace corvel_app::editor {

void select_tool(Editor& editor, Tool chosen) {
    finish_released_stroke(editor);
    using tools::Press;
    const Press now = tools::traits(editor.tool_state().tool()).press,
                next = tools::traits(chosen).press;
    if (now == Press::crop && next != Press::crop) editor.canvas_tools_part().crop_box.reset();
    if (next != Press::polygon) editor.canvas_tools_part().polygon_points.clear();
    editor.tool_state().set_tool(chosen);
    if (next == Press::crop && !editor.canvas_tools_part().crop_box)
        if (const Editor::Tab* tab = editor.current_tab())
            editor.canvas_tools_part().crop_box =
                CropBox{0, 0, double(tab->document().width), double(tab->document().height), 0};
    editor.canvas_tools_part().focus_canvas_pending = true;
    // A painting tool's big strokes cover the picture reduced to the level shown.
    const Editor::Tab* tab = editor.current_tab();
    if (next == Press::stroke && tab) {
        reduce_ahead(editor.canvas_show(), tab->id,
                     std::make_shared<const raster::Document>(tab->document().shallow_clone()));
    }
    // The crop frame and the corners may have come or gone with the tool.
    editor.announce(ChangeKind::tool | ChangeKind::overlay | ChangeKind::window);
}

void end_canvas_tools(Editor& editor) {
    finish_released_stroke(editor);
    editor.canvas_tools_part().gesture.reset();
    editor.canvas_tools_part().gesture_active = false;
    editor.canvas_tools_part().middle_pan = false;
    editor.canvas_tools_part().crop_box.reset();
    editor.canvas_tools_part().transform.reset();
    editor.canvas_tools_part().polygon_points.clear();
    editor.canvas_tools_part().liquify.reset();
}

void reset_tool_states(Editor& editor) {
    editor.preview_part().document.reset();
    end_canvas_tools(editor);
    if (editor.canvas_port()) {
        editor.canvas_port()->drop_drawn_tiles();
        if (const TabView* view = editor.shown_view(); view && view->saved_view)
            editor.canvas_port()->restore_view_state(*view->saved_view);
        editor.canvas_port()->refresh(std::nullopt);
    }
    editor.canvas_tools_part().focus_canvas_pending = true;
    // Another picture, its view and its tools: every view looks again.
    editor.announce(Change::everything());
}

void clear_tool_previews(Editor& editor) {
    editor.preview_part().document.reset();
    // Undo and redo refill the text box from the layer.
    editor.panels_view_part().drop_text_input();
    editor.canvas_tools_part().transform.reset();
    editor.canvas_tools_part().crop_box.reset();
    if (editor.canvas_port()) editor.canvas_port()->refresh(std::nullopt);
    // Undo and redo also bring back a selection and the panels' state of their step.
    editor.announce(ChangeKind::picture | ChangeKind::overlay | ChangeKind::selection |
                    ChangeKind::window);
}

std::optional<raster::TiledImage> sample_source(const Editor& editor) {
    if (!editor.active_tab || *editor.active_tab >= editor.tabs.size()) return std::nullopt;
    const Editor::Tab& tab = editor.tabs[*editor.active_tab];
    const raster::Document& d = tab.document();
    if (tab.active_layer && !editor.tool_settings().sample_all_layers)
        if (const raster::Layer* l = raster::find_layer_by_id(d, *tab.active_layer))
            if (const raster::TiledImage* img = l->content_image()) return *img;
    return raster::composite_all(d);
}

}  // namespace corvel_app::editor
