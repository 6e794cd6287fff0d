#include "corvel_app/editor/overlay.h"

#include <algorithm>

namespace corvel_app::editor {

const std::vector<records::Guide>& cached_guides(GuideCache& cache, const raster::Document& doc) {
    const raster::SharedBytes* found = nullptr;
    for (const raster::ImageResource& r : doc.kept_resources)
        if (r.id == records::kDocExtraResource && r.bytes) found = &r.bytes;
    const void* key = found ? found->get() : nullptr;
    if (key == cache.bytes) return cache.guides;
    cache.bytes = key;
    cache.keep = found ? *found : nullptr;
    cache.guides.clear();
    if (found)
        if (auto extra = records::parse_doc_extra(**found)) cache.guides = std::move(extra->guides);
    return cache.guides;
}

CanvasOverlay build_canvas_overlay(const Editor& editor, OverlayState& state,
                                   const OverlayPreferences& prefs) {
    CanvasOverlay o;
    o.pixel_grid = prefs.pixel_grid;
    o.rulers = prefs.rulers;
    o.ants_phase = state.ants_phase;
    const raster::Document* doc = editor.shown_document();
    if (!doc) return o;
    o.has_document = true;
    o.picture = {0, 0, double(doc->width), double(doc->height)};
    o.pointer = state.pointer;
    o.brush_outline = prefs.brush_outline && state.brush_tool;
    o.brush_size = state.brush_size;
    o.brush_hardness = state.brush_hardness;
    if (prefs.grid) o.grid = double(std::max<std::uint32_t>(prefs.grid_size, 2));
    if (prefs.guides) o.guides = cached_guides(state.guides, *doc);
    const auto& tabs = editor.tabs;
    if (editor.active_tab && *editor.active_tab < tabs.size()) {
        const Editor::Tab& tab = tabs[*editor.active_tab];
        if (!tab.quick_mask) o.selection_outline = cached_selection_outline(state.outline, tab);
    }
    return o;
}

}  // namespace corvel_app::editor
