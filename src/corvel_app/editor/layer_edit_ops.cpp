// The editor's layer edits made in one go: copy and cut, fills and the automatic corrections.
#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/histogram_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/fill_surroundings.h"
#include "l10n/layer_edit_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/ui_texts.h"
#include "raster/composite.h"

namespace corvel_app::editor {

namespace {

bool has_own_pixels(const raster::Layer& layer) {
    return std::holds_alternative<raster::PixelContent>(layer.kind) ||
           std::holds_alternative<raster::TextContent>(layer.kind) ||
           std::holds_alternative<raster::SmartContent>(layer.kind);
}

}  // namespace

void Editor::show_refusal(EditRefusal refusal) {
    show_toast(ToastRequest{std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
    redraw();
}

void Editor::copy_selection(bool cut, bool merged) {
    Tab* tab = current_tab();
    if (!tab) return;
    const raster::Document& doc = tab->document();
    const IntRect picture{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    const Selection* selection = tab->selection ? &*tab->selection : nullptr;
    const IntRect rect = selection ? selection->content_bounds().intersect(picture) : picture;
    if (rect.empty()) return;

    const raster::Layer* active =
        tab->active_layer ? raster::find_layer_by_id(doc, *tab->active_layer) : nullptr;
    const raster::TiledImage* source =
        !merged && active && has_own_pixels(*active) ? active->content_image() : nullptr;
    raster::TiledImage composite;
    if (!source) {
        composite = raster::composite_all(doc);
        source = &composite;
    }
    if (encode_clipboard_png && services_.clipboard) {
        auto bytes = encode_clipboard_png(
            clipboard_document(doc, rect, clipboard_pixels(*source, rect, selection)));
        if (bytes) services_.clipboard->put_png(std::move(*bytes));
    }
    if (!cut || !selection || !active) return;

    const std::string label(l10n::layer_edit().cut);
    raster::Document changed = doc.shallow_clone();
    auto cleared = ops::clear_selected_pixels(changed, active->id, false, selection);
    if (!cleared) return show_refusal(cleared.error());
    if (cleared.value() == IntRect{}) return;
    commit_document(label, std::move(changed), {tab->active_layer, tab->selection},
                    cleared.value());
}

void Editor::fill_selection(FillSource source, float opacity) {
    Tab* tab = current_tab();
    if (!tab || !tab->active_layer) return;
    const raster::Document& doc = tab->document();
    const Selection* selection = tab->selection ? &*tab->selection : nullptr;
    raster::Document changed = doc.shallow_clone();
    ops::EditResult<IntRect> result = IntRect{};
    std::string label;
    if (source == fill_from_surroundings_source) {
        label = std::string(l10n::layer_edit().fill_from_surroundings);
        if (!selection) return show_refusal(EditRefusal::select_area_first);
        result = ops::fill_from_surroundings(changed, *tab->active_layer, selection);
    } else {
        label = std::string(l10n::layer_edit().fill);
        ops::RgbColour rgb{0.5f, 0.5f, 0.5f};
        const RgbColour& main = tool_state().main_colour();
        const RgbColour& second = tool_state().second_colour();
        if (source == 0) rgb = {main.r, main.g, main.b};
        if (source == 1) rgb = {second.r, second.g, second.b};
        if (source == 2) rgb = {0, 0, 0};
        if (source == 3) rgb = {1, 1, 1};
        const std::vector<float> colour = ops::rgb_to_mode_colour(doc.profile, doc.mode, rgb);
        result = ops::fill_layer_area(changed, *tab->active_layer, tab->mask_editing, selection,
                                      colour, std::clamp(opacity, 0.0f, 1.0f));
    }
    if (!result) return show_refusal(result.error());
    if (result.value() == IntRect{}) return;
    commit_document(label, std::move(changed), {tab->active_layer, tab->selection}, result.value());
}

void Editor::auto_adjust(AutoCorrection correction) {
    Tab* tab = current_tab();
    if (!tab || correction > 3) return;
    const auto& m = l10n::menu();
    const std::string_view texts[] = {m.auto_tone, m.auto_contrast, m.auto_colour, m.auto_improve};
    const std::string label(texts[correction]);
    const raster::Document& doc = tab->document();
    const std::vector<records::Adjustment> list =
        ops::compute_auto_adjustment(doc, ops::AutoCorrection(correction));
    if (recording) recording->push_back(actions::step::Auto{actions::AutoHow(correction)});
    raster::Document changed = doc.shallow_clone();
    std::optional<std::uint32_t> above = tab->active_layer;
    for (const records::Adjustment& a : list)
        above = ops::insert_layer(changed, above, actions::make_adjustment_layer(a, label));
    commit_document(label, std::move(changed), {above, tab->selection}, std::nullopt);
    if (guide_step_done) guide_step_done("tone");
    std::weak_ptr<Editor> weak = weak_from_this();
    show_toast(ToastRequest{label, false, std::string(l10n::ui().undo), [weak] {
                                if (auto e = weak.lock()) e->undo_redo(true, e->now());
                            }});
}

}  // namespace corvel_app::editor
