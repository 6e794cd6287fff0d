/*
 * Holds the fill sheet's two choices, a content index and an opacity, and turns them into one fill
 * request. The setters keep both values in range and announce each accepted change. Nothing is
 * filled until confirm, which does nothing once the host is gone.
 */
#include "corvel_app/editor/sheets/fill_sheet.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

std::string FillSheet::title() const {
    return std::string(l10n::sheets().fill_title);
}

std::vector<std::string> FillSheet::content_labels() {
    const auto& t = l10n::sheets();
    return {std::string(t.fill_main),  std::string(t.fill_second), std::string(t.fill_black),
            std::string(t.fill_white), std::string(t.fill_grey),   std::string(t.fill_around)};
}

std::string FillSheet::hint() const {
    const auto& t = l10n::sheets();
    return std::string(content_ == fill_from_surroundings_source ? t.fill_around_hint
                                                                 : t.fill_hint);
}

void FillSheet::set_content(unsigned content) {
    if (content >= content_count) return;
    content_ = content;
    changed();
}

void FillSheet::set_opacity(double percent) {
    // std::clamp would let a NaN through, so it is refused first; 0 becomes 1.
    if (!std::isfinite(percent)) return;
    opacity_ = std::clamp(percent, 1.0, 100.0);
    changed();
}

void FillSheet::confirm() {
    // The index is cast straight to FillSource, so the labels must keep that enum's order.
    if (auto h = host()) fill_from_sheet(h->hub(), FillSource(content_), opacity_);
}

}  // namespace corvel_app::editor::sheets
