// The History tab's rows, the history brush's source, the navigator, a new or saved path and
// renaming or deleting a saved selection driven through stand-ins for the narrow parts of the
// hub they take (the recorded actions' part is tested on its own: actions_part_test.cpp),
// with no editor at all: what each changes, drops and announces, and that without a tab, with
// an empty list or an index past it, or while a gesture runs, nothing changes and nothing is
// announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "corvel_app/editor/handlers/channel_handlers.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/handlers/navigator_handlers.h"
#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/refusal.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/inspector_texts.h"
#include "records/doc_extra.h"
#include "records/saved_channels.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace handlers_without_hub_test {
namespace {

using test_support::FakeCanvasViewing;
using test_support::FakeDocumentEditing;
using test_support::FakeHistoryBrowsing;
using test_support::FakeToasts;

// The pixel layer covers 8 x 8 whatever size is asked for, so the navigator's 1600 x 1200 picture
// still holds only one small layer and stays cheap to build.
raster::Document picture(std::uint32_t w = 8, std::uint32_t h = 8) {
    raster::Document d = ops_test::document(w, h);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0.2f, 0.4f, 0.6f, 1}));
    return d;
}

// A tab at step 3 of "Opened" and three steps after it.
DocumentTab tab_with_steps() {
    DocumentTab tab(picture(), "Opened");
    // Each step is a shallow clone of the same picture, so the steps differ only by label. That is
    // enough here, as the tests look at step indexes and counts and not at pixels.
    for (int i = 1; i <= 3; ++i)
        tab.push_step("Step " + std::to_string(i), tab.document().shallow_clone(), {}, {});
    return tab;
}

// The table drives both handlers over a history of four steps, 0 to 3, with step 3 current. Each
// row gets its own fake, so no click sees what an earlier one left behind.
TEST(HistoryRowsWithoutHub, EachClickMovesOrCutsOnlyWhenItMay) {
    struct Case {
        const char* what;
        bool tab, gesture;
        std::function<void(HistoryBrowsing&)> act;
        std::size_t current_after, steps_after;
        // Three values matter: 1 for a click that moved or cut, 0 for one that was accepted with
        // nothing to drop but is still announced, and -1 for one that was refused.
        int previews_dropped;  // also whether the views heard of it: a refused click is silent
    };
    // Deleting takes the named step and all after it. From steps 0 to 3, deleting 2 removes 2 and
    // 3, which leaves two steps with step 1 current. Step 0 is refused, so a history is never
    // emptied.
    const Case cases[] = {
        {"go to step 1", true, false, [](HistoryBrowsing& h) { handlers::go_to_history_row(h, 1); },
         1, 4, 1},
        {"go to the current step: nothing to drop", true, false,
         [](HistoryBrowsing& h) { handlers::go_to_history_row(h, 3); }, 3, 4, 0},
        {"go past the list", true, false,
         [](HistoryBrowsing& h) { handlers::go_to_history_row(h, 4); }, 3, 4, -1},
        {"go while a gesture runs", true, true,
         [](HistoryBrowsing& h) { handlers::go_to_history_row(h, 1); }, 3, 4, -1},
        {"delete from step 2", true, false,
         [](HistoryBrowsing& h) { handlers::delete_history_steps(h, 2); }, 1, 2, 1},
        {"delete step 0", true, false,
         [](HistoryBrowsing& h) { handlers::delete_history_steps(h, 0); }, 3, 4, -1},
        {"delete past the list", true, false,
         [](HistoryBrowsing& h) { handlers::delete_history_steps(h, 9); }, 3, 4, -1},
        {"delete while a gesture runs", true, true,
         [](HistoryBrowsing& h) { handlers::delete_history_steps(h, 2); }, 3, 4, -1},
        {"go without a tab", false, false,
         [](HistoryBrowsing& h) { handlers::go_to_history_row(h, 1); }, 0, 0, -1},
        {"delete without a tab", false, false,
         [](HistoryBrowsing& h) { handlers::delete_history_steps(h, 1); }, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHistoryBrowsing fake;
        if (c.tab) fake.tab.emplace(tab_with_steps());
        fake.gesture = c.gesture;
        c.act(fake);
        // Without a tab there is nothing to measure, so the zeros in those two rows are not
        // compared. Those rows are judged by the counters below alone, and by the handlers
        // returning at all.
        if (c.tab) {
            EXPECT_EQ(fake.tab->current_step, c.current_after);
            EXPECT_EQ(fake.tab->steps.size(), c.steps_after);
        }
        // The -1 of a refused click is raised to 0 here, as a refused click drops no previews
        // either. The sign is then used on its own to tell whether the views were told: 0 expects
        // one announcement and -1 expects none.
        EXPECT_EQ(fake.previews_dropped, std::max(c.previews_dropped, 0));
        EXPECT_EQ(fake.history_changes, c.previews_dropped < 0 ? 0 : 1);
    }
}

// Cutting the current last step must also clear what refers to it. A saved marker left on step 3
// would point past the shortened list, and a merge key left in place could join a later edit to a
// step that no longer exists.
TEST(HistoryRowsWithoutHub, ACutForgetsTheSavedStepAndTheMergeAndNotesTheChange) {
    FakeHistoryBrowsing fake;
    fake.tab.emplace(tab_with_steps());
    fake.tab->saved_step = 3;
    // Any value but 0 would do: 0 is what the cut must leave behind, so the key has to start as
    // something else for the reset to show.
    fake.tab->coalesce_key = 7;
    const std::uint64_t changes = fake.tab->change_count;
    handlers::delete_history_steps(fake, 3);
    EXPECT_EQ(fake.tab->steps.size(), 3u);
    EXPECT_FALSE(fake.tab->saved_step.has_value()) << "the saved file's step is gone";
    EXPECT_EQ(fake.tab->coalesce_key, 0u);
    // The count must grow although the history got shorter, so a reader that compares counts sees
    // the cut as a change. Only the direction is checked, not the size of the step.
    EXPECT_GT(fake.tab->change_count, changes);
}

// Four calls are made: two with a tab, one after it is gone and one without toasts. Every call
// reaches the views, so four source changes stand against three toasts. Repeating the choice is
// not treated as a no-op.
TEST(HistoryBrushWithoutHub, TheSourceIsTakenAndTheToastShowsEvenWithoutATab) {
    FakeToasts toasts;
    FakeHistoryBrowsing fake;
    fake.tab.emplace(picture(), "Opened");
    handlers::set_history_brush_source(fake, &toasts);
    handlers::set_history_brush_source(fake, &toasts);
    fake.tab.reset();
    handlers::set_history_brush_source(fake, &toasts);
    // No toasts: only the views.
    handlers::set_history_brush_source(fake, nullptr);
    EXPECT_EQ(toasts.texts(),
              std::vector<std::string>(3, std::string(l10n::inspector().history_brush_set)));
    EXPECT_EQ(fake.source_changes, 4);
}

// A files part with no tabs behind it.
struct NoFileTabs : FileTabs {
    // Every query here answers empty or null and every action does nothing, so what the format
    // test sees can come only from the files part itself and the change signal.
    std::vector<std::uint32_t> tab_ids() const override { return {}; }
    DocumentTab* tab_by_id(std::uint32_t) override { return nullptr; }
    TabRecord* record_of(std::uint32_t) override { return nullptr; }
    DocumentTab* current_tab() override { return nullptr; }
    void show_tab(std::uint32_t) override {}
    std::uint32_t push_document_tab(DocumentTab, TabRecord) override { return 0; }
    void add_document_tab(raster::Document, std::optional<std::string>,
                          std::optional<std::uint8_t>) override {}
    std::shared_ptr<raster::TilePool> tile_pool() const override { return nullptr; }
    void start_tab_over(std::uint32_t) override {}
    bool has_unsaved_changes(std::uint32_t) const override { return false; }
    void keep_unsaved_changes(std::uint32_t) override {}
    void finish_released_stroke() override {}
    void clear_tool_previews() override {}
    void guide_step_done(std::string_view) override {}
};

// Format 5 is accepted and announced, while 6 is past the offered ones. It must leave 5 in place
// and stay silent, which is why the listener hears one change for two calls.
TEST(BatchFormatWithoutHub, OnlyTheOfferedFormatsAreKept) {
    ChangeSignal changes;
    JournalBook journal;
    EditorServices services;
    // Declared after the signal, the journal and the services it is given, so it is destroyed
    // before them.
    FilesPart files(std::make_unique<NoFileTabs>(), changes, journal, services);
    int heard = 0;
    const auto token = changes.subscribe([&](const Change&) { ++heard; });
    handlers::set_batch_format(files, 5);
    handlers::set_batch_format(files, 6);
    EXPECT_EQ(files.folder_run_format(), picture_io::ExportFormat(5));
    EXPECT_EQ(heard, 1);
}

// A canvas of 800 x 600 at (100, 50) showing the picture at 50 %, its navigator picture
// 180 x 135 in the bottom-right corner, from (702, 497) to (882, 632).
struct NavigatorFake : FakeCanvasViewing {
    canvas::view::TileCanvas view;
    // The canvas ends at (900, 650), so the navigator picture, ending at (882, 632), keeps 18 from
    // both edges. At 50 % the 800 x 600 view shows exactly 1600 x 1200, and 180 x 135 has the same
    // 4:3 shape, so one navigator unit stands for about 8.89 picture pixels in both directions.
    NavigatorFake() {
        view.view.view_width = 800;
        view.view.view_height = 600;
        view.view.transform.zoom = 0.5;
        *view.bounds = canvas::view::CanvasBounds{100, 50, 800, 600};
        // This points into the same object, so a copied fake would go on using the view of the one
        // it was copied from. Each case therefore builds its own in place.
        canvas = &view;
        panels.set_navigator_picture_size(std::pair<double, double>(180, 135));
        tab.emplace(picture(1600, 1200), "Opened");
    }
    // (400, 300) is half the view's size. It is measured from the view's own corner, so the canvas
    // offset of (100, 50) does not enter into it.
    canvas::view::Point centre() const { return view.view_to_picture_point(400, 300); }
};

// Each row after the first takes away one thing the press needs. The drag state lives in its own
// part, so it can be checked even when the view cannot move.
TEST(NavigatorWithoutHub, APressCentresTheViewAndTellsTheViewsOnlyWhenItMoved) {
    struct Case {
        const char* what;
        void (*prepare)(NavigatorFake&);
        bool moved;
    };
    const Case cases[] = {
        {"a tab, a canvas and a navigator picture", [](NavigatorFake&) {}, true},
        {"no tab", [](NavigatorFake& f) { f.tab.reset(); }, false},
        {"no canvas", [](NavigatorFake& f) { f.canvas = nullptr; }, false},
        {"no navigator picture",
         [](NavigatorFake& f) { f.panels.set_navigator_picture_size(std::nullopt); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigatorFake fake;
        c.prepare(fake);
        HandlersPart dragging;
        // (882, 632) is the navigator's bottom-right corner, 180 and 135 in from its top-left.
        // Scaled by 1600 / 180 and 1200 / 135 that is the picture point (1600, 1200), the centre
        // expected below.
        handlers::navigator_press(fake, dragging, 882, 632);
        // The drag starts in every case, also when there is no tab, canvas or navigator picture to
        // act on.
        EXPECT_TRUE(dragging.navigator_dragging());
        EXPECT_EQ(fake.announced.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_NEAR(fake.centre().x, 1600, 1e-6);
            EXPECT_NEAR(fake.centre().y, 1200, 1e-6);
        }
        // The false flag ends the drag, and the position that comes with it is not used. The next
        // move passes true but finds no drag to continue. Both aim at the opposite corner, so a
        // view that wrongly followed would add an announcement.
        handlers::navigator_move(fake, dragging, 702, 497, false);
        EXPECT_FALSE(dragging.navigator_dragging());
        handlers::navigator_move(fake, dragging, 702, 497, true);
        EXPECT_EQ(fake.announced.size(), c.moved ? 1u : 0u) << "no drag: the view stays";
    }
}

TEST(SavedSelectionRenameWithoutHub, OneStepOrOneRefusal) {
    FakeDocumentEditing fake;
    handlers::rename_saved_selection(fake, "a0", "X");  // no tab
    EXPECT_TRUE(fake.commits.empty());
    EXPECT_TRUE(fake.notices.empty());

    raster::Document d = picture();
    // One channel of 8 x 8 at one byte a pixel, hence the 64 values. It becomes "a0", the only
    // name that can be renamed below.
    ASSERT_TRUE(records::write_saved_channels(
                    d, {records::make_saved_channel("A", 8, 8, std::vector<std::uint8_t>(64, 255))})
                    .ok());
    fake.tab.emplace(std::move(d), "Opened");
    handlers::rename_saved_selection(fake, "c0", "X");  // a colour channel has no name
    handlers::rename_saved_selection(fake, "a3", "X");
    EXPECT_TRUE(fake.commits.empty());
    // The two calls above share one notice and one announcement: a colour channel and an index
    // past the only saved selection do not both speak up.
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_TRUE(fake.notices[0].sticky);
    EXPECT_EQ(fake.notices[0].text,
              std::string(ops::edit_refusal_text(ops::EditRefusal::nothing_to_change)));
    EXPECT_EQ(fake.announced, std::vector<Change>{Change::everything()});

    // A name of 250 characters is cut to 200 instead of being refused, as the name read back below
    // shows.
    handlers::rename_saved_selection(fake, "a0", std::string(250, 'n'));
    ASSERT_EQ(fake.commits.size(), 1u);
    EXPECT_EQ(fake.commits[0].label, std::string(l10n::inspector().rename_saved_selection_step));
    // A rename alters no pixels, yet the step carries a 1 x 1 rectangle and not an empty optional,
    // so a change to this value is a change of behaviour.
    EXPECT_EQ(fake.commits[0].changed, std::optional<IntRect>(IntRect{0, 0, 1, 1}));
    // Reading from the tab's document proves that the new name is stored in the picture's kept
    // resources and did not only pass through the commit record.
    const auto kept = records::read_saved_channels(fake.tab->document().kept_resources);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, std::string(200, 'n'));
}

// The canvas tools whose chosen anchors a new path clears, built over the fake's road alone.
struct PathTools : CanvasToolsAlone {
    CanvasTools part;
    // The base, with its list of heard changes, is built before the part. The editing object is
    // passed by reference, so the tests declare it first and it outlives the tools.
    explicit PathTools(DocumentEditing& editing) : part{services(editing, nullptr)} {}
};

// Accepted rows must give one commit, one choice and one change told through the tools. Refused
// rows must give one notice and leave paths, choice and anchors as they were.
TEST(SavedPathsWithoutHub, ANewPathIsOneStepAndTheChoiceOrOneRefusal) {
    const std::string nothing(ops::edit_refusal_text(ops::EditRefusal::nothing_to_change));
    const std::string large(ops::edit_refusal_text(ops::EditRefusal::too_large));
    using Act = void (*)(DocumentEditing&, const std::function<void(std::size_t)>&, CanvasTools&);
    struct Case {
        const char* what;
        std::size_t saved;  // "Path 1", "Path 3", then numbered on
        bool work_path;
        Act act;
        std::string label;  // empty: refused with `refusal`
        std::string refusal;
    };
    const Case cases[] = {
        {"new takes the smallest free name", 2, false, &handlers::new_path,
         std::string(l10n::draw_tools().step_new_path), ""},
        {"save moves the work path", 2, true, &handlers::save_work_path,
         std::string(l10n::draw_tools().step_save_path), ""},
        {"save without a work path", 2, false, &handlers::save_work_path, "", nothing},
        {"new past 500 paths", 500, false, &handlers::new_path, "", large},
        {"save past 500 paths", 500, true, &handlers::save_work_path, "", large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records::DocExtra extra;
        // With two paths the names are "Path 1" and "Path 3", so "Path 2" is the smallest free
        // one. With 500, "Path 3" occurs twice and "Path 2" is still free, so the refusal comes
        // from the count and not from a lack of names.
        for (std::size_t i = 0; i < c.saved; ++i)
            extra.paths.push_back({i == 1 ? "Path 3" : "Path " + std::to_string(i + 1), ""});
        if (c.work_path) extra.work_path = "M0,0 L4,4";
        raster::Document d = picture();
        ASSERT_TRUE(records::store_doc_extra(d, extra));
        FakeDocumentEditing fake;
        fake.tab.emplace(std::move(d), "Opened");
        // Starting at 0 tells the outcomes apart: a refusal must leave 0, while success must give
        // the index of the appended path, which is 2 here.
        std::optional<std::size_t> chosen = 0;
        PathTools tools(fake);
        tools.part.choose_anchors({{0, 0}});
        // Choosing an anchor may itself be announced, so the list is emptied to leave only what
        // the handler under test says.
        tools.heard.clear();
        c.act(
            fake, [&](std::size_t i) { chosen = i; }, tools.part);
        const records::DocExtra after = records::doc_extra(fake.tab->document());
        if (c.label.empty()) {
            EXPECT_TRUE(fake.commits.empty());
            ASSERT_EQ(fake.notices.size(), 1u);
            EXPECT_EQ(fake.notices[0].text, c.refusal);
            EXPECT_EQ(chosen, 0u);
            EXPECT_EQ(tools.part.held().selected_anchors.size(), 1u);
            EXPECT_TRUE(tools.heard.empty());
            EXPECT_EQ(after.paths.size(), c.saved);
            continue;
        }
        ASSERT_EQ(fake.commits.size(), 1u);
        EXPECT_EQ(fake.commits[0].label, c.label);
        EXPECT_EQ(chosen, c.saved) << "the new path is the choice";
        EXPECT_TRUE(tools.part.held().selected_anchors.empty());
        // The Paths tab's chosen row and the path outlined over the picture, said once.
        EXPECT_EQ(
            tools.heard,
            (std::vector<Change>{Change{ChangeKind::overlay | ChangeKind::layers, std::nullopt}}));
        // The change has already been told through the tools, so a second one through the editing
        // part would make the views refresh twice.
        EXPECT_TRUE(fake.announced.empty());
        ASSERT_EQ(after.paths.size(), c.saved + 1);
        EXPECT_EQ(after.paths.back().name, "Path 2");
        EXPECT_EQ(after.paths.back().svg, c.work_path ? "M0,0 L4,4" : "");
        // Holds for both accepted rows: a new path starts without a work path, and saving moves it
        // into the list instead of copying it.
        EXPECT_FALSE(after.work_path.has_value());
    }
    FakeDocumentEditing none;  // no tab: nothing at all
    // Left empty, so that any call of the chooser would show, even one with index 0.
    std::optional<std::size_t> chosen;
    PathTools tools(none);
    const auto choose = [&](std::size_t i) { chosen = i; };
    handlers::new_path(none, choose, tools.part);
    handlers::save_work_path(none, choose, tools.part);
    EXPECT_TRUE(none.commits.empty() && none.notices.empty() && none.announced.empty());
    EXPECT_TRUE(tools.heard.empty());
    EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace handlers_without_hub_test
}  // namespace corvel_app::editor
