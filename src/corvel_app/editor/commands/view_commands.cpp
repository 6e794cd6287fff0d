// The View menu: the canvas view's zoom and turn, the view switches kept in the preferences, the
// panels, and clearing the guides; and the Filter menu's repeat of the last filter.
#include <numbers>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/tasks/filter_step.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/command_extra_texts.h"
#include "l10n/command_texts.h"
#include "l10n/l10n.h"
#include "records/doc_extra.h"

namespace corvel_app::editor::commands {

namespace {

// Answers no start time when animations are off, and the current time otherwise. Handlers that may
// animate pass it straight on to the canvas.
std::optional<canvas::view::MonoTime> animation_start(const CommandRoads& e) {
    if (e.animations_off()) return std::nullopt;
    return canvas::view::mono_now();
}

// Runs `change` on the canvas about the view's centre.
void with_canvas(CanvasViewPart& view,
                 const std::function<void(canvas::view::TileCanvas&, double, double)>& change) {
    view.move_canvas_view([&](canvas::view::TileCanvas& canvas) {
        // The centre is in view units, half the width and half the height: a view of 1200 by 800
        // gives 600 and 400.
        change(canvas, canvas.view.view_width / 2, canvas.view.view_height / 2);
    });
}

// Works on a shallow clone: the guides are read from it, emptied and stored back, and only then is
// the clone committed. Both refusals come before the commit, so they leave the tab's document
// alone.
void clear_guides(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().guide);
    raster::Document doc = tab->document().shallow_clone();
    records::DocExtra extra = records::doc_extra(doc);
    if (extra.guides.empty()) return show_refusal(e, EditRefusal::nothing_to_change);
    extra.guides.clear();
    if (!records::store_doc_extra(doc, extra)) return show_refusal(e, EditRefusal::too_large);
    // Active layer and selection are passed on unchanged, since only the guides differ; the
    // rectangle given covers a single pixel.
    e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection},
                      IntRect{0, 0, 1, 1});
}

// Runs the last filter again with its stored values on the active layer, as a step job. Unlike
// save_selection it has no synchronous way: without an executor it does nothing.
void repeat_filter(DocumentEditing& documents, CommandRoads& e) {
    const std::optional<actions::AnyFilter>& last_filter = e.commands_keeping().last_filter();
    if (!last_filter) return;
    // There are two types named AnyFilter: the recording takes the actions one and the filter step
    // the ops one, so the values are copied across here.
    const ops::filters::AnyFilter filter{last_filter->kind, last_filter->values};
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer || !e.executor()) return;
    const raster::Document& doc = tab->document();
    // Colours and the mask flag are read now and handed to the operation, so switching tool or
    // colours while the job runs does not change its outcome.
    ops::filters::FilterColours colours = tasks::filter_colours(e.active_tool_state(), doc);
    const bool edit_mask = e.mask_editing();
    // The step joins the recording when it is started, not when it ends, and only after the checks
    // above have passed.
    documents.add_to_recording(actions::step::Filter{*last_filter});
    const std::string label(ops::filters::filter_display_name(filter.kind));
    e.dismiss_preview();
    auto applied = e.progress_notice(
        l10n::fill_placeholders(l10n::command_texts().applying, {{"step", label}}));
    auto op = tasks::filter_step_operation(filter, std::move(colours), edit_mask);
    // Worked out beforehand so that the callback carries just a flag; finishing a guide step is
    // reported for the noise reduction filter alone.
    const bool noise = filter.kind == ops::filters::kind_of(ops::filters::Filter::reduce_noise);
    // Held weakly because the job may end after the editor is gone.
    std::weak_ptr<DocumentEditing> weak = e.document_editing_handle();
    command_step_jobs(e).launch(
        tab->id, label, std::move(op),
        [weak, noise] {
            if (auto editor = weak.lock(); editor && noise) editor->guide_step_done("noise");
        },
        std::move(applied));
}

// Fill, text and smart layers are turned into pixels first, as a committed change of its own. That
// change stays even if liquify then fails to start.
void start_liquify(DocumentEditing& e, CanvasTools& tools) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    // The id is copied because the commit below puts another document in the tab; `layer` points
    // into the old one and must not be used after that.
    const std::uint32_t id = *tab->active_layer;
    const raster::Layer* layer = raster::find_layer_by_id(tab->document(), id);
    const auto& t = l10n::command_extra();
    if (layer && (std::holds_alternative<raster::FillContent>(layer->kind) ||
                  std::holds_alternative<raster::TextContent>(layer->kind) ||
                  std::holds_alternative<raster::SmartContent>(layer->kind))) {
        raster::Document doc = tab->document().shallow_clone();
        if (auto r = ops::rasterize_layer(doc, id); !r) return show_refusal(e, r.error());
        e.commit_document(std::string(l10n::command_texts().turn_into_pixels), std::move(doc),
                          {tab->active_layer, tab->selection}, std::nullopt);
        e.notice(ToastRequest{std::string(t.liquify_turned_into_pixels), false, {}, {}});
    }
    // Also reached when the layer was not found or is of another kind; start_liquify has the last
    // word, and its refusal is shown as a sticky toast.
    if (!tools.start_liquify())
        return e.notice(ToastRequest{std::string(t.liquify_pictures_only), true, {}, {}});
    e.notice(ToastRequest{std::string(t.liquify_hint), false, {}, {}});
}

}  // namespace

// Appends the view handlers to the caller's table. Those that zoom or turn go through with_canvas,
// so they act about the centre of the view and not about the pointer.
void add_view_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::ActualSize, [](const CommandContext& cx, const Command&) {
        with_canvas(cx.view, [&](canvas::view::TileCanvas& c, double x, double y) {
            // zoom_about_point works out the target view and change_view applies it; 1.0 is the
            // zoom factor, one picture pixel to one view unit.
            c.change_view(c.zoom_about_point(1.0, x, y), animation_start(cx.roads), std::nullopt);
        });
    });
    t.emplace_back(names::ZoomIn, [](const CommandContext& cx, const Command&) {
        with_canvas(cx.view, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.zoom_step(1, x, y, animation_start(cx.roads));
        });
    });
    t.emplace_back(names::ZoomOut, [](const CommandContext& cx, const Command&) {
        with_canvas(cx.view, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.zoom_step(-1, x, y, animation_start(cx.roads));
        });
    });
    // One handler body serves both directions. The sign is copied into the lambda because the
    // handler outlives the loop variable.
    for (const auto& [name, dir] :
         {std::pair{names::RotateViewLeft, -1.0}, std::pair{names::RotateViewRight, 1.0}})
        t.emplace_back(name, [dir = dir](const CommandContext& cx, const Command&) {
            with_canvas(cx.view, [&](canvas::view::TileCanvas& c, double x, double y) {
                // Each call adds an eighth of pi, 22.5 degrees, to the present angle: three turns
                // right from 0 give 67.5 degrees, and sixteen make a full circle.
                const double angle = c.view.transform.rotation + dir * std::numbers::pi / 8;
                // No start time is passed, so these turns do not animate even with animations on,
                // unlike the reset below.
                c.change_view(c.rotate_about_point(angle, x, y), std::nullopt, std::nullopt);
            });
        });
    t.emplace_back(names::ResetView, [](const CommandContext& cx, const Command&) {
        with_canvas(cx.view, [&](canvas::view::TileCanvas& c, double x, double y) {
            // Sets the angle back to 0 about the centre; no new zoom is asked for here.
            c.change_view(c.rotate_about_point(0.0, x, y), animation_start(cx.roads), std::nullopt);
        });
    });
    t.emplace_back(names::FitScreen,
                   [](const CommandContext& c, const Command&) { fit_on_screen(c.roads); });
    // Each row ties a command name to a bool member of the preferences, so a further switch of
    // this sort needs a row and no new handler.
    const std::pair<std::string_view, bool shell::Preferences::*> switches[] = {
        {names::ToggleRulers, &shell::Preferences::rulers},
        {names::ToggleGrid, &shell::Preferences::grid},
        {names::ToggleGuides, &shell::Preferences::guides},
        {names::LockGuides, &shell::Preferences::lock_guides},
        {names::ToggleSnap, &shell::Preferences::snap},
        {names::TogglePixelGrid, &shell::Preferences::pixel_grid},
        {names::ToggleNavigator, &shell::Preferences::navigator},
    };
    for (const auto& [name, flag] : switches)
        t.emplace_back(name, [flag = flag](const CommandContext& c, const Command&) {
            // The handler knows only which member to flip; the view part does the rest.
            c.view.flip_view_switch(flag);
        });
    t.emplace_back(names::TogglePanels, [](const CommandContext& c, const Command&) {
        c.panels.toggle_panels_visible();
    });
    t.emplace_back(names::ClearGuides,
                   [](const CommandContext& c, const Command&) { clear_guides(c.documents); });
    t.emplace_back(names::RepeatFilter, [](const CommandContext& c, const Command&) {
        repeat_filter(c.documents, c.roads);
    });
    // The one handler in this table that reads its command: the channel to show travels in the
    // command's data and is passed on as it is.
    t.emplace_back(names::ViewChannel, [](const CommandContext& c, const Command& cmd) {
        c.selection.view_channel(cmd.data);
    });
    t.emplace_back(names::Liquify, [](const CommandContext& c, const Command&) {
        start_liquify(c.documents, c.canvas_tools);
    });
}

}  // namespace corvel_app::editor::commands
