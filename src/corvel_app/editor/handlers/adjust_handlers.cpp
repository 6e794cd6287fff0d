/*
 * Turns edits of an adjustment into document changes along two paths. Panel edits replace an
 * adjustment layer's content on a shallow clone of the shown document and commit that clone, so a
 * refusal leaves the tab's own document as it was. The sheet's Apply wraps its value in a step
 * operation that receives the document and context as arguments, so one operation serves both an
 * immediate run and a background job. In both paths the variant's alternative decides what is
 * possible: a direct correction has no layer form.
 */
#include "corvel_app/editor/handlers/adjust_handlers.h"

#include <memory>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/step_labels.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/local_adjust.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/actions_texts.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/edit_texts.h"

namespace corvel_app::editor::handlers {
namespace {

using ops::EditRefusal;
using Outcome = ops::EditResult<tasks::StepOutcome>;

// Slider and curve changes of one layer merge into one step.
constexpr std::uint32_t adjustment_control = 40000;

// The layer's adjustment when it is an adjustment layer; a stale id that now names a pixel
// layer must never be turned into one.
const records::Adjustment* adjustment_of(const raster::Layer* layer) {
    if (!layer) return nullptr;
    const auto* c = std::get_if<raster::AdjustmentContent>(&layer->kind);
    return c && c->adjustment ? c->adjustment.get() : nullptr;
}

// The stored kind is the index of the variant's alternative, so it has to come from the same value
// as the content. The record goes into a new shared const object instead of being edited in place,
// so other holders of the earlier record keep seeing the old settings.
void set_content(raster::Layer& layer, const records::Adjustment& a) {
    raster::AdjustmentContent content;
    content.adjustment = std::make_shared<const records::Adjustment>(a);
    content.kind = std::uint8_t(a.index());
    layer.kind = std::move(content);
}

// Commits `a` as the content of the adjustment layer `layer_id` of the shown tab, merged with
// the layer's other slider and curve changes of the last 0.6 s.
void commit_adjustment(DocumentEditing& editor, std::uint32_t layer_id,
                       const records::Adjustment& a) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(layer_id);
    // A null layer also counts as no adjustment, so this one test covers an id that has vanished
    // and an id that names another kind of layer. It has to come before the layer is dereferenced
    // below.
    if (!adjustment_of(layer)) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    set_content(*layer, a);
    // Slider and curve changes use the same control number, so they merge with each other; the
    // layer id in the key keeps changes of two layers apart.
    editor.commit_layer_control(coalescing_key(adjustment_control, layer_id),
                                std::string(l10n::adjust_rows().adjust_step), std::move(doc));
}

// The last branch takes whatever is neither of the two named corrections, so a new alternative
// needs a branch of its own here.
ops::Local to_ops(const actions::Local& l) {
    return std::visit(
        [](const auto& k) -> ops::Local {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, actions::local::SelectiveColor>)
                return ops::LocalSelectiveColor{k.family, k.cmyk};
            else if constexpr (std::is_same_v<K, actions::local::ShadowsHighlights>)
                return ops::LocalShadowsHighlights{k.shadows, k.highlights};
            else
                return ops::LocalReplaceColor{k.hue, k.tolerance, k.shift, k.saturation,
                                              k.brightness};
        },
        l);
}

// Refuses before it touches a pixel: first a picture that isn't RGB, then a missing active layer.
// With both wrong, the user reads about the colour mode.
Outcome apply_local(raster::Document& doc, const tasks::StepContext& context,
                    const actions::Local& local) {
    if (doc.mode != raster::ColourMode::rgb) return common::err(EditRefusal::colour_pictures_only);
    if (!context.active_layer) return common::err(EditRefusal::choose_layer_first);
    raster::TiledImage* target = LUMARA_TRY(ops::paint_target(doc, *context.active_layer, false));
    // A null pointer stands for "no selection"; the pointer refers into the context, which
    // outlives the call.
    const raster::TiledImage* selection = context.selection ? &*context.selection : nullptr;
    ops::apply_local_adjustment(*target, to_ops(local), selection, doc.mode);
    // No changed area is reported here, unlike in adjust_pixels, which passes on the rectangle it
    // gets back.
    return tasks::StepOutcome{context.active_layer, {}, std::nullopt};
}

Outcome add_adjustment_layer(raster::Document& doc, const tasks::StepContext& context,
                             const records::Adjustment& a) {
    raster::Layer layer = actions::make_adjustment_layer(
        a, std::string(adjustment_display_name(panels::adjustment_name_index(a))));
    // The new layer's id takes the place of the active layer in the outcome, which is how the
    // layer becomes the active one.
    const std::uint32_t id = ops::insert_layer(doc, context.active_layer, std::move(layer));
    return tasks::StepOutcome{id, {}, std::nullopt};
}

Outcome adjust_pixels(raster::Document& doc, const tasks::StepContext& context,
                      const records::Adjustment& a, bool view_copies) {
    if (!context.active_layer) return common::err(EditRefusal::choose_layer_first);
    const raster::TiledImage* selection = context.selection ? &*context.selection : nullptr;
    const IntRect changed = LUMARA_TRY(
        ops::apply_adjustment_to_layer(doc, *context.active_layer, selection, a, view_copies));
    return tasks::StepOutcome{context.active_layer, {}, changed};
}

}  // namespace

// Only checks that the value has a layer form; whether the id still names an adjustment layer is
// decided in commit_adjustment, against the clone that gets committed.
void set_adjustment_layer_setting(DocumentEditing& editor, std::uint32_t layer_id,
                                  const AnyAdjustment& value) {
    if (!editor.current_tab()) return;
    const auto* a = std::get_if<records::Adjustment>(&value);
    if (!a) return sticky_refusal(editor, l10n::edit().nothing_to_change);
    commit_adjustment(editor, layer_id, *a);
}

void reset_adjustment_layer(DocumentEditing& editor, std::uint32_t layer_id,
                            const AnyAdjustment& value) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    const auto* a = std::get_if<records::Adjustment>(&value);
    if (!a) return sticky_refusal(editor, l10n::edit().nothing_to_change);
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(layer_id);
    if (!adjustment_of(layer)) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    set_content(*layer, *a);
    // A step of its own: neither the drag before it nor the one after it merges into it.
    editor.commit_document(std::string(l10n::adjust_rows().adjust_step), std::move(doc),
                           {tab->active_layer, tab->selection}, std::nullopt);
    // Has to follow the commit: with the time cleared, the next slider change finds nothing recent
    // to merge into, even within 0.6 s.
    tab->coalesce_time.reset();
}

void set_layer_curve(DocumentEditing& editor, std::uint32_t layer_id,
                     std::vector<records::CurvePoint> points) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    // The curves are read from the tab's document, while commit_adjustment looks the layer up
    // again in its own clone. The layer's record is shared and const, so the change is made on a
    // copy.
    const records::Adjustment* a = adjustment_of(find_layer_by_id(tab->document(), layer_id));
    const auto* curves = a ? std::get_if<records::adjust::Curves>(a) : nullptr;
    if (!curves) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    records::adjust::Curves changed = *curves;
    // Only the first curve is replaced and further curves are kept. With two curves stored, the
    // second survives; with none, the points become the first.
    if (changed.curves.empty())
        changed.curves.push_back(std::move(points));
    else
        changed.curves[0] = std::move(points);
    commit_adjustment(editor, layer_id, records::Adjustment(std::move(changed)));
}

void adjustment_slider_moved(DocumentEditing& editor, std::uint32_t layer_id,
                             const AnyAdjustment& shown, unsigned index, float value) {
    // The other settings come from the adjustment the panel showed, not from the layer as it is
    // now, so a panel that is out of date writes its old values back along with the moved one.
    set_adjustment_layer_setting(editor, layer_id,
                                 panels::set_adjustment_setting(shown, index, value));
}

void layer_curve_edited(DocumentEditing& editor, std::uint32_t layer_id,
                        std::vector<records::CurvePoint> points) {
    // The cleaning happens here alone: set_layer_curve stores the points as they come, so a direct
    // caller has to clean them first.
    set_layer_curve(editor, layer_id, panels::normalize_curve_points(std::move(points)));
}

std::string adjustment_step_label(const AnyAdjustment& value) {
    if (const auto* a = std::get_if<records::Adjustment>(&value))
        return std::string(adjustment_display_name(panels::adjustment_name_index(*a)));
    return panels::local_label(std::get<actions::Local>(value));
}

tasks::StepOperation adjustment_step_operation(const AnyAdjustment& value, bool as_layer,
                                               bool view_copies) {
    // The value is captured by copy because the operation may run after the sheet that supplied it
    // has gone.
    return std::make_shared<const tasks::StepFunction>(
        [value, as_layer, view_copies](raster::Document& doc,
                                       const tasks::StepContext& context) -> Outcome {
            // Testing for a direct correction first means as_layer has no effect on one, and it is
            // what allows the std::get below to take the other alternative without a check.
            if (const auto* local = std::get_if<actions::Local>(&value))
                return apply_local(doc, context, *local);
            const auto& a = std::get<records::Adjustment>(value);
            return as_layer ? add_adjustment_layer(doc, context, a)
                            : adjust_pixels(doc, context, a, view_copies);
        });
}

void apply_adjustment_sheet(DocumentEditing& editor, const AnyAdjustment& value, bool as_layer,
                            tasks::StepJobs& jobs, tasks::StepJobHost& host,
                            std::optional<tasks::StepResult> stored_preview,
                            std::uint64_t preview_change_count) {
    const std::string label = adjustment_step_label(value);
    editor.add_to_recording(actions::step::Adjust{value, as_layer});
    const tasks::StepOperation op = adjustment_step_operation(value, as_layer);
    DocumentTab* tab = editor.current_tab();
    // A direct correction with as_layer set goes on to the pixel path, in step with the choice
    // made inside the operation.
    if (as_layer && std::holds_alternative<records::Adjustment>(value)) {
        editor.drop_preview();
        if (!tab) return;
        // The snapshot's change count and tab id travel with the result, so the host can tell
        // which state of which tab it was computed from.
        tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
        host.finish_step_job(label,
                             tasks::run_step_operation(*op, std::move(snap.document),
                                                       {snap.active_layer, snap.selection}),
                             snap.change_count, snap.tab_id);
        return;
    }
    if (!tab) return;
    // A waiting preview is offered first, with the change count it was made from. Only the answer
    // "stale" leads on to a new job; any other answer ends here, so the adjustment isn't applied
    // twice. The preview has been moved from by then and must not be used again.
    if (stored_preview &&
        host.finish_step_job(label, std::move(*stored_preview), preview_change_count, tab->id) !=
            tasks::FinishAnswer::stale)
        return;
    // The picture shown again is the one change until the step lands.
    editor.drop_preview();
    editor.refresh_canvas(std::nullopt);
    auto applied = editor.progress_notice(
        l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    // The notice is handed to the job, so it belongs to the job's lifetime and not to this call.
    jobs.launch(tab->id, label, op, {}, std::move(applied));
}

}  // namespace corvel_app::editor::handlers
