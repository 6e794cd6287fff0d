#include "corvel_app/editor/sheets/filter_sheet.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/handlers/sheet_steps.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/l10n.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

namespace {
constexpr ops::filters::FilterKind reduce_noise = 10;

// The mip level the canvas shows the picture at; 0 without a canvas.
unsigned shown_level(const canvas::view::TileCanvas* c, const raster::Document& doc) {
    if (!c) return 0;
    return std::min(c->shown_mip_level(), raster::top_view_level(doc));
}

// The part of the picture on screen, in picture pixels rounded out to whole tiles of the
// shown `level`; the whole plane without a canvas and in a turned view. (The canvas counts its
// levels the other way round: its level -2 is the picture at a quarter.)
raster::Rect shown_rect(const canvas::view::TileCanvas* c, unsigned level) {
    if (!c || c->view.transform.rotation != 0) return raster::unheld_plane;
    const auto r = c->visible_tile_range(-std::int32_t(level));
    if (!r) return raster::unheld_plane;
    const std::int64_t side = std::int64_t(raster::tile_size) << level;
    return {raster::sat_i32(r->col0 * side), raster::sat_i32(r->row0 * side),
            raster::sat_i32((std::int64_t(r->col1) + 1) * side),
            raster::sat_i32((std::int64_t(r->row1) + 1) * side)};
}

// The filter on the snapshot's active layer worked at a mip level: the first look.
tasks::StepOperation level_step_operation(ops::filters::LevelFilter filter,
                                          ops::filters::FilterColours colours, bool edit_mask,
                                          std::shared_ptr<ops::filters::ReducedPlanes> kept,
                                          raster::TileRunLimits limits) {
    return std::make_shared<const tasks::StepFunction>(
        [filter = std::move(filter), colours = std::move(colours), edit_mask,
         kept = std::move(kept), limits = std::move(limits)](
            raster::Document& d,
            const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            if (!context.active_layer) return common::err(ops::EditRefusal::choose_layer_first);
            const Selection* selection = context.selection ? &*context.selection : nullptr;
            LUMARA_TRY(ops::filters::apply_filter_at_level(d, *context.active_layer, edit_mask,
                                                           selection, filter, colours, kept.get(),
                                                           limits));
            return tasks::StepOutcome{};
        });
}
}  // namespace

FilterSheet::FilterSheet(std::weak_ptr<SheetsHost> host, ops::filters::FilterKind kind)
    : Sheet(std::move(host)), kind_(kind), preview_(*this) {
    for (const auto& s : settings()) values_.push_back(s.default_value);
}

FilterSheet::~FilterSheet() {
    first_look_.request_stop();
    full_.request_stop();
}

std::string FilterSheet::title() const {
    return std::string(ops::filters::filter_display_name(kind_));
}

std::span<const ops::filters::FilterSetting> FilterSheet::settings() const {
    return ops::filters::filter_setting_specs(kind_);
}

float FilterSheet::value(unsigned index) const {
    if (index < values_.size()) return values_[index];
    const auto s = settings();
    return index < s.size() ? s[index].default_value : 0.0f;
}

std::string FilterSheet::note() const {
    const auto& t = l10n::sheets();
    return std::string(working() ? t.working_preview : t.preview_in_picture);
}

void FilterSheet::toggle(unsigned index) {
    if (index >= values_.size()) return;
    values_[index] = values_[index] > 0.5f ? 0.0f : 1.0f;
    refresh_preview();
    changed();
}

void FilterSheet::set_value(unsigned index, double value) {
    if (index >= values_.size() || !std::isfinite(value)) return;
    const auto& s = settings()[index];
    values_[index] = std::clamp(static_cast<float>(value), s.minimum, s.maximum);
    refresh_preview();
    changed();
}

void FilterSheet::refresh_preview() {
    auto h = host();
    if (!h) return;
    DocumentTab* tab = h->editing().current_tab();
    if (!tab) {
        preview_.request(*h, nullptr);
        return;
    }
    const ops::filters::FilterColours colours =
        handlers::filter_colours(h->hub().active_tool_state(), tab->document());
    // On a big picture the part on screen comes first: shown reduced, the filter worked at the
    // shown level; zoomed in, the filter at full resolution on the tiles on screen alone. The
    // full result follows and replaces it. Filters that do not keep their look at a level, and
    // small pictures, wait for the full one.
    const raster::Document& doc = tab->document();
    const bool mask_editing = h->hub().mask_editing();
    // A newer preview supersedes the ones working: what they have left to do is never seen.
    first_look_.request_stop();
    first_look_ = std::stop_source();
    full_.request_stop();
    full_ = std::stop_source();
    const unsigned level = shown_level(h->shown_canvas(), doc);
    const raster::Rect shown = shown_rect(h->shown_canvas(), level);
    const ops::filters::AnyFilter filter{kind_, values_};
    auto full = handlers::filter_step_operation(filter, colours, mask_editing,
                                                {raster::unheld_plane, full_.get_token()});
    tasks::StepOperation quick;
    if (auto at = ops::filters::first_look_filter(filter, doc.width, doc.height, level))
        quick = level_step_operation(std::move(*at), colours, mask_editing, reduced_,
                                     {shown, first_look_.get_token()});
    else if (ops::filters::first_look_of_part(doc.width, doc.height, shown))
        quick = handlers::filter_step_operation(filter, colours, mask_editing,
                                                {shown, first_look_.get_token()});
    // Where the view keeps the picture reduced to the level it shows, the first look is the
    // filter worked on those very pixels and drawn at that level: no full-size tile is written
    // or reduced again for it. A picture the view cannot reduce keeps the look above.
    const std::uint32_t look = h->sheet_look_level();
    if (auto at = ops::filters::first_look_filter(filter, doc.width, doc.height, look);
        at && at->level == look) {
        const raster::Rect within = ops::filters::rect_at_level(shown, look);
        preview_.request_at_shown_level(
            *h, std::move(full),
            handlers::filter_step_operation(at->filter, colours, mask_editing,
                                            {within, first_look_.get_token()}),
            look, std::move(quick));
        return;
    }
    preview_.request(*h, std::move(full), std::move(quick));
}

void FilterSheet::confirm() {
    std::shared_ptr<SheetsHost> sheets = this->host();
    if (!sheets) return;
    DocumentEditing& editor = sheets->editing();
    SheetHosting& hub = sheets->hub();
    // Apply commits a full result: a first look still working would only take cores from it.
    // A full preview still working is not taken either (Apply runs the filter again).
    first_look_.request_stop();
    full_.request_stop();
    std::optional<TakenPreview> taken = preview_.take_current();
    hub.commands_keeping().set_last_filter(actions::AnyFilter{kind_, values_});
    editor.add_to_recording(actions::step::Filter{actions::AnyFilter{kind_, values_}});
    DocumentTab* tab = editor.current_tab();
    tasks::StepJobs* jobs = sheets->sheet_step_jobs();
    tasks::StepJobHost* host = sheets->sheet_step_host();
    if (!tab || !jobs || !host) return;
    const std::string label = title();
    const bool noise = kind_ == reduce_noise;
    if (taken && taken->tab_id == tab->id) {
        const tasks::FinishAnswer a =
            host->finish_step_job(label, std::move(taken->result), taken->change_count, tab->id);
        if (a == tasks::FinishAnswer::committed && noise) editor.guide_step_done("noise");
        if (a != tasks::FinishAnswer::stale) return;
    }
    // Still working, or computed on a state the tab has left: the filter runs again on the
    // current state as a step job.
    auto op = handlers::filter_step_operation(
        {kind_, values_}, handlers::filter_colours(hub.active_tool_state(), tab->document()),
        hub.mask_editing());
    sheets->clear_preview_override();
    auto applied = editor.progress_notice(
        l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    std::weak_ptr<SheetsHost> weak = sheets;
    jobs->launch(
        tab->id, label, std::move(op),
        [weak, noise] {
            if (auto h = weak.lock(); h && noise) h->editing().guide_step_done("noise");
        },
        std::move(applied));
}

}  // namespace corvel_app::editor::sheets
