#pragma once
// The marching ants: a selection's border as runs along pixel edges (not a traced contour), one
// pass over the selection per direction; and the dashes that draw them, creeping by one pixel
// per tick of the ants.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/view/view_state.h"
#include "corvel_app/editor/editor.h"

namespace corvel_app::editor {

struct SelectionOutline {
    struct HRun {
        std::int32_t x0, x1, y;
        friend bool operator==(const HRun&, const HRun&) = default;
    };
    struct VRun {
        std::int32_t x, y0, y1;
        friend bool operator==(const VRun&, const VRun&) = default;
    };
    std::vector<HRun> horizontal_runs;
    std::vector<VRun> vertical_runs;
    // Too big to outline run by run: drawn as the bounds.
    bool too_complex = false;
    IntRect bounds;
};

// The dashes creep by one pixel this often while an outline is shown.
inline constexpr std::chrono::milliseconds ants_period{140};

// The outline's dashes step with CanvasRefresh::advance_ants_phase (editor/refresh.h).

inline constexpr std::uint64_t outline_cell_limit = 400'000'000;
inline constexpr std::size_t outline_run_limit = 300'000;

SelectionOutline compute_selection_outline(const Selection& selection);

// The outline of the tab's selection, kept while the tab's change counter stays.
struct OutlineCache {
    std::uint32_t tab_id = 0;
    std::uint64_t change_count = 0;
    std::shared_ptr<const SelectionOutline> outline;
};
std::shared_ptr<const SelectionOutline> cached_selection_outline(OutlineCache& cache,
                                                                 const DocumentTab& tab);

// Dashes of 4 px alternating between two lists of segments (dark, light), by `phase`.
struct Dashes {
    std::vector<std::pair<canvas::view::Point, canvas::view::Point>> dark, light;
};
void add_dashed_segment(Dashes& out, std::uint32_t phase, canvas::view::Point a,
                        canvas::view::Point b);

}  // namespace corvel_app::editor
