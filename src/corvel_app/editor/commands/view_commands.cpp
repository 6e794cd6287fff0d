// The View menu: the canvas view's zoom and turn, the view switches kept in the preferences, the
// panels, and clearing the guides; and the Filter menu's repeat of the last filter.
#include <numbers>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/refresh.h"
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

std::optional<canvas::view::MonoTime> animation_start(Editor& e) {
    if (e.services().animations_off && e.services().animations_off()) return std::nullopt;
    return canvas::view::mono_now();
}

// Runs `change` on the canvas about the view's centre.
void with_canvas(ViewSwitching& view,
                 const std::function<void(canvas::view::TileCanvas&, double, double)>& change) {
    view.move_canvas_view([&](canvas::view::TileCanvas& canvas) {
        change(canvas, canvas.view.view_width / 2, canvas.view.view_height / 2);
    });
}

void clear_guides(Editor& e) {
    Editor::Tab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().guide);
    raster::Document doc = tab->document().shallow_clone();
    records::DocExtra extra = records::doc_extra(doc);
    if (extra.guides.empty()) return show_refusal(e, EditRefusal::nothing_to_change);
    extra.guides.clear();
    if (!records::store_doc_extra(doc, extra)) return show_refusal(e, EditRefusal::too_large);
    e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection},
                      IntRect{0, 0, 1, 1});
}

void repeat_filter(Editor& e) {
    const std::optional<actions::AnyFilter>& last_filter = commands_state(e).last_filter;
    if (!last_filter) return;
    const ops::filters::AnyFilter filter{last_filter->kind, last_filter->values};
    Editor::Tab* tab = e.current_tab();
    if (!tab || !tab->active_layer || !e.services().executor) return;
    const raster::Document& doc = tab->document();
    ops::filters::FilterColours colours = tasks::filter_colours(e.tool_state(), doc);
    const bool edit_mask = e.mask_editing();
    e.add_to_recording(actions::step::Filter{*last_filter});
    const std::string label(ops::filters::filter_display_name(filter.kind));
    e.dismiss_preview();
    auto applied = show_progress_toast(
        e, l10n::fill_placeholders(l10n::command_texts().applying, {{"step", label}}));
    auto op = tasks::filter_step_operation(filter, std::move(colours), edit_mask);
    const bool noise = filter.kind == ops::filters::kind_of(ops::filters::Filter::reduce_noise);
    std::weak_ptr<Editor> weak = e.weak_from_this();
    command_step_jobs(e).launch(
        tab->id, label, std::move(op),
        [weak, noise] {
            if (auto editor = weak.lock(); editor && noise) editor->guide_step_done("noise");
        },
        std::move(applied));
}

void start_liquify(Editor& e) {
    Editor::Tab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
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
        show_toast(e, ToastRequest{std::string(t.liquify_turned_into_pixels), false, {}, {}});
    }
    if (!e.start_liquify()) return show_refusal(e, t.liquify_pictures_only);
    show_toast(e, ToastRequest{std::string(t.liquify_hint), false, {}, {}});
}

}  // namespace

void view_channel(ViewSwitching& view, std::optional<std::uint64_t> channel) {
    const DocumentTab* tab = view.current_tab();
    if (!tab) return;
    const raster::ColourMode mode = tab->document().mode;
    std::optional<unsigned> shown;
    if (channel && mode != raster::ColourMode::gray && *channel < raster::colour_channels(mode))
        shown = unsigned(*channel);
    view.show_channel(shown);
}

void add_view_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::ActualSize, [](Editor& e, const Command&) {
        with_canvas(e, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.change_view(c.zoom_about_point(1.0, x, y), animation_start(e), std::nullopt);
        });
    });
    t.emplace_back(names::ZoomIn, [](Editor& e, const Command&) {
        with_canvas(e, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.zoom_step(1, x, y, animation_start(e));
        });
    });
    t.emplace_back(names::ZoomOut, [](Editor& e, const Command&) {
        with_canvas(e, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.zoom_step(-1, x, y, animation_start(e));
        });
    });
    for (const auto& [name, dir] :
         {std::pair{names::RotateViewLeft, -1.0}, std::pair{names::RotateViewRight, 1.0}})
        t.emplace_back(name, [dir = dir](Editor& e, const Command&) {
            with_canvas(e, [&](canvas::view::TileCanvas& c, double x, double y) {
                const double angle = c.view.transform.rotation + dir * std::numbers::pi / 8;
                c.change_view(c.rotate_about_point(angle, x, y), std::nullopt, std::nullopt);
            });
        });
    t.emplace_back(names::ResetView, [](Editor& e, const Command&) {
        with_canvas(e, [&](canvas::view::TileCanvas& c, double x, double y) {
            c.change_view(c.rotate_about_point(0.0, x, y), animation_start(e), std::nullopt);
        });
    });
    t.emplace_back(names::FitScreen, [](Editor& e, const Command&) {
        const bool at_once = e.services().animations_off && e.services().animations_off();
        e.fit_on_screen(at_once ? std::nullopt : std::optional<Instant>(e.now()));
    });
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
        t.emplace_back(name,
                       [flag = flag](Editor& e, const Command&) { e.flip_view_switch(flag); });
    t.emplace_back(names::TogglePanels, [](Editor& e, const Command&) {
        e.change_panels_view([](panels::PanelsView& v) { v.panels_visible = !v.panels_visible; });
    });
    t.emplace_back(names::ClearGuides, [](Editor& e, const Command&) { clear_guides(e); });
    t.emplace_back(names::RepeatFilter, [](Editor& e, const Command&) { repeat_filter(e); });
    t.emplace_back(names::ViewChannel,
                   [](Editor& e, const Command& c) { view_channel(e, c.data); });
    t.emplace_back(names::Liquify, [](Editor& e, const Command&) { start_liquify(e); });
}

}  // namespace corvel_app::editor::commands
