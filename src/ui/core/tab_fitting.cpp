/*
 * Splits a row of tabs into shown and hidden ones from measured widths. The flags made by the
 * fitting are what the hidden list is read from, and the same half-pixel tolerance serves both the
 * fitting and the test for a changed room.
 */
#include "ui/core/tab_fitting.h"

#include <cmath>

namespace ui {
namespace {

constexpr float slack = 0.5f;

float cost(std::span<const float> widths, const std::vector<bool>& shown) {
    float sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (shown[i]) {
            sum += widths[i];
            ++n;
        }
    // Gaps lie only between shown tabs: widths 50, 60 and 40 cost 150 + 2 * 4 = 158. The check for
    // none keeps the unsigned `n - 1` from wrapping.
    return n ? sum + tab_gap * float(n - 1) : 0.0f;
}

}  // namespace

float panel_tab_width(float text_width) {
    return std::ceil(text_width) + 1.0f + 2.0f * 10.0f;
}

std::vector<bool> fit_panel_tabs(std::span<const float> widths, float more_text_width,
                                 std::optional<std::size_t> active, std::optional<float> room) {
    std::vector<bool> shown(widths.size(), true);
    // The whole row is tried without the "More" button first, since its width is needed only once
    // a tab is hidden.
    if (!room || cost(widths, shown) <= *room + slack) return shown;
    const float reserve = panel_tab_width(more_text_width) + more_extra;
    std::fill(shown.begin(), shown.end(), false);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        shown[i] = true;
        if (cost(widths, shown) + reserve > *room + slack) {
            shown[i] = false;
            break;
        }
    }
    if (active && *active < widths.size() && !shown[*active]) {
        shown[*active] = true;
        // Four tabs of 50 with a reserve of 73 in a room of 200: the first two fit at 177. If the
        // fourth is active, adding it makes 231, so the second is dropped and the first and fourth
        // remain.
        while (cost(widths, shown) + reserve > *room + slack) {
            std::optional<std::size_t> drop;
            for (std::size_t i = widths.size(); i-- > 0;)
                if (shown[i] && i != *active) {
                    drop = i;
                    break;
                }
            if (!drop) break;
            shown[*drop] = false;
        }
    }
    return shown;
}

std::vector<std::size_t> hidden_tabs(const std::vector<bool>& shown) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!shown[i]) out.push_back(i);
    return out;
}

bool room_changed(std::optional<float> kept, float measured) {
    return !kept || std::fabs(*kept - measured) > slack;
}

CloseButtonShows close_button_shows(bool active, bool dirty, bool hovered) {
    // Hovering replaces the unsaved dot with the cross, even on an inactive tab.
    if (hovered) return {false, true};
    return {dirty, active && !dirty};
}

}  // namespace ui
