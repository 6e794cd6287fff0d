// The properties panel's own editor operations: remembering which of its sections are folded,
// and repainting a pattern fill in the working colours.
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/ops_live/fill_layers.h"
#include "l10n/edit_texts.h"
#include "l10n/layers_panel_texts.h"

namespace corvel_app::editor {

void Editor::toggle_panel_section_fold(std::uint32_t mask, bool open) {
    const auto change = [mask, open](shell::Preferences& p) {
        p.folded = panels::folded_after_toggle(p.folded, mask, open);
    };
    if (change_preferences)
        change_preferences(change);
    else
        change(preferences);
    redraw();
}

void Editor::set_fill_pattern(std::uint32_t id, std::uint8_t kind) {
    Tab* tab = current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(id);
    const auto* content = layer ? std::get_if<raster::FillContent>(&layer->kind) : nullptr;
    const auto* pattern =
        content && content->fill ? std::get_if<raster::PatternFill>(content->fill.get()) : nullptr;
    // Ids come back after undo: a stale id must not turn another layer into a pattern.
    if (!pattern) {
        show_toast(ToastRequest{std::string(l10n::edit().choose_layer_first), true, {}, {}});
        return redraw();
    }
    const auto [main, second] = mode_colours();
    const auto pattern_kind = ops::PatternKind(kind <= 3 ? kind : 0);
    raster::PatternFill tile = ops::build_pattern_tile(doc.pool, doc.mode, doc.depth, pattern_kind,
                                                       main, second, pattern->scale);
    layer->kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(tile))};
    commit_document(std::string(l10n::layers_panel().change_fill), std::move(doc),
                    {tab->active_layer, tab->selection}, std::nullopt);
}

}  // namespace corvel_app::editor
