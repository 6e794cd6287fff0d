// The canvas's view part and the preferences part, each built on fakes with no hub behind them:
// what a move, a switch and a change of the preferences reach, and what they announce.
#include <gtest/gtest.h>

#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/preferences_part.h"
#include "corvel_app/editor/refresh.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace view_parts_test {
namespace {

// The order of the members matters: the part is built from references to the ones above it, and
// the token comes after the signal and the list its callback fills, so it is destroyed before
// them. The hooks start out empty, which stands for an editor without a window.
struct ViewRig {
    test_support::FakeDocumentEditing editing;
    CanvasShowState show;
    ChangeSignal changes;
    test_support::FakePreferencesEditing panels_preferences;
    PanelsViewPart panels{changes, panels_preferences};
    EditorHooks hooks;
    CanvasViewPart part{editing, show, panels, hooks, changes};
    std::vector<Change> heard;
    ChangeSignal::Token token = changes.subscribe([this](const Change& c) { heard.push_back(c); });
    canvas::view::TileCanvas canvas;
    shell::Preferences stored;  // the window's record, when the rig gives a road
    // May be called after the part is built, because the part refers to the same hooks object and
    // finds the road at its next change.
    void give_window_road() {
        hooks.change_preferences = [this](const std::function<void(shell::Preferences&)>& c) {
            c(stored);
        };
    }
};

TEST(CanvasViewPart, AMoveReachesTheCanvasAndIsHeardAsTheViewOnlyWhenThereIsOne) {
    for (const bool with_canvas : {false, true}) {
        SCOPED_TRACE(with_canvas ? "a canvas" : "no canvas area");
        ViewRig r;
        if (with_canvas) r.show.canvas = &r.canvas;
        int moves = 0;
        // The callback must run exactly once with the canvas from the show state, and not at all
        // when there is none. The address is compared to rule out a copy.
        r.part.move_canvas_view([&](canvas::view::TileCanvas& c) {
            EXPECT_EQ(&c, &r.canvas);
            ++moves;
        });
        EXPECT_EQ(r.part.tile_canvas(), with_canvas ? &r.canvas : nullptr);
        EXPECT_EQ(moves, with_canvas ? 1 : 0);
        std::vector<Change> moved;
        // The expected list stays empty without a canvas, so one comparison covers both cases: a
        // single view change or silence.
        if (with_canvas) moved.push_back(Change{ChangeKind::view, std::nullopt});
        EXPECT_EQ(r.heard, moved);
        EXPECT_TRUE(r.editing.announced.empty()) << "the part announces on its own signal";
    }
}

TEST(CanvasViewPart, ASwitchFlipsThroughTheWindowsRoadAndWithoutOneChangesNothing) {
    ViewRig r;
    // No road is set yet, so the flip has nowhere to go. It must not announce a change that did
    // not happen.
    r.part.flip_view_switch(&shell::Preferences::rulers);
    EXPECT_TRUE(r.stored == shell::Preferences{});
    EXPECT_TRUE(r.heard.empty());

    r.give_window_road();
    // A flipped switch is heard as an overlay change, not as a view change like a move of the
    // canvas. The two flips below give two of them, even though the second restores the old value.
    const Change drawn_over{ChangeKind::overlay, std::nullopt};
    const bool before = r.stored.grid;
    r.part.flip_view_switch(&shell::Preferences::grid);
    EXPECT_EQ(r.stored.grid, !before);
    r.part.flip_view_switch(&shell::Preferences::grid);
    EXPECT_EQ(r.stored.grid, before);
    EXPECT_EQ(r.heard, (std::vector<Change>{drawn_over, drawn_over}));
}

TEST(PreferencesPart, AChangeTakesTheWindowsRoadWhenThereIsOneElseTheKeptCopy) {
    ChangeSignal changes;
    EditorHooks hooks;
    shell::Preferences kept;
    PreferencesPart part(kept, hooks, changes);
    const auto narrow = [](shell::Preferences& p) { p.panel_width = 333; };

    // The hook is still empty, so the change is applied to the record the part was built over.
    part.change_preferences(narrow);
    EXPECT_EQ(kept.panel_width, 333) << "no window: the editor's own copy";
    EXPECT_EQ(&part.current_preferences(), &kept);

    shell::Preferences stored;
    hooks.change_preferences = [&](const std::function<void(shell::Preferences&)>& c) {
        c(stored);
    };
    // Resets the copy, since the 333 left from the first half would otherwise hide whether the
    // second change reached it too.
    kept = shell::Preferences{};
    part.change_preferences(narrow);
    EXPECT_EQ(stored.panel_width, 333);
    EXPECT_NE(kept.panel_width, 333) << "the window's observer brings the stored record back";
}

// The edge drag's half is the panels view part's (tests/corvel_app_panels_view).
TEST(PreferencesPart, SectionFoldsChangeTheStoredRecordAndEachTellsTheWindowOnce) {
    for (const bool window_road : {false, true}) {
        SCOPED_TRACE(window_road ? "the window's road" : "the kept copy");
        ChangeSignal changes;
        EditorHooks hooks;
        shell::Preferences kept, stored;
        int writes = 0;
        // The hook is set only for the window case, and it counts its calls so that each fold can
        // be matched to one write.
        if (window_road)
            hooks.change_preferences = [&](const std::function<void(shell::Preferences&)>& c) {
                c(stored);
                ++writes;
            };
        // Names the record that should change in this round, so the checks below read the same for
        // both roads.
        shell::Preferences& record = window_road ? stored : kept;
        // One bit is set beforehand to show that folding other sections leaves it alone.
        record.folded = 1;
        PreferencesPart part(kept, hooks, changes);
        std::vector<Change> heard;
        const ChangeSignal::Token token =
            changes.subscribe([&](const Change& c) { heard.push_back(c); });
        part.toggle_panel_section_fold(32, false);
        part.toggle_panel_section_fold(8, false);
        // Passing false sets a section's bit and passing true clears it. From 1 the first two
        // calls give 1 + 32 + 8 = 41, and clearing 32 leaves 9. A part that worked from an
        // outdated copy would lose one of the bits.
        EXPECT_EQ(record.folded, 1u | 32u | 8u) << "two toggles in a row both land";
        part.toggle_panel_section_fold(32, true);
        EXPECT_EQ(record.folded, 1u | 8u);
        EXPECT_EQ(writes, window_road ? 3 : 0);
        // Three folds give three panel changes on either road, with none merged and none doubled.
        EXPECT_EQ(heard, (std::vector<Change>(3, Change{ChangeKind::panels, std::nullopt})));
    }
}

}  // namespace
}  // namespace view_parts_test
}  // namespace corvel_app::editor
