// The marching ants' outline: pixel-edge runs, the limits past which the bounds are drawn, and
// the dashes.
#include <cmath>

#include <gtest/gtest.h>

#include "corvel_app/editor/selection_outline.h"
#include "corvel_app_ops/fixtures.h"

namespace corvel_app::editor {
namespace selection_outline_test {
namespace {

// Builds a w by h selection with its corner at the origin. The callback gives each pixel's
// coverage, and values land row by row at y * w + x, so in a 10 wide selection pixel (5, 5) is
// element 55.
Selection selection_of(std::int32_t w, std::int32_t h, const std::function<float(int, int)>& at) {
    Selection s = raster::TiledImage::new_selection(ops_test::pool());
    raster::FloatBuffer b = raster::FloatBuffer::filled(std::size_t(w), std::size_t(h), 1, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.data[std::size_t(y) * std::size_t(w) + std::size_t(x)] = at(x, y);
    s.write_buffer(0, 0, b);
    return s;
}

using H = SelectionOutline::HRun;
using V = SelectionOutline::VRun;

TEST(SelectionOutline, RunsAlongPixelEdges) {
    const SelectionOutline one = compute_selection_outline(
        selection_of(10, 10, [](int x, int y) { return x == 5 && y == 5 ? 1.0f : 0.0f; }));
    EXPECT_FALSE(one.too_complex);
    // A horizontal run reads start x, end x, y, and a vertical run reads x, start y, end y.
    // Numbers are edges, not pixels: pixel 5 lies between edges 5 and 6.
    EXPECT_EQ(one.horizontal_runs, (std::vector<H>{{5, 6, 5}, {5, 6, 6}}));
    EXPECT_EQ(one.vertical_runs, (std::vector<V>{{5, 5, 6}, {6, 5, 6}}));

    // An L of two rows: the runs join along shared edges and split where the shape turns.
    const SelectionOutline l = compute_selection_outline(selection_of(8, 8, [](int x, int y) {
        // 0.6 is partial coverage that still counts as inside, whereas the 0.3 of the next test
        // does not.
        return (y == 2 && x >= 1 && x < 5) || (y == 3 && x >= 1 && x < 3) ? 0.6f : 0.0f;
    }));
    // Row 2 covers x 1 to 4 and row 3 covers x 1 to 2, so row 2's lower edge is exposed only from
    // 3 to 5. The vector comparison also fixes the order: by y here, by x for the vertical runs.
    EXPECT_EQ(l.horizontal_runs, (std::vector<H>{{1, 5, 2}, {3, 5, 3}, {1, 3, 4}}));
    EXPECT_EQ(l.vertical_runs, (std::vector<V>{{1, 2, 4}, {3, 3, 4}, {5, 2, 3}}));
}

TEST(SelectionOutline, BelowHalfEverywhereDrawsNothing) {
    const SelectionOutline o =
        compute_selection_outline(selection_of(300, 300, [](int, int) { return 0.3f; }));
    EXPECT_FALSE(o.too_complex);
    EXPECT_TRUE(o.horizontal_runs.empty());
    EXPECT_TRUE(o.vertical_runs.empty());
}

TEST(SelectionOutline, TooBigOrTooBusyDrawsTheBounds) {
    // Two pixels 30,000 x 20,000 apart: 600 million cells.
    Selection far = raster::TiledImage::new_selection(ops_test::pool());
    far.write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
    // The last pixel ends at edges 30,000 and 20,000, which is why the bounds are one more than
    // its position.
    far.write_buffer(29'999, 19'999, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
    const SelectionOutline big = compute_selection_outline(far);
    EXPECT_TRUE(big.too_complex);
    EXPECT_EQ(big.bounds, (IntRect{0, 0, 30'000, 20'000}));
    EXPECT_TRUE(big.horizontal_runs.empty());

    // Isolated dots two pixels apart: four runs each, 300,304 in all.
    const SelectionOutline busy = compute_selection_outline(selection_of(
        548, 548, [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 1.0f : 0.0f; }));
    EXPECT_TRUE(busy.too_complex);
    // The last even position below 548 is 546, so the bounds stop at 547 rather than at the
    // selection's full width.
    EXPECT_EQ(busy.bounds, (IntRect{0, 0, 547, 547}));
    EXPECT_TRUE(busy.horizontal_runs.empty() && busy.vertical_runs.empty());

    // Just under the limit it is still outlined run by run.
    const SelectionOutline fine = compute_selection_outline(selection_of(
        546, 546, [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 1.0f : 0.0f; }));
    EXPECT_FALSE(fine.too_complex);
    // Dots sit at 0, 2, up to 544, which is 273 per axis. None touch, so no runs merge and the
    // total is 298,116.
    EXPECT_EQ(fine.horizontal_runs.size() + fine.vertical_runs.size(), 4u * 273 * 273);
}

TEST(SelectionOutline, CachedPerTabChange) {
    auto e = Editor::create({});
    e->add_document_tab(ops_test::document(16, 16), std::string("a"), std::nullopt);
    Editor::Tab& tab = e->tabs.back();
    OutlineCache cache;
    // A tab without a selection yields no outline.
    EXPECT_FALSE(cached_selection_outline(cache, tab));
    tab.selection = selection_of(16, 16, [](int x, int) { return x < 4 ? 1.0f : 0.0f; });
    ++tab.change_count;
    const auto first = cached_selection_outline(cache, tab);
    EXPECT_EQ(cached_selection_outline(cache, tab), first);
    ++tab.change_count;
    // The selection itself is unchanged here, so the inequality shows that results compare by
    // identity and that a new change count alone forces a fresh one.
    EXPECT_NE(cached_selection_outline(cache, tab), first);
}

TEST(AntsDashes, FourPixelDashesAlternateAndCreepWithThePhase) {
    Dashes d;
    // Ten pixels at phase 0 split into dark 0 to 4, light 4 to 8 and a dark remainder 8 to 10, cut
    // at the segment's end.
    add_dashed_segment(d, 0, {0, 0.5}, {10, 0.5});
    ASSERT_EQ(d.dark.size(), 2u);
    ASSERT_EQ(d.light.size(), 1u);
    EXPECT_EQ(d.dark[0].second.x, 4);
    EXPECT_EQ(d.light[0].first.x, 4);
    EXPECT_EQ(d.dark[1].second.x, 10);
    Dashes moved;
    add_dashed_segment(moved, 4, {0, 0.5}, {10, 0.5});
    EXPECT_EQ(moved.dark.size(), 1u) << "four phase steps swap the colours";
    Dashes same;
    add_dashed_segment(same, 8, {0, 0.5}, {10, 0.5});
    EXPECT_EQ(same.dark.size(), 2u) << "the pattern repeats after eight";
    Dashes none;
    add_dashed_segment(none, 0, {3, 3}, {3.005, 3});
    // NaN compares false with everything, so a plain "shorter than" test would not catch this
    // segment.
    add_dashed_segment(none, 0, {std::nan(""), 3}, {3, 3});
    EXPECT_TRUE(none.dark.empty() && none.light.empty());
}

}  // namespace
}  // namespace selection_outline_test
}  // namespace corvel_app::editor
