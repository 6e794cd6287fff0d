/*
 * Refines a selection's edge from four slider values and shows the outcome before it is applied. A
 * changed value is clamped and stored, then a background job computes a preview from the untouched
 * starting selection, and the newest result goes to the host. Confirming computes once more from
 * the same start and values and applies that; cancelling clears the preview. Since the start is
 * never modified, moving a slider back undoes its effect.
 */
#include "corvel_app/editor/sheets/refine_sheet.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/ops/masks.h"
#include "l10n/sheet_texts.h"
#include "raster/morphology.h"

namespace corvel_app::editor::sheets {

// The order is a contract: refine_selection() reads the values by these positions, and set_value()
// takes its limits from the same index.
std::array<RefineSlider, 4> refine_sliders() {
    const auto& t = l10n::sheets();
    return {RefineSlider{t.refine_smooth, t.refine_smooth_tip, "px", 0, 50},
            RefineSlider{t.refine_soft, t.refine_soft_tip, "px", 0, 100},
            RefineSlider{t.refine_crisper, t.refine_crisper_tip, "%", 0, 100},
            RefineSlider{t.refine_shift, t.refine_shift_tip, "px", -50, 50}};
}

common::Result<Selection, raster::RasterOpError> refine_selection(const Selection& start,
                                                                  const RefineValues& values,
                                                                  const raster::Rect& canvas) {
    const float smooth = float(values[0]), soft = float(values[1]), crisper = float(values[2]),
                shift = float(values[3]);
    Selection s = start;
    if (smooth > 0) {
        s = LUMARA_TRY(raster::feather_selection(s, smooth, canvas));
        s = ops::mask_edge_contrast(s, 1.0f);
    }
    // Shifts within half a pixel do nothing, so the rounded distance is at least 1: 0.6 expands by
    // 1, and -2.4 contracts by 2. The sign is turned because the distance is unsigned.
    if (shift > 0.5f) {
        s = LUMARA_TRY(raster::expand_selection(s, std::uint32_t(std::round(shift)), canvas));
    } else if (shift < -0.5f) {
        s = LUMARA_TRY(raster::contract_selection(s, std::uint32_t(std::round(-shift)), canvas));
    }
    if (soft > 0) s = LUMARA_TRY(raster::feather_selection(s, soft, canvas));
    // Crisper 50 becomes a contrast of 6, and 100 becomes 11.
    if (crisper > 0) s = ops::mask_edge_contrast(s, crisper / 10 + 1);
    return s;
}

RefineSheet::RefineSheet(std::weak_ptr<SheetsHost> host, Selection start, raster::Rect canvas)
    : Sheet(std::move(host)), start_(std::move(start)), canvas_(canvas) {}

std::string RefineSheet::title() const {
    return std::string(l10n::sheets().refine_title);
}

void RefineSheet::set_value(unsigned index, double value) {
    // NaN would pass through the clamp, so non-finite values are dropped here.
    if (index >= values_.size() || !std::isfinite(value)) return;
    const RefineSlider s = refine_sliders()[index];
    values_[index] = std::clamp(value, s.minimum, s.maximum);
    request_preview();
    changed();
}

void RefineSheet::request_preview() {
    // Raised before the host is checked, so older jobs become stale even if no new one starts.
    const std::uint64_t generation = ++generation_;
    auto h = host();
    if (!h || !h->executor()) return;
    ExecutorPort* exec = h->executor();
    std::weak_ptr<Sheet> weak = weak_from_this();
    // The work runs on a copy sharing tiles with the start; the sheet is touched only back on
    // the UI thread, where a newer request or a closed sheet drops the result.
    exec->background([weak, exec, generation, start = start_, values = values_, canvas = canvas_] {
        auto refined = std::make_shared<common::Result<Selection, raster::RasterOpError>>(
            refine_selection(start, values, canvas));
        exec->foreground([weak, generation, refined] {
            auto sheet = std::static_pointer_cast<RefineSheet>(weak.lock());
            if (!sheet || !sheet->is_open() || sheet->generation_ != generation) return;
            // A failed preview leaves the previous one showing; the refusal is reported on
            // confirming.
            if (!refined->ok()) return;
            if (auto h = sheet->host()) h->set_preview_selection(std::move(refined->value()));
        });
    });
}

void RefineSheet::cancel() {
    if (auto h = host()) h->set_preview_selection(std::nullopt);
}

void RefineSheet::confirm() {
    std::shared_ptr<SheetsHost> h = host();
    if (!h) return;
    SheetHosting& hub = h->hub();
    // Computed afresh on the calling thread, because the preview may lag behind the last slider
    // change.
    auto refined = refine_selection(start_, values_, canvas_);
    if (!refined.ok()) {
        hub.show_preview_selection(std::nullopt);
        return h->refuse_sheet(ops::EditRefusal::too_large);
    }
    if (!h->editing().current_tab()) return hub.release_preview_selection();
    apply_refined_selection(hub, std::move(refined.value()));
    h->editing().guide_step_done("refine");
}

}  // namespace corvel_app::editor::sheets
