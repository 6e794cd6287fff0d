#pragma once
// Which children of a row of controls step back behind its "More" button when the row is too
// narrow, and the widths that decision rests on. The views measure; these rules decide.
#include <cstddef>
#include <optional>
#include <vector>

namespace ui {

// Room the "More" button takes: its 28 px and one gap before it.
inline constexpr float overflow_more_width = 28;

// The width a row needs when the items flagged in `hidden` are left out: the shown widths (an
// unmeasured one counts 0), a gap between neighbours, and the More button when anything is
// hidden. Flags past the end of `hidden` count as shown.
float overflow_total_width(const std::vector<std::optional<float>>& widths,
                           const std::vector<bool>& hidden, float gap);

struct OverflowRules {
    std::vector<std::optional<float>> widths;  // one per item, in row order
    std::vector<bool> hideable;                // one per item; missing entries cannot hide
    std::optional<float> available;            // none until the row was measured
    float gap = 0;
    // Items leave from the last backwards (a row packed at its start, or one whose hidden
    // children show in a panel), else from the first forwards.
    bool hide_from_end = false;
};

struct OverflowLayout {
    std::vector<bool> hidden;  // one per item
    bool overflows = false;    // still too wide with every hideable item hidden
    bool more_button() const;
};

// The hidden set, worked out afresh from the measurements. Half a pixel of slack keeps a row
// from flickering between two layouts.
OverflowLayout overflow_layout(const OverflowRules& rules);

// The widest the title bar's row of trailing controls may reach: the window less the caption
// buttons and the strip's padding; a window narrower than that gives 0, never a negative width.
float title_overflow_max_width(float viewport_width);
// The widest the panel of hidden children may be: the window less 32 px, at most 560 px
// (560 when not a number), never negative.
float overflow_panel_max_width(float viewport_width);

// Which of `count` children the panel of hidden children shows: child i exactly when a flag
// exists for it, the flag is set and the child is not empty (`present`).
std::vector<bool> overflow_panel_keeps(const std::vector<bool>& hidden,
                                       const std::vector<bool>& present);

}  // namespace ui
