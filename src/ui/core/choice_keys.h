#pragma once
// Keyboard and size rules of the one-of-several controls: tab strips, segmented controls and
// the swatch grid. Key names are the keymap's ("left", "home", "tab" ...).
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace ui {

// The index an arrow, Home or End key moves to, or none when the key is no navigation key or
// leaves the index where it is (no wrap-around), so the caller passes the key on.
std::optional<std::size_t> nav_index_for_key(std::string_view key, std::size_t current,
                                             std::size_t count);

// The least width of a segment: its side padding twice, 16 px for an icon, 24 px for a label
// (the least room a label gets before it is cut), 6 px between the two.
float segment_min_width(bool compact, bool has_icon, bool has_label);
// The track around segments of these minimum widths: 2 px gaps and 2 px padding; wrapped
// segments need only the widest one.
float segment_track_min_width(std::span<const float> segment_mins, bool wrap);

// The swatch an arrow key moves to in a grid of `count` swatches in `columns` columns, or none
// (the key then passes on). With nothing selected only an arrow key selects the first swatch,
// so Tab, Escape and Enter still leave the grid.
std::optional<std::size_t> swatch_target_for_key(std::string_view key,
                                                 std::optional<std::size_t> selected,
                                                 std::size_t count, std::size_t columns);

// A one-line label's fit: the text overflows when wider than the label by more than half a
// pixel; it is hidden only when it overflows a label narrower than `hide_below`.
struct FitFlags {
    bool overflowing = false;
    bool hidden = false;
    friend bool operator==(const FitFlags&, const FitFlags&) = default;
};
FitFlags fit_label_flags(double text_width, double label_width, std::optional<float> hide_below);

}  // namespace ui
