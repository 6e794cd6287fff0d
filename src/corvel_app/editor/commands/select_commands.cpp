// The Select menu's selection changes, the saved selections and the quick mask.
#include <algorithm>
#include <cmath>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/tasks/editor_step_host.h"
#include "corvel_app/editor/tasks/saved_selection_step.h"
#include "corvel_app/ops/masks.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/command_extra_texts.h"
#include "l10n/command_texts.h"
#include "l10n/layer_edit_texts.h"
#include "l10n/menu_texts.h"
#include "raster/morphology.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor::commands {

namespace {

// A change refused: its reason as a sticky toast, and the selection as it was.
void refuse(SelectionPathsPart& e, EditRefusal refusal) {
    e.document_editing().notice(
        ToastRequest{std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
}

// Commits the alpha mask of the active layer's content image as the new selection. Only pixel,
// text and smart layers qualify; for other kinds, or with no active layer, it ends without a
// notice.
void selection_from_layer(SelectionPathsPart& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    const raster::Layer* layer = raster::find_layer_by_id(tab->document(), *tab->active_layer);
    if (!layer) return;
    const bool own_pixels = std::holds_alternative<raster::PixelContent>(layer->kind) ||
                            std::holds_alternative<raster::TextContent>(layer->kind) ||
                            std::holds_alternative<raster::SmartContent>(layer->kind);
    // The kind alone is not enough: the content image can be null, and it is dereferenced just
    // below.
    if (!own_pixels || !layer->content_image()) return;
    e.commit_selection(std::string(l10n::layer_edit().select),
                       layer->content_image()->alpha_mask());
}

void toggle_quick_mask(SelectionPathsPart& mask, CommandRoads& roads) {
    if (!mask.current_tab()) return;
    // The state is read again after the flip instead of being assumed, so the tool change and the
    // notice follow what the part reports.
    mask.show_quick_mask(!mask.quick_mask_shown());
    const auto& t = l10n::command_extra();
    if (mask.quick_mask_shown()) {
        // The tools that paint the quick mask as they are stay; any other gives way to the Brush.
        if (!tool_is(roads.active_tool(), tools::kind::paints)) roads.activate_tool(Tool::brush);
        roads.notice(ToastRequest{std::string(t.quick_mask_on), false, {}, {}});
    } else {
        roads.notice(ToastRequest{std::string(t.quick_mask_off), false, {}, {}});
    }
}

}  // namespace

// Saves the current selection through one step operation that runs in one of two ways: as a step
// job when there is an executor, else synchronously in this call. Both ways share the label, the
// operation and the `saved` callback, so a change to the step applies to both.
void save_selection(CommandRoads& e, SaveSelectionNotice notice) {
    DocumentTab* tab = e.current_tab();
    const auto& t = l10n::command_extra();
    // Checked before anything is touched, so a save with nothing selected leaves an open preview
    // alone.
    if (!tab || !tab->selection) {
        e.notice(ToastRequest{std::string(t.no_selection_to_save), false, {}, {}});
        return;
    }
    const std::string label(t.save_selection);
    // Shared by the operation and the callback below: the name is known only once the step has
    // run, and by then this function may have returned.
    auto saved_name = std::make_shared<tasks::SavedName>();
    auto op = tasks::save_selection_step_operation(std::string(t.saved_selection_stem), saved_name);
    e.dismiss_preview();
    // The name the committed run gave: the toast names the selection of the tab it was saved
    // in, also when another tab is shown by then.
    const auto saved = [weak = e.document_editing_handle(), saved_name] {
        // The callback holds the editor weakly, so a job that ends after the editor is gone shows
        // nothing and does not keep it alive. It looks its text up when it runs, not when the job
        // starts.
        auto editor = weak.lock();
        if (!editor) return;
        editor->notice(timed_toast(l10n::fill_placeholders(l10n::command_extra().selection_saved,
                                                           {{"name", saved_name->get()}})));
    };
    if (!e.executor()) {
        // No background: the same step runs here and now rather than never.
        tasks::EditorStepHost host(e.step_jobs_handle(), [&e] { return e.now(); });
        // The step works on this snapshot. Its change count and tab id go to finish_step_job with
        // the result, to tell which state of which tab the result belongs to.
        tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
        tasks::StepResult result = tasks::run_step_operation(*op, std::move(snap.document),
                                                             {snap.active_layer, snap.selection});
        // Tested before the result is moved into finish_step_job; a refused step never gets that
        // far.
        if (result.refusal) {
            if (const auto editing = e.document_editing_handle().lock())
                sticky_refusal(*editing, ops::edit_refusal_text(*result.refusal));
            return;
        }
        // The toast is shown for a committed result only; with any other answer this function
        // reports nothing more.
        if (host.finish_step_job(label, std::move(result), snap.change_count, snap.tab_id) ==
            tasks::FinishAnswer::committed)
            saved();
        return;
    }
    // Stays empty for the quiet form, and launch then gets an empty function.
    std::function<void()> applied;
    if (notice == SaveSelectionNotice::applying) {
        applied = e.progress_notice(
            l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    }
    command_step_jobs(e).launch(tab->id, label, std::move(op), saved, std::move(applied));
}

// Changes the current selection by `amount` pixels in one of five ways, each kept to the picture
// area. The result is computed first and committed once at the end, so a refusal on the way leaves
// the selection as it was.
void change_selection(SelectionPathsPart& e, SelectionChangeKind kind, double amount) {
    const DocumentTab* tab = e.current_tab();
    // The finite test is needed besides the sign test: a NaN amount compares false with `<= 0` and
    // would slip through.
    if (!tab || !tab->selection || !std::isfinite(amount) || amount <= 0) return;
    const IntRect picture = e.selection_area();
    const Selection& s = *tab->selection;
    const auto& t = l10n::command_extra();
    // Growing, shrinking and the border work in whole pixels, while the two feathering kinds take
    // the fraction too. 2.5 rounds to 3; 0.3 rounds to 0, which grow and shrink raise to 1 so that
    // they still act.
    const auto whole = std::uint32_t(std::min(std::lround(amount), 1'000'000L));
    // The Result has to hold something from the start, so it begins with the unchanged selection;
    // each case below replaces it or returns.
    common::Result<raster::TiledImage, raster::RasterOpError> changed = s;
    std::string_view label;
    switch (kind) {
        case SelectionChangeKind::soft_edge:
            label = t.soft_edge;
            changed = raster::feather_selection(s, float(amount), picture);
            break;
        case SelectionChangeKind::grow:
            label = t.grow;
            changed = raster::expand_selection(s, std::max(whole, 1u), picture);
            break;
        case SelectionChangeKind::shrink:
            label = t.shrink;
            changed = raster::contract_selection(s, std::max(whole, 1u), picture);
            break;
        case SelectionChangeKind::border: {
            // A band of the width centred on the edge: half outside, half inside.
            label = t.border;
            // The odd pixel goes outside: width 5 gives 3 out and 2 in, width 4 gives 2 and 2.
            // Width 1 gives 1 out and 0 in, so the band then lies wholly outside the old edge.
            const std::uint32_t out = std::max<std::uint32_t>((whole + 1) / 2, 1), in = whole / 2;
            auto outer = raster::expand_selection(s, out, picture);
            if (!outer) return refuse(e, EditRefusal::too_large);
            raster::TiledImage inner = s;
            // With nothing to take off inside, the selection itself is the inner shape, and
            // contracting by zero is avoided.
            if (in > 0) {
                auto shrunk = raster::contract_selection(s, in, picture);
                if (!shrunk) return refuse(e, EditRefusal::too_large);
                inner = std::move(shrunk).value();
            }
            // The grown shape minus the shrunk one leaves just the band.
            changed =
                raster::combine_selection(outer.value(), inner, raster::SelectionOp::subtract);
            break;
        }
        case SelectionChangeKind::smooth: {
            // Blurring, then cutting at half, rounds corners and drops specks of the radius.
            label = t.smooth;
            auto soft = raster::feather_selection(s, float(amount), picture);
            if (!soft) return refuse(e, EditRefusal::too_large);
            changed = ops::mask_edge_contrast(soft.value(), 1.0f);
            break;
        }
    }
    // Whatever error the raster operation gave, the user is told that the result is too large.
    if (!changed) return refuse(e, EditRefusal::too_large);
    e.commit_selection(std::string(label), std::move(changed).value());
}

// The handlers capture nothing and take the tab and the parts from the context on each call, so
// they may outlive this function and act on the tab current at that time.
void add_select_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::SelectAll, [](const CommandContext& c, const Command&) {
        DocumentTab* tab = c.selection.current_tab();
        const IntRect all = c.selection.selection_area();
        if (!tab || all.empty()) return;
        // A new selection starts from the document's own pool; one channel of 1.0 over the whole
        // area then marks every pixel as fully selected.
        Selection s = Selection::new_selection(tab->document().pool);
        s.write_buffer(all.x0, all.y0,
                       raster::FloatBuffer::filled(all.width(), all.height(), 1, 1.0f));
        c.selection.commit_selection(std::string(l10n::command_texts().select_all), std::move(s));
    });
    t.emplace_back(names::Deselect, [](const CommandContext& c, const Command&) {
        // Having no selection is expressed as nullopt, not as an empty mask; the other handlers
        // test for exactly that.
        c.selection.commit_selection(std::string(l10n::menu().deselect), std::nullopt);
    });
    t.emplace_back(names::Reselect, [](const CommandContext& c, const Command&) {
        DocumentTab* tab = c.selection.current_tab();
        if (!tab || !tab->previous_selection) return;
        c.selection.commit_selection(std::string(l10n::command_texts().reselect),
                                     *tab->previous_selection);
    });
    t.emplace_back(names::InvertSelection, [](const CommandContext& c, const Command&) {
        DocumentTab* tab = c.selection.current_tab();
        // Without a selection there is nothing to invert, so the command does nothing and does not
        // select everything.
        if (!tab || !tab->selection) return;
        c.selection.commit_selection(
            std::string(l10n::command_texts().invert_selection),
            raster::invert_mask_in_rect(*tab->selection, c.selection.selection_area()));
    });
    t.emplace_back(names::SelectionFromLayer, [](const CommandContext& c, const Command&) {
        selection_from_layer(c.selection);
    });
    t.emplace_back(names::ToggleQuickMask, [](const CommandContext& c, const Command&) {
        toggle_quick_mask(c.selection, c.roads);
    });
    t.emplace_back(names::SaveSelection, [](const CommandContext& c, const Command&) {
        save_selection(c.roads, SaveSelectionNotice::quiet);
    });
}

}  // namespace corvel_app::editor::commands
