// The Select menu's selection changes, the saved selections and the quick mask.
#include <algorithm>
#include <cmath>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_tools.h"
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

// The picture the selection commands work over: the shown one (a preview at a new size, the
// quick mask overlay), else the tab's.
IntRect picture_of(const Editor& e) {
    return shown_picture_rect(e);
}

// A change refused: its reason as a sticky toast, and the selection as it was.
void refuse(SelectionCommitting& e, EditRefusal refusal) {
    e.notice(ToastRequest{std::string(ops::edit_refusal_text(refusal)), true, {}, {}});
}

void selection_from_layer(Editor& e) {
    Editor::Tab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    const raster::Layer* layer = raster::find_layer_by_id(tab->document(), *tab->active_layer);
    if (!layer) return;
    const bool own_pixels = std::holds_alternative<raster::PixelContent>(layer->kind) ||
                            std::holds_alternative<raster::TextContent>(layer->kind) ||
                            std::holds_alternative<raster::SmartContent>(layer->kind);
    if (!own_pixels || !layer->content_image()) return;
    commit_selection(e, std::string(l10n::layer_edit().select),
                     layer->content_image()->alpha_mask());
}

void toggle_quick_mask(Editor& e) {
    if (!e.current_tab()) return;
    e.show_quick_mask(!e.quick_mask_shown());
    const auto& t = l10n::command_extra();
    if (e.quick_mask_shown()) {
        // The tools that paint the quick mask as they are stay; any other gives way to the Brush.
        if (!tool_is(e.tool_state().tool(), tools::kind::paints)) select_tool(e, Tool::brush);
        show_toast(e, ToastRequest{std::string(t.quick_mask_on), false, {}, {}});
    } else {
        show_toast(e, ToastRequest{std::string(t.quick_mask_off), false, {}, {}});
    }
}

}  // namespace

void save_selection(Editor& e, SaveSelectionNotice notice) {
    Editor::Tab* tab = e.current_tab();
    const auto& t = l10n::command_extra();
    if (!tab || !tab->selection) {
        show_toast(e, ToastRequest{std::string(t.no_selection_to_save), false, {}, {}});
        return;
    }
    const std::string label(t.save_selection);
    auto saved_name = std::make_shared<tasks::SavedName>();
    auto op = tasks::save_selection_step_operation(std::string(t.saved_selection_stem), saved_name);
    e.dismiss_preview();
    std::weak_ptr<Editor> weak = e.weak_from_this();
    // The name the committed run gave: the toast names the selection of the tab it was saved
    // in, also when another tab is shown by then.
    const auto saved = [weak, saved_name] {
        auto editor = weak.lock();
        if (!editor) return;
        show_toast(*editor,
                   timed_toast(l10n::fill_placeholders(l10n::command_extra().selection_saved,
                                                       {{"name", saved_name->get()}})));
    };
    if (!e.services().executor) {
        // No background: the same step runs here and now rather than never.
        tasks::EditorStepHost host(weak, [weak] {
            auto editor = weak.lock();
            return editor ? editor->now() : std::chrono::steady_clock::now();
        });
        tasks::TabSnapshot snap = tasks::snapshot_tab(*tab);
        tasks::StepResult result = tasks::run_step_operation(*op, std::move(snap.document),
                                                             {snap.active_layer, snap.selection});
        if (result.refusal) return show_refusal(e, *result.refusal);
        if (host.finish_step_job(label, std::move(result), snap.change_count, snap.tab_id) ==
            tasks::FinishAnswer::committed)
            saved();
        return;
    }
    std::function<void()> applied;
    if (notice == SaveSelectionNotice::applying) {
        applied = show_progress_toast(
            e, l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    }
    command_step_jobs(e).launch(tab->id, label, std::move(op), saved, std::move(applied));
}

void change_selection(SelectionCommitting& e, SelectionChangeKind kind, double amount) {
    const DocumentTab* tab = e.current_tab();
    if (!tab || !tab->selection || !std::isfinite(amount) || amount <= 0) return;
    const IntRect picture = e.selection_area();
    const Selection& s = *tab->selection;
    const auto& t = l10n::command_extra();
    const auto whole = std::uint32_t(std::min(std::lround(amount), 1'000'000L));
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
            const std::uint32_t out = std::max<std::uint32_t>((whole + 1) / 2, 1), in = whole / 2;
            auto outer = raster::expand_selection(s, out, picture);
            if (!outer) return refuse(e, EditRefusal::too_large);
            raster::TiledImage inner = s;
            if (in > 0) {
                auto shrunk = raster::contract_selection(s, in, picture);
                if (!shrunk) return refuse(e, EditRefusal::too_large);
                inner = std::move(shrunk).value();
            }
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
    if (!changed) return refuse(e, EditRefusal::too_large);
    commit_selection(e, std::string(label), std::move(changed).value());
}

void add_select_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::SelectAll, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        const IntRect all = picture_of(e);
        if (!tab || all.empty()) return;
        Selection s = Selection::new_selection(tab->document().pool);
        s.write_buffer(all.x0, all.y0,
                       raster::FloatBuffer::filled(all.width(), all.height(), 1, 1.0f));
        commit_selection(e, std::string(l10n::command_texts().select_all), std::move(s));
    });
    t.emplace_back(names::Deselect, [](Editor& e, const Command&) {
        commit_selection(e, std::string(l10n::menu().deselect), std::nullopt);
    });
    t.emplace_back(names::Reselect, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        if (!tab || !tab->previous_selection) return;
        commit_selection(e, std::string(l10n::command_texts().reselect), *tab->previous_selection);
    });
    t.emplace_back(names::InvertSelection, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        if (!tab || !tab->selection) return;
        commit_selection(e, std::string(l10n::command_texts().invert_selection),
                         raster::invert_mask_in_rect(*tab->selection, picture_of(e)));
    });
    t.emplace_back(names::SelectionFromLayer,
                   [](Editor& e, const Command&) { selection_from_layer(e); });
    t.emplace_back(names::ToggleQuickMask, [](Editor& e, const Command&) { toggle_quick_mask(e); });
    t.emplace_back(names::SaveSelection, [](Editor& e, const Command&) {
        save_selection(e, SaveSelectionNotice::quiet);
    });
}

}  // namespace corvel_app::editor::commands
