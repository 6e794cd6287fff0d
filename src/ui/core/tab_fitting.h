#pragma once
// Which panel tabs fit into a row and which go behind "More", and what a document tab's close
// button shows. Measurements come from the previous layout; changes of half a pixel or less
// are ignored so a row never keeps refitting itself.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ui {

inline constexpr float tab_gap = 4.0f;
// The "More" button's room beyond its text: the chevron and its gap, then the gap before it.
inline constexpr float more_extra = 18.0f + 4.0f;

// The estimated width of a tab whose label is `text_width` wide: rounded up, plus 1, plus
// 10 px padding on each side.
float panel_tab_width(float text_width);

// One flag per tab: shown in the row. `room` none (never measured) shows every tab. Tabs fit
// in index order until one does not; the active tab is always shown, tabs before it being
// dropped from the end to make room, and a single tab wider than the room stays when active.
std::vector<bool> fit_panel_tabs(std::span<const float> tab_widths, float more_text_width,
                                 std::optional<std::size_t> active, std::optional<float> room);
// The indexes of the tabs the flags leave out, in order: the "More" menu.
std::vector<std::size_t> hidden_tabs(const std::vector<bool>& shown);

// Whether a new measurement replaces the kept one (the first one always does).
bool room_changed(std::optional<float> kept, float measured);

// What a document tab's close button shows.
struct CloseButtonShows {
    bool dot = false;    // the unsaved marker
    bool cross = false;  // the close cross
    friend bool operator==(const CloseButtonShows&, const CloseButtonShows&) = default;
};
CloseButtonShows close_button_shows(bool active, bool dirty, bool hovered);

}  // namespace ui
