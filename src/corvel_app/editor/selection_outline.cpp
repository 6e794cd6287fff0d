/*
 * Turns a selection's coverage into outline segments along pixel edges and cuts segments into
 * alternating dark and light dashes. The selection is thresholded into a byte grid, and two scans
 * of that grid merge neighbouring edges into horizontal and vertical runs in picture coordinates.
 * The result is cached per tab and change count, so ticks of the dash phase do not rescan the
 * selection. A selection over the cell or run limit yields only its bounds and the too_complex
 * flag.
 */
#include "corvel_app/editor/selection_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvel_app/editor/refresh.h"
#include "raster/float_buffer.h"

namespace corvel_app::editor {

namespace {

// Clamps instead of wrapping, so bounds at the int32 limits stay ordered after growing by one.
std::int32_t sat(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

SelectionOutline compute_selection_outline(const Selection& selection) {
    SelectionOutline out;
    const IntRect b = selection.content_bounds();
    out.bounds = b;
    if (!(b.x1 > b.x0) || !(b.y1 > b.y0)) return out;
    // The one-pixel margin gives edge pixels an unselected neighbour inside the grid.
    const IntRect g{sat(std::int64_t(b.x0) - 1), sat(std::int64_t(b.y0) - 1),
                    sat(std::int64_t(b.x1) + 1), sat(std::int64_t(b.y1) + 1)};
    // Widened before subtracting: each side is below 2^32, so the product below cannot overflow 64
    // bits.
    const std::uint64_t w = std::uint64_t(std::int64_t(g.x1) - g.x0);
    const std::uint64_t h = std::uint64_t(std::int64_t(g.y1) - g.y0);
    if (w * h > outline_cell_limit) {
        out.too_complex = true;
        return out;
    }
    std::vector<std::uint8_t> cells(std::size_t(w * h), 0);
    // Reading tile by tile keeps each float buffer to at most 256 x 256 pixels.
    for (const auto& key : raster::TiledImage::tiles_in_rect(g)) {
        const IntRect tr{sat(std::int64_t(key.col) * 256), sat(std::int64_t(key.row) * 256),
                         sat(std::int64_t(key.col) * 256 + 256),
                         sat(std::int64_t(key.row) * 256 + 256)};
        const IntRect r{std::max(tr.x0, g.x0), std::max(tr.y0, g.y0), std::min(tr.x1, g.x1),
                        std::min(tr.y1, g.y1)};
        if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) continue;
        raster::FloatBuffer buf = selection.read_rect(r);
        const std::uint32_t rw = r.width();
        for (std::int32_t y = r.y0; y < r.y1; ++y)
            for (std::int32_t x = r.x0; x < r.x1; ++x) {
                const float v = buf.data[std::size_t(y - r.y0) * rw + std::size_t(x - r.x0)];
                // Half coverage or more counts as selected, so a selection that is faint
                // everywhere has bounds but no runs.
                if (v >= 0.5f) cells[std::size_t(y - g.y0) * w + std::size_t(x - g.x0)] = 1;
            }
    }
    auto at = [&](std::int64_t x, std::int64_t y) -> std::uint8_t {
        if (x < 0 || y < 0 || x >= std::int64_t(w) || y >= std::int64_t(h)) return 0;
        return cells[std::size_t(y) * w + std::size_t(x)];
    };
    std::size_t runs = 0;
    // Row j is the edge between cell rows j - 1 and j. For the single pixel (5, 7) the grid starts
    // at (4, 6), and the runs are x 5 to 6 at y 7 and at y 8.
    for (std::int64_t j = 0; j <= std::int64_t(h); ++j) {
        std::int64_t start = -1;
        for (std::int64_t k = 0; k <= std::int64_t(w); ++k) {
            // The extra step at k == w never differs, which closes a run still open at the row's
            // end.
            const bool differ = k < std::int64_t(w) && at(k, j - 1) != at(k, j);
            if (differ && start < 0) start = k;
            if (!differ && start >= 0) {
                out.horizontal_runs.push_back({sat(g.x0 + start), sat(g.x0 + k), sat(g.y0 + j)});
                start = -1;
                if (++runs > outline_run_limit) goto too_many;
            }
        }
    }
    for (std::int64_t k = 0; k <= std::int64_t(w); ++k) {
        std::int64_t start = -1;
        for (std::int64_t j = 0; j <= std::int64_t(h); ++j) {
            const bool differ = j < std::int64_t(h) && at(k - 1, j) != at(k, j);
            if (differ && start < 0) start = j;
            if (!differ && start >= 0) {
                out.vertical_runs.push_back({sat(g.x0 + k), sat(g.y0 + start), sat(g.y0 + j)});
                start = -1;
                // The count carries on from the horizontal scan, so the limit covers both
                // directions together.
                if (++runs > outline_run_limit) goto too_many;
            }
        }
    }
    return out;
too_many:
    out.horizontal_runs.clear();
    out.horizontal_runs.shrink_to_fit();
    out.vertical_runs.clear();
    out.vertical_runs.shrink_to_fit();
    out.too_complex = true;
    return out;
}

std::shared_ptr<const SelectionOutline> cached_selection_outline(OutlineCache& cache,
                                                                 const DocumentTab& tab) {
    if (!tab.selection) return nullptr;
    // A change of the selection must move change_count, or the old outline is returned. A new
    // outline replaces the pointer, so earlier holders keep theirs unchanged.
    if (!cache.outline || cache.tab_id != tab.id || cache.change_count != tab.change_count) {
        cache.outline =
            std::make_shared<const SelectionOutline>(compute_selection_outline(*tab.selection));
        cache.tab_id = tab.id;
        cache.change_count = tab.change_count;
    }
    return cache.outline;
}

void add_dashed_segment(Dashes& out, std::uint32_t phase, canvas::view::Point a,
                        canvas::view::Point b) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len >= 0.01)) return;
    for (double d = 0; d < len; d += 4) {
        // Starting from a.x + a.y carries the pattern across joined segments. From (0, 0) at phase
        // 0, a length of 10 gives dark 0 to 4, light 4 to 8, dark 8 to 10; phase 4 swaps the
        // colours.
        const double n = std::floor((double(phase % 8) + a.x + a.y + d) / 4);
        const double e = std::min(d + 4, len);
        const canvas::view::Point p{a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len};
        const canvas::view::Point q{a.x + (b.x - a.x) * e / len, a.y + (b.y - a.y) * e / len};
        (std::fmod(n, 2.0) == 0 ? out.dark : out.light).emplace_back(p, q);
    }
}

bool CanvasRefresh::advance_ants_phase() {
    const DocumentTab* tab = shown_.shown_tab();
    if (!tab || !tab->selection) return false;
    // Without an animations_off callback, animations count as on.
    if (ports_.animations_off && ports_.animations_off()) return false;
    ++show_.ants_phase;  // only its value modulo 8 is read, so wrapping is harmless
    changes_.announce(ChangeKind::ants);
    return true;
}

}  // namespace corvel_app::editor
