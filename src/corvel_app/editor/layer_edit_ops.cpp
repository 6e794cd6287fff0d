/*
 * Makes one-go edits of the shown tab and commits each as a single history step. An edit works on
 * a shallow clone of the tab's document and hands it to commit_document together with the active
 * layer and selection the new step should hold. The shown document is not written directly, so a
 * refusal or an empty result only drops the clone. Without a tab the functions return at once,
 * except turn_picture, which still records the turn and fits the view.
 */
#include "corvel_app/editor/layer_edit_ops.h"

#include <algorithm>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/histogram_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/fill_layers.h"
#include "corvel_app/ops_live/fill_surroundings.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/editor_core_texts.h"
#include "l10n/layer_edit_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/ui_texts.h"
#include "raster/composite.h"

namespace corvel_app::editor {

namespace {

// The layer kinds whose own image a plain copy may take. With any other kind active,
// copy_selection falls back to the composite of the whole picture.
bool has_own_pixels(const raster::Layer& layer) {
    return std::holds_alternative<raster::PixelContent>(layer.kind) ||
           std::holds_alternative<raster::TextContent>(layer.kind) ||
           std::holds_alternative<raster::SmartContent>(layer.kind);
}

// Whether the copy of `rect` read a lost tile: the layer's own (or, for a composite, a shown
// layer's). A selection that lost a tile anywhere is not the one the user made, nor are the
// bounds the copy took from it.
bool copy_reads_lost_pixels(const raster::Document& doc, const raster::TiledImage& source,
                            bool layer_only, const Selection* selection, const IntRect& rect) {
    // A pool that counts no lost tiles settles the question without looking at the area. A
    // document without a pool gets no such shortcut and goes through the checks below.
    if (doc.pool && doc.pool->lost_tiles() == 0) return false;
    if (selection && selection->has_lost_tile()) return true;
    return layer_only ? source.read_lost_pixels(rect)
                      : raster::shown_layers_read_lost_pixels(doc, rect);
}

}  // namespace

// The loss check stands before both the clipboard and the cut, so a refused copy leaves the
// clipboard and the document as they were.
void copy_selection(DocumentEditing& editing, const EditorHooks& hooks, ClipboardPort* clipboard,
                    bool cut, bool merged) {
    DocumentTab* tab = editing.current_tab();
    if (!tab) return;
    const raster::Document& doc = tab->document();
    const IntRect picture{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    const Selection* selection = tab->selection ? &*tab->selection : nullptr;
    // Bounds are clipped to the picture: a selection reaching from x = -20 to 50 on a picture 100
    // wide copies 0 to 50. One lying wholly outside gives an empty rect, and then nothing is
    // copied or cut.
    const IntRect rect = selection ? selection->content_bounds().intersect(picture) : picture;
    if (rect.empty()) return;

    const raster::Layer* active =
        tab->active_layer ? raster::find_layer_by_id(doc, *tab->active_layer) : nullptr;
    // Null means "read the composite": for a merged copy, without an active layer, for a layer
    // with no pixels of its own, or when content_image() gives none.
    const raster::TiledImage* source =
        !merged && active && has_own_pixels(*active) ? active->content_image() : nullptr;
    // Declared outside the branch because source may point at it until the end. Its address also
    // tells the loss check below whether the layer or the composite was read.
    raster::TiledImage composite;
    if (!source) {
        composite = raster::composite_all(doc);
        source = &composite;
    }
    // Read before the loss check, because that check asks what this very read met.
    raster::FloatBuffer pixels = clipboard_pixels(*source, rect, selection);
    // A lost tile reads as zeros that would pass for sound pixels in another program: copy none
    // of them, and cut nothing that would not reach the clipboard.
    if (copy_reads_lost_pixels(doc, *source, source != &composite, selection, rect))
        return show_refusal(editing, l10n::layer_edit().copy_lost_pixels);
    if (hooks.encode_clipboard_png && clipboard) {
        auto bytes = hooks.encode_clipboard_png(clipboard_document(doc, rect, std::move(pixels)));
        if (bytes) clipboard->put_png(std::move(*bytes));
    }
    // Without a selection or an active layer a cut ends here, as a plain copy.
    if (!cut || !selection || !active) return;

    const std::string label(l10n::layer_edit().cut);
    raster::Document changed = doc.shallow_clone();
    auto cleared = ops::clear_selected_pixels(changed, active->id, false, selection);
    if (!cleared) return show_refusal(editing, cleared.error());
    // An empty rectangle means no pixel changed, so no step is added to the history.
    if (cleared.value() == IntRect{}) return;
    editing.commit_document(label, std::move(changed), {tab->active_layer, tab->selection},
                            cleared.value());
}

void fill_selection(DocumentEditing& editing, const tools::ToolState& colours, bool mask_editing,
                    FillSource source, float opacity) {
    DocumentTab* tab = editing.current_tab();
    if (!tab || !tab->active_layer) return;
    const raster::Document& doc = tab->document();
    const Selection* selection = tab->selection ? &*tab->selection : nullptr;
    raster::Document changed = doc.shallow_clone();
    // Starts as an empty rectangle; whichever branch runs replaces it with the changed area or a
    // refusal.
    ops::EditResult<IntRect> result = IntRect{};
    std::string label;
    if (source == fill_from_surroundings_source) {
        label = std::string(l10n::layer_edit().fill_from_surroundings);
        if (!selection) return show_refusal(editing, EditRefusal::select_area_first);
        result = ops::fill_from_surroundings(changed, *tab->active_layer, selection);
    } else {
        label = std::string(l10n::layer_edit().fill);
        // Mid grey is what remains for a source that matches none of the four tests below.
        ops::RgbColour rgb{0.5f, 0.5f, 0.5f};
        const RgbColour& main = colours.main_colour();
        const RgbColour& second = colours.second_colour();
        if (source == 0) rgb = {main.r, main.g, main.b};
        if (source == 1) rgb = {second.r, second.g, second.b};
        if (source == 2) rgb = {0, 0, 0};
        if (source == 3) rgb = {1, 1, 1};
        // The fill needs its colour in the document's own mode, so the RGB value is converted
        // through the document's profile first.
        const std::vector<float> colour = ops::rgb_to_mode_colour(doc.profile, doc.mode, rgb);
        result = ops::fill_layer_area(changed, *tab->active_layer, mask_editing, selection, colour,
                                      std::clamp(opacity, 0.0f, 1.0f));
    }
    // The error is tested first, since value() may only be read from a result that succeeded.
    if (!result) return show_refusal(editing, result.error());
    if (result.value() == IntRect{}) return;
    editing.commit_document(label, std::move(changed), {tab->active_layer, tab->selection},
                            result.value());
}

void auto_adjust(DocumentEditing& editing, AutoCorrection correction, std::function<void()> undo) {
    DocumentTab* tab = editing.current_tab();
    // The bound matches the four entries of texts below: a correction of 4 would index past its
    // end.
    if (!tab || correction > 3) return;
    const auto& m = l10n::menu();
    const std::string_view texts[] = {m.auto_tone, m.auto_contrast, m.auto_colour, m.auto_improve};
    const std::string label(texts[correction]);
    const raster::Document& doc = tab->document();
    // Computed from the document as it stands, before any of the new layers is in it.
    const std::vector<records::Adjustment> list =
        ops::compute_auto_adjustment(doc, ops::AutoCorrection(correction));
    editing.add_to_recording(actions::step::Auto{actions::AutoHow(correction)});
    raster::Document changed = doc.shallow_clone();
    // Each inserted layer becomes the anchor for the next, so the list stacks upwards in its own
    // order. With layer 7 active and two adjustments, the first goes above 7 and the second above
    // the first; the last one inserted ends up as the active layer.
    std::optional<std::uint32_t> above = tab->active_layer;
    for (const records::Adjustment& a : list)
        above = ops::insert_layer(changed, above, actions::make_adjustment_layer(a, label));
    editing.commit_document(label, std::move(changed), {above, tab->selection}, std::nullopt);
    editing.guide_step_done("tone");
    editing.notice(ToastRequest{label, false, std::string(l10n::ui().undo), std::move(undo)});
}

void turn_picture(DocumentEditing& editing, CommandRoads& roads, std::uint8_t kind) {
    // An unknown kind leaves before the recording, so no recorded action can hold a turn that does
    // not exist.
    if (kind > 4) return;
    editing.add_to_recording(actions::step::Turn{actions::TurnHow(kind)});
    if (DocumentTab* tab = editing.current_tab()) {
        raster::Document turned = tab->document().shallow_clone();
        // Guides and paths turn with the pixels; only the text and shape descriptions go.
        turn_picture_document(turned, kind);
        editing.commit_document(std::string(l10n::editor_core().turn), std::move(turned),
                                {tab->active_layer, std::nullopt}, std::nullopt);
    }
    // Stands outside the tab's block, after the commit, so that the fit sees the turned picture's
    // size. The current time starts the animation; no time fits it without one.
    roads.fit_picture_from(roads.animations_off() ? std::nullopt
                                                  : std::optional<Instant>(editing.now()));
}

void new_fill_layer(DocumentEditing& editing, const CanvasTools& tools, std::uint8_t kind) {
    DocumentTab* tab = editing.current_tab();
    if (!tab || kind > 2) return;
    const auto& m = l10n::menu();
    const std::string name(kind == 0 ? m.solid_colour : kind == 1 ? m.gradient : m.pattern);
    const auto [main, second] = tools.mode_colours();
    // The fill is built and inserted on the same clone, so whatever either call changes in the
    // document lands in one step.
    raster::Document doc = tab->document().shallow_clone();
    raster::Fill fill = ops::new_layer_fill(doc, ops::FillKind(kind), main, second);
    const std::uint32_t id = ops::add_fill_layer(doc, tab->active_layer, name, std::move(fill));
    // The new layer's id goes in as the active layer, while the selection stays.
    editing.commit_document(name, std::move(doc), {id, tab->selection}, std::nullopt);
}

// The layer is named by id and need not be the active one; the step keeps the tab's own active
// layer. A missing or fully locked layer is refused before anything is written.
void set_layer_opacity(DocumentEditing& editing, std::string label, std::uint32_t layer_id,
                       float opacity) {
    DocumentTab* tab = editing.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* l = doc.layer_by_id_mut(layer_id);
    if (!l) {
        show_refusal(editing, ops::edit_refusal_text(ops::EditRefusal::choose_layer_first));
        return;
    }
    if (l->locks.all) {
        show_refusal(editing, ops::edit_refusal_text(ops::EditRefusal::layer_locked));
        return;
    }
    // Values outside the range are pulled to its ends: 1.4 becomes 1 and -0.2 becomes 0.
    l->opacity = std::clamp(opacity, 0.0f, 1.0f);
    editing.commit_document(std::move(label), std::move(doc), {tab->active_layer, tab->selection},
                            std::nullopt);
}

}  // namespace corvel_app::editor
