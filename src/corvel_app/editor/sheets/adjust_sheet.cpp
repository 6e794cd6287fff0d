#include "corvel_app/editor/sheets/adjust_sheet.h"

#include <cmath>
#include <iterator>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "l10n/sheet_texts.h"
#include "raster/adjust_u8.h"
#include "records/adjust/kinds.h"

namespace corvel_app::editor::sheets {

AdjustSheet::AdjustSheet(std::weak_ptr<SheetsHost> host, records::Adjustment adjustment)
    : Sheet(std::move(host)), adjustment_(std::move(adjustment)), preview_(*this) {}

std::string AdjustSheet::title() const {
    return std::string(adjustment_display_name(panels::adjustment_name_index(adjustment_)));
}

bool AdjustSheet::is_curves() const {
    return records::kind_of(adjustment_) == records::AdjustmentKind::curves;
}

std::vector<panels::AdjustmentSetting> AdjustSheet::rows() const {
    return panels::adjustment_settings(panels::AnyAdjustment{adjustment_});
}

std::vector<records::CurvePoint> AdjustSheet::curve_points() const {
    if (const auto* c = std::get_if<records::adjust::Curves>(&adjustment_.variant());
        c && !c->curves.empty())
        return c->curves.front();
    return {{0, 0}, {1, 1}};
}

std::string AdjustSheet::heading_before(unsigned index) const {
    if (records::kind_of(adjustment_) != records::AdjustmentKind::color_balance) return {};
    // A tone range's heading stands before the first of its rows.
    const auto rows = records::adjustment_row(adjustment_).settings;
    if (index >= rows.size()) return {};
    const std::string_view range = rows[index].id;
    if (index > 0 && rows[index - 1].id == range) return {};
    const auto& t = l10n::sheets();
    if (range == "midtones") return std::string(t.midtones);
    if (range == "shadows") return std::string(t.shadows);
    if (range == "highlights") return std::string(t.highlights);
    return {};
}

void AdjustSheet::set_adjustment(records::Adjustment a) {
    adjustment_ = std::move(a);
    refresh_preview();
    changed();
}

void AdjustSheet::toggle_row(unsigned index) {
    const auto settings = rows();
    if (index >= settings.size()) return;
    const float next = settings[index].value > 0.5f ? 0.0f : 1.0f;
    auto any = panels::set_adjustment_setting(panels::AnyAdjustment{adjustment_}, index, next);
    if (auto* a = std::get_if<records::Adjustment>(&any)) set_adjustment(std::move(*a));
}

void AdjustSheet::set_row(unsigned index, double value) {
    // A value that is not finite leaves the setting as it was.
    if (!std::isfinite(value)) return;
    auto any = panels::set_adjustment_setting(panels::AnyAdjustment{adjustment_}, index,
                                              static_cast<float>(value));
    if (auto* a = std::get_if<records::Adjustment>(&any)) set_adjustment(std::move(*a));
}

void AdjustSheet::toggle_as_layer() {
    as_layer_ = !as_layer_;
    refresh_preview();
    changed();
}

void AdjustSheet::set_curve(std::vector<records::CurvePoint> points) {
    records::adjust::Curves c;
    c.curves.push_back(panels::normalize_curve_points(std::move(points)));
    set_adjustment(records::Adjustment{std::move(c)});
}

void AdjustSheet::refresh_preview() {
    auto h = host();
    if (!h) return;
    // The preview's tiles come with the view's shrunk copies: at fit the view then makes its
    // levels without another pass over the full pixels.
    auto op =
        handlers::adjustment_step_operation(panels::AnyAdjustment{adjustment_}, as_layer_, true);
    if (as_layer_) {
        // A new adjustment layer costs no pixel work until drawn: it shows at once.
        preview_.reset();
        h->preview_now(op);
        return;
    }
    preview_.request_at_shown_level(*h, std::move(op), !worked_from_bytes(*h));
}

bool AdjustSheet::worked_from_bytes(SheetsHost& host) const {
    // The full run of an 8-bit layer through byte tables costs a few milliseconds of the workers.
    const DocumentTab* tab = host.editing().current_tab();
    if (!tab || !tab->active_layer) return false;
    const raster::Document& doc = tab->document();
    const raster::Layer* l = raster::find_layer_by_id(doc, *tab->active_layer);
    const raster::TiledImage* img = l ? l->content_image() : nullptr;
    return img && img->depth() == raster::SampleDepth::u8 &&
           raster::keeps_channels_apart(adjustment_, doc.mode);
}

void AdjustSheet::confirm() {
    std::shared_ptr<SheetsHost> sheets = this->host();
    if (!sheets) return;
    DocumentEditing& editor = sheets->editing();
    std::optional<TakenPreview> taken = preview_.take_current();
    tasks::StepJobs* jobs = sheets->sheet_step_jobs();
    tasks::StepJobHost* host = sheets->sheet_step_host();
    if (!jobs || !host) return;
    DocumentTab* tab = editor.current_tab();
    const std::uint64_t steps_before = tab ? tab->edit_count : 0;
    const std::uint32_t tab_id = tab ? tab->id : 0;
    std::optional<tasks::StepResult> stored;
    std::uint64_t change_count = 0;
    if (taken && tab && taken->tab_id == tab->id) {
        stored = std::move(taken->result);
        change_count = taken->change_count;
        // What is kept in the history keeps no copies the pool does not count.
        if (stored->document && tab->active_layer)
            if (const raster::Layer* l =
                    raster::find_layer_by_id(*stored->document, *tab->active_layer))
                if (const raster::TiledImage* img = l->content_image())
                    raster::drop_view_copies(*img);
    }
    handlers::apply_adjustment_sheet(editor, panels::AnyAdjustment{adjustment_}, as_layer_, *jobs,
                                     *host, std::move(stored), change_count);
    // The guide's "tone" step is done once an adjustment went in.
    DocumentTab* after = sheets->hub().tab_by_id(tab_id);
    if (after && after->edit_count != steps_before) editor.guide_step_done("tone");
}

}  // namespace corvel_app::editor::sheets
