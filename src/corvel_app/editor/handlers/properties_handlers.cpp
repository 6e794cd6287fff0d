// The properties panel's own editor operation: repainting a pattern fill in the working colours.
#include "corvel_app/editor/handlers/properties_handlers.h"

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/ops_live/fill_layers.h"
#include "l10n/edit_texts.h"
#include "l10n/layers_panel_texts.h"

namespace corvel_app::editor::handlers {

void set_fill_pattern(DocumentEditing& editor, const tools::ToolState& colours, std::uint32_t id,
                      std::uint8_t kind) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    // The change is built in a clone and reaches the tab only through commit_document, so a
    // refusal below just drops the clone.
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(id);
    // An unknown id, another kind of layer, an empty fill and a fill that is no pattern all end as
    // a null `pattern`, which one test then refuses.
    const auto* content = layer ? std::get_if<raster::FillContent>(&layer->kind) : nullptr;
    const auto* pattern =
        content && content->fill ? std::get_if<raster::PatternFill>(content->fill.get()) : nullptr;
    // Ids come back after undo: a stale id must not turn another layer into a pattern.
    if (!pattern) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    const tools::RgbColour& m = colours.main_colour();
    const tools::RgbColour& s = colours.second_colour();
    const actions::Colours c = actions::mode_colours(doc, {m.r, m.g, m.b}, {s.r, s.g, s.b});
    // The range is tested before the cast, so a kind of 7 becomes 0.
    const auto pattern_kind = ops::PatternKind(kind <= 3 ? kind : 0);
    raster::PatternFill tile = ops::build_pattern_tile(doc.pool, doc.mode, doc.depth, pattern_kind,
                                                       c.main, c.second, pattern->scale);
    // `pattern` points into the fill replaced here, so its scale has to be read before this line.
    // The Fill is shared as const, hence a new one instead of a change in place.
    layer->kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(tile))};
    editor.commit_document(std::string(l10n::layers_panel().change_fill), std::move(doc),
                           {tab->active_layer, tab->selection}, std::nullopt);
}

}  // namespace corvel_app::editor::handlers
