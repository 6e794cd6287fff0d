// The refine edge sheet: each slider's step on the selection the sheet opened with, the
// background refinement where only the latest request reaches the outline, and Apply as one
// step "Refine edge".
#include "corvel_app/editor/sheets/refine_sheet.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace refine_sheet_test {
namespace {

using namespace std::chrono_literals;

// A 32 x 32 picture with the square 8..24 selected.
Editor::Tab& selected_picture(SheetRig& r) {
    Editor::Tab& tab = r.picture(32);
    // Writing the selection straight into the tab records no step, so the tab still holds the
    // single step it started with; the step counts in the tests below build on that.
    tab.selection = ops_test::selection_with({8, 8, 24, 24}, 1.0f);
    return tab;
}

float at(const Selection& s, int x, int y) {
    return ops_test::pixel(s, x, y)[0];
}

TEST(RefineSelection, ShrinkOrGrowRoundsHalfAwayFromZero) {
    const Selection start = ops_test::selection_with({8, 8, 24, 24}, 1.0f);
    const raster::Rect canvas{0, 0, 32, 32};
    struct Case {
        double shift;
        int first_selected_x;  // along row 16
    };
    // The square's left edge is at x = 8, so the first selected pixel is 8 minus the rounded
    // shift: 0.6 rounds to 1 and gives 7, 1.5 rounds to 2 and gives 6. The case -2.5 pins the rule
    // for halves: away from zero it is -3 and gives 11, while rounding to even would give 10.
    const Case cases[] = {{0.4, 8}, {-0.4, 8}, {0.6, 7}, {1.5, 6}, {-2.5, 11}, {-0.6, 9}};
    for (const Case& c : cases) {
        auto out = refine_selection(start, {0, 0, 0, c.shift}, canvas);
        ASSERT_TRUE(out.ok());
        // Exact 0 and 1 on the two sides of the edge show both where it lies and that a plain
        // shift adds no soft pixels.
        EXPECT_EQ(at(out.value(), c.first_selected_x - 1, 16), 0.0f) << c.shift;
        EXPECT_EQ(at(out.value(), c.first_selected_x, 16), 1.0f) << c.shift;
    }
}

TEST(RefineSelection, SmoothLeavesAHardEdgeAndCrisperSteepensASoftOne) {
    const raster::Rect canvas{0, 0, 32, 32};
    const Selection start = ops_test::selection_with({8, 8, 24, 24}, 1.0f);
    auto smooth = refine_selection(start, {4, 0, 0, 0}, canvas);
    ASSERT_TRUE(smooth.ok());
    // Row 8 is the top row of the square, so the scan passes both upper corners, where smoothing
    // has something to round; each value must still be fully in or fully out.
    for (int x = 0; x < 32; ++x) {
        const float v = at(smooth.value(), x, 8);
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << x << ": " << v;
    }
    // A feathered edge: Crisper edge at 0 leaves it, at 100 stretches it by 11 about a half.
    auto soft = refine_selection(start, {0, 4, 0, 0}, canvas);
    // Both calls feather by 4 and differ only in the third value, so the soft result can serve as
    // the input from which the crisp one is predicted pixel by pixel.
    auto crisp = refine_selection(start, {0, 4, 100, 0}, canvas);
    ASSERT_TRUE(soft.ok() && crisp.ok());
    int soft_partial = 0, crisp_partial = 0;
    for (int x = 0; x < 32; ++x) {
        const float s = at(soft.value(), x, 16), c = at(crisp.value(), x, 16);
        soft_partial += s > 0 && s < 1;
        crisp_partial += c > 0 && c < 1;
        EXPECT_NEAR(c, std::clamp((s - 0.5f) * 44 + 0.5f, 0.0f, 1.0f), 1e-5) << x;
    }
    // Steepening pushes values near the ends of the ramp to exactly 0 or 1, so fewer pixels stay
    // partly selected.
    EXPECT_GT(soft_partial, crisp_partial);
}

TEST(RefineSheet, NeedsASelection) {
    SheetRig r;
    r.editor->sheets_host().open_refine_sheet();
    // This picture has no selection, unlike the one from selected_picture, so the second attempt
    // to open gets as far as the toast.
    r.picture();
    r.editor->sheets_host().open_refine_sheet();
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    ASSERT_EQ(r.toasts.shown.size(), 1u) << "without a picture nothing is said";
    EXPECT_EQ(r.toasts.shown[0].text, "Select an area first.");
}

TEST(RefineSheet, OnlyTheLatestRefinementIsOutlinedAndApplyIsOneStep) {
    SheetRig r;
    Editor::Tab& tab = selected_picture(r);
    r.editor->sheets_host().open_refine_sheet();
    auto* s = r.open_sheet<RefineSheet>();
    ASSERT_TRUE(s);
    EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection) << "nothing to compute at 0";
    // Slider 3 is the shift. Each move queues its own background job at once, without waiting for
    // or replacing the one before.
    s->set_value(3, 2);
    s->set_value(3, 4);
    s->set_value(3, 1);
    ASSERT_EQ(r.exec.back.size(), 3u);
    // The argument is a position in the queue, which closes up after each run: taking 2 leaves the
    // two older jobs, and 0 then takes them in turn. The shifts are therefore computed in the
    // order 1, 2, 4.
    r.exec.run_background(2);  // the latest first, then the older ones late
    r.exec.run_background(0);
    r.exec.run_background(0);
    r.exec.run_foreground();
    ASSERT_TRUE(r.editor->canvas_tools_part().preview_selection);
    // Growing by 1 moves the left edge from 8 to 7. A stale answer would also select pixel 6,
    // since growing by 2 starts at 6 and by 4 at 4.
    EXPECT_EQ(at(*r.editor->canvas_tools_part().preview_selection, 7, 16), 1.0f);
    EXPECT_EQ(at(*r.editor->canvas_tools_part().preview_selection, 6, 16), 0.0f)
        << "grown by 1, not by 2 or 4";
    EXPECT_EQ(at(*tab.selection, 7, 16), 0.0f) << "the tab's selection stays";
    r.editor->sheets_host().confirm_sheet();
    EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection);
    // Three slider moves add nothing to the steps; only confirming does, so the count goes from 1
    // to 2.
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Refine edge");
    EXPECT_EQ(at(*tab.selection, 7, 16), 1.0f);
    r.clock.t += 10s;
    // Passing true undoes, and a single undo must bring back the selection the sheet opened with.
    r.editor->undo_redo(true, r.clock.t);
    EXPECT_EQ(at(*tab.selection, 7, 16), 0.0f);
}

TEST(RefineSheet, CancelAndEscapeLeaveTheSelectionAndALateResultIsDropped) {
    for (bool escape : {false, true}) {
        SheetRig r;
        Editor::Tab& tab = selected_picture(r);
        r.editor->sheets_host().open_refine_sheet();
        r.open_sheet<RefineSheet>()->set_value(0, 3);
        r.settle();
        ASSERT_TRUE(r.editor->canvas_tools_part().preview_selection);
        // This request is still queued when the sheet goes away; the settle after closing runs it,
        // and its answer must not bring the outline back.
        r.open_sheet<RefineSheet>()->set_value(3, 5);
        escape ? r.editor->sheets_host().close_sheet() : r.editor->sheets_host().cancel_sheet();
        r.settle();
        EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection);
        EXPECT_EQ(tab.steps.size(), 1u);
        // Pixel 7 lies outside the original square but inside one grown by 5, so it would read 1
        // if the pending refinement had reached the tab.
        EXPECT_EQ(at(*tab.selection, 7, 16), 0.0f);
    }
}

}  // namespace
}  // namespace refine_sheet_test
}  // namespace corvel_app::editor::sheets
