// The editor's one change signal: subscriptions end with their tokens, and every kind of change
// (pixels in a region, the selection, an overlay, the colours, the tool, the view, a preview
// starting, stopping or being kept) is announced exactly once, with its region, after the
// change was made; a worker's result is announced once it is committed on the UI thread.
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/selection_outline.h"

#include <gtest/gtest.h>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "corvel_app/editor/tasks/thumbnails.h"
#include "corvel_app_editor_sheets/sheet_rig.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::sheets {
namespace change_signal_test {
namespace {

using namespace std::chrono_literals;
// The adjustment number handed to open_adjustment_sheet; the tests read the opened sheet back as
// an AdjustSheet and change its row 0.
constexpr std::uint8_t levels = 1;

// ---- the signal alone ----

TEST(ChangeSignal, ListenersHearInOrderUntilTheirTokenGoes) {
    ChangeSignal s;
    // The listeners hold this vector by reference. Locals go in reverse order, so the tokens
    // declared below end their subscriptions before the vector and the signal are destroyed.
    std::vector<std::string> heard;
    ChangeSignal::Token a = s.subscribe([&](const Change&) { heard.push_back("a"); });
    ChangeSignal::Token b = s.subscribe([&](const Change&) { heard.push_back("b"); });
    s.announce(ChangeKind::picture);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.listener_count(), 2u);
    // Dropping the token is the whole unsubscription; the remaining listener keeps its place and
    // the count falls from 2 to 1.
    a.reset();
    heard.clear();
    s.announce(ChangeKind::tool);
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    EXPECT_EQ(s.listener_count(), 1u);
    // A change of no kind is no change.
    heard.clear();
    s.announce(ChangeKinds{});
    EXPECT_TRUE(heard.empty());
}

TEST(ChangeSignal, ATokenDroppedOrAListenerAddedDuringAnAnnouncementTakesEffectAtOnce) {
    ChangeSignal s;
    std::vector<std::string> heard;
    // Declared ahead of the first listener because its lambda captures both by reference; they
    // stay empty until a subscription is assigned to them.
    ChangeSignal::Token second, late;
    // The first listener drops the second one's token and subscribes a third.
    ChangeSignal::Token first = s.subscribe([&](const Change&) {
        heard.push_back("first");
        second.reset();
        // The guard keeps this to one subscription: without it the second announcement would
        // subscribe again and replace the token while the list is being walked.
        if (!late) late = s.subscribe([&](const Change&) { heard.push_back("late"); });
    });
    second = s.subscribe([&](const Change&) { heard.push_back("second"); });
    s.announce(ChangeKind::tabs);
    // The two effects differ in timing: the dropped listener is skipped in the announcement
    // already under way, while the added one first hears the next announcement.
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    heard.clear();
    s.announce(ChangeKind::tabs);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
    // A listener dropping its own token while it runs is not called again.
    ChangeSignal t;
    int calls = 0;
    ChangeSignal::Token self;
    // The token must exist before the lambda that resets it. The subscription ends while its own
    // callable is still running, so the signal has to cope with its list changing under the call.
    self = t.subscribe([&](const Change&) {
        ++calls;
        self.reset();
    });
    t.announce(ChangeKind::ants);
    t.announce(ChangeKind::ants);
    EXPECT_EQ(calls, 1);
}

TEST(ChangeSignal, KindsAreSetsAndEverythingHoldsEachKind) {
    const ChangeKinds k = ChangeKind::picture | ChangeKind::selection;
    EXPECT_TRUE(k.has(ChangeKind::picture));
    EXPECT_TRUE(k.has(ChangeKind::selection));
    EXPECT_FALSE(k.has(ChangeKind::tool));
    // within is a subset test: the picture kind alone lies inside picture and selection, but the
    // pair does not lie inside picture alone.
    EXPECT_TRUE(ChangeKinds(ChangeKind::picture).within(k));
    EXPECT_FALSE(k.within(ChangeKind::picture));
    // Doubles through the single-bit kinds 1, 2, 4 and so on, up to and including sheets. The walk
    // relies on sheets being the highest kind; one numbered above it would go untested here.
    for (std::uint32_t bit = 1; bit <= std::uint32_t(ChangeKind::sheets); bit <<= 1)
        EXPECT_TRUE(Change::everything().kinds.has(ChangeKind(bit))) << bit;
    // Bits past the last kind are not kinds.
    EXPECT_EQ(ChangeKinds::from_bits(0xFFFFFFFFu), ChangeKinds::all());
    // The canvas draws everything but the colours and the rest of the window.
    EXPECT_FALSE(canvas_change_kinds.has(ChangeKind::colours));
    for (ChangeKind k :
         {ChangeKind::tabs, ChangeKind::panels, ChangeKind::panel_width, ChangeKind::layers,
          ChangeKind::history, ChangeKind::status, ChangeKind::sheets})
        EXPECT_FALSE(canvas_change_kinds.has(k)) << std::uint32_t(k);
    EXPECT_TRUE(canvas_change_kinds.has(ChangeKind::ants));
    EXPECT_TRUE(canvas_change_kinds.has(ChangeKind::preview_stop));
}

// ---- the editor's announcements ----

// Every change the editor announced, with what the editor held at that moment.
struct Heard {
    std::vector<Change> changes;
    ChangeSignal::Token token;
    // The subscription captures this, so a listening Heard must stay where it is: a copy or move
    // would leave the signal writing to the old object. The change is recorded before the extra
    // callback runs.
    void listen(Editor& e, std::function<void(const Change&)> also = {}) {
        token = e.changes().subscribe([this, also](const Change& c) {
            changes.push_back(c);
            if (also) also(c);
        });
    }
    // Counts announcements that carry the kind, not bits. One change holding both sheets and
    // preview_stop gives 1 for each, so two kinds at count 1 may have come together or apart.
    int count(ChangeKind k) const {
        int n = 0;
        for (const Change& c : changes) n += c.kinds.has(k) ? 1 : 0;
        return n;
    }
    // Looks at the first announcement of the kind only. An empty outer optional means it was never
    // announced; a filled outer with an empty inner one means it was announced without a region.
    std::optional<std::optional<IntRect>> rect_of(ChangeKind k) const {
        for (const Change& c : changes)
            if (c.kinds.has(k)) return c.picture_rect;
        return std::nullopt;
    }
};

// The sheet rig with a 400 by 300 canvas attached, so that announcements can be compared with what
// the canvas has been given.
struct Rig : SheetRig {
    canvas::view::TileCanvas canvas;
    Rig() {
        *canvas.bounds = canvas::view::CanvasBounds{0, 0, 400, 300};
        canvas.view.view_width = 400;
        canvas.view.view_height = 300;
        // From here a picture refresh reaches this canvas and raises its content_generation, which
        // the ordering test reads.
        editor->canvas_refresh().attach_canvas(canvas);
    }
    // Needs a picture open first. Leaves the sheet open with a finished preview on show, the
    // starting state for the cases that cancel, close or confirm it.
    AdjustSheet& levels_on_pixels() {
        editor->sheets_host().open_adjustment_sheet(levels);
        auto* s = open_sheet<AdjustSheet>();
        EXPECT_TRUE(s);
        s->toggle_as_layer();  // on the pixels: the preview is a worker's
        s->set_row(0, 40);
        // The background preview has to finish here. Otherwise its preview_start could arrive
        // after a test begins to listen and be counted against the action under test.
        settle();
        EXPECT_TRUE(editor->preview_part().document());
        return *s;
    }
};

// Runs a table of single user-level changes, each on a fresh editor, and checks three things: its
// own kind once, the kinds in with once, and the kinds in untouched not at all.
TEST(EditorChanges, EachKindOfChangeIsAnnouncedOnceWithItsRegion) {
    struct Case {
        const char* what;
        // Runs before anyone listens, so what it announces is not counted; left empty when an open
        // picture is enough.
        std::function<void(Rig&)> before;  // the state the change starts from
        std::function<void(Rig&)> change;
        ChangeKind kind;
        // Compared only when the kind is picture; for the other kinds the value is not looked at.
        std::optional<IntRect> rect;
        ChangeKinds untouched;  // kinds the change must not announce
        ChangeKinds with{};     // kinds it announces once beside its own (what the canvas shows)
    };
    const ChangeKinds previews =
        ChangeKind::preview_start | ChangeKind::preview_stop | ChangeKind::preview_commit;
    // Builds a change that commits a shallow clone with the same active layer and selection, so
    // only the picture is declared as changed. The tab is looked up when the change runs, because
    // no rig exists yet while the table is built.
    auto commit = [](std::optional<IntRect> where) {
        return [where](Rig& r) {
            Editor::Tab& t = *r.editor->current_tab();
            r.editor->commit_document("Paint", t.document().shallow_clone(),
                                      {t.active_layer, t.selection}, where);
        };
    };
    // Serves twice: as the change under test, and as the preparation for the case that removes the
    // selection again.
    auto select = [](Rig& r) {
        r.editor->selection_paths().apply_selection_change(
            "Select", ops_test::selection_with({1, 1, 5, 5}, 1.0f));
    };
    const Case cases[] = {
        {"pixels in a region",
         {},
         commit(IntRect{2, 3, 6, 7}),
         ChangeKind::picture,
         IntRect{2, 3, 6, 7},
         ChangeKinds(ChangeKind::selection) | previews},
        {"pixels anywhere",
         {},
         commit(std::nullopt),
         ChangeKind::picture,
         std::nullopt,
         ChangeKinds(ChangeKind::selection) | previews},
        {"a selection",
         {},
         select,
         ChangeKind::selection,
         std::nullopt,
         ChangeKinds(ChangeKind::picture) | previews},
        {"the selection removed", select,
         [](Rig& r) {
             r.editor->selection_paths().apply_selection_change("Deselect", std::nullopt);
         },
         ChangeKind::selection, std::nullopt, ChangeKinds(ChangeKind::picture) | previews},
        {"the colours swapped",
         {},
         [](Rig& r) { r.editor->canvas_tools().swap_colours(); },
         ChangeKind::colours,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection},
        {"the default colours",
         {},
         [](Rig& r) { r.editor->canvas_tools().default_colours(); },
         ChangeKind::colours,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection},
        // The colour and font sheets change one thing each: the views hear which, not
        // "everything" (which would redraw the canvas for a colour chip).
        {"a colour set in the colour sheet",
         {},
         [](Rig& r) {
             // The sheet object is made for this one call and is not opened through the host, so
             // the window kinds have to stay silent along with the canvas ones.
             ColorSheet(r.editor->sheets_host().weak_from_this(), false).set_colour({255, 128, 0});
         },
         ChangeKind::colours,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection | ChangeKind::tool | window_change_kinds},
        {"a font chosen in the font sheet",
         {},
         [](Rig& r) { choose_font(r.editor->sheets_host().hub(), "Serif"); },
         ChangeKind::tool,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection | ChangeKind::colours | window_change_kinds},
        {"the tool",
         {},
         [](Rig& r) { r.editor->canvas_tools().select_tool(Tool::crop); },
         ChangeKind::tool,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection},
        {"corners dropped",
         [](Rig& r) {
             // Puts two corners straight into the tool's state, giving cancel_tool something to
             // drop without playing the clicks that would place them.
             CanvasToolsTesting::held(r.editor->canvas_tools()).polygon_points = {{1, 1}, {5, 1}};
         },
         [](Rig& r) { cancel_tool(*r.editor); }, ChangeKind::overlay, std::nullopt,
         ChangeKind::picture | ChangeKind::selection},
        {"the view fitted",
         {},
         [](Rig& r) { r.editor->canvas_refresh().fit_on_screen(std::nullopt); },
         ChangeKind::view,
         std::nullopt,
         ChangeKind::picture | ChangeKind::selection},
        {"a preview shown",
         {},
         [](Rig& r) {
             // The picture kind goes along with the start because the canvas now has a different
             // document to draw.
             r.editor->sheets_host().set_preview_override(
                 r.editor->current_tab()->document().shallow_clone());
         },
         ChangeKind::preview_start,
         std::nullopt,
         ChangeKind::preview_stop | ChangeKind::preview_commit,
         ChangeKind::picture},
        {"a preview replaced",
         [](Rig& r) {
             // Puts a first preview up before listening. Replacing it must then announce another
             // start and no stop, so views do not see the preview end in between.
             r.editor->sheets_host().set_preview_override(
                 r.editor->current_tab()->document().shallow_clone());
         },
         [](Rig& r) {
             r.editor->sheets_host().set_preview_override(
                 r.editor->current_tab()->document().shallow_clone());
         },
         ChangeKind::preview_start, std::nullopt,
         ChangeKind::preview_stop | ChangeKind::preview_commit, ChangeKind::picture},
        {"a selection previewed",
         {},
         [](Rig& r) {
             // A previewed selection leaves the pixels alone, so the kind that accompanies the
             // start is selection rather than picture.
             r.editor->sheets_host().set_preview_selection(
                 ops_test::selection_with({0, 0, 3, 3}, 1.0f));
         },
         ChangeKind::preview_start,
         std::nullopt,
         ChangeKind::preview_commit,
         ChangeKind::selection},
        // A worker's outline: the selection it shows and its start, as any previewed selection.
        {"a colour range previewed",
         [](Rig& r) { r.editor->sheets_host().open_colour_range_sheet(); },
         [](Rig& r) { r.settle(); }, ChangeKind::preview_start, std::nullopt,
         ChangeKind::preview_stop | ChangeKind::preview_commit, ChangeKind::selection},
        {"a colour range cancelled",
         [](Rig& r) {
             r.editor->sheets_host().open_colour_range_sheet();
             // The outline comes from background work; without settling there would be no preview
             // on show yet for the cancel to stop.
             r.settle();
         },
         [](Rig& r) { r.editor->sheets_host().cancel_sheet(); }, ChangeKind::preview_stop,
         std::nullopt, ChangeKind::preview_start | ChangeKind::preview_commit,
         ChangeKind::selection},
        {"a sheet's preview cancelled", [](Rig& r) { r.levels_on_pixels(); },
         [](Rig& r) { r.editor->sheets_host().cancel_sheet(); }, ChangeKind::preview_stop,
         std::nullopt, ChangeKind::preview_start | ChangeKind::preview_commit, ChangeKind::picture},
        {"a sheet closed by Escape", [](Rig& r) { r.levels_on_pixels(); },
         [](Rig& r) { r.editor->sheets_host().close_sheet(); }, ChangeKind::preview_stop,
         std::nullopt, ChangeKind::preview_start | ChangeKind::preview_commit, ChangeKind::picture},
        {"a sheet's preview kept", [](Rig& r) { r.levels_on_pixels(); },
         [](Rig& r) { r.editor->sheets_host().confirm_sheet(); }, ChangeKind::preview_commit,
         std::nullopt, ChangeKind::preview_start | ChangeKind::preview_stop, ChangeKind::picture},
    };
    for (const Case& c : cases) {
        // A new editor for each case keeps one case's steps, previews and sheets from leaking
        // announcements into the next.
        Rig r;
        r.picture();
        if (c.before) c.before(r);
        // Declared after the rig so that its subscription ends before the editor it listens to is
        // torn down.
        Heard h;
        h.listen(*r.editor);
        c.change(r);
        EXPECT_EQ(h.count(c.kind), 1) << c.what;
        if (c.kind == ChangeKind::picture) {
            // The expected region is wrapped in a second optional. For "pixels anywhere" this
            // makes an announcement without a region pass while no announcement at all still
            // fails.
            EXPECT_EQ(h.rect_of(c.kind), std::optional<std::optional<IntRect>>(c.rect)) << c.what;
        }
        // Kinds named in neither set are left unchecked: the tool case, for example, insists on
        // silence only for picture and selection, and may announce others freely.
        for (std::uint32_t bit = 1; bit <= std::uint32_t(ChangeKind::sheets); bit <<= 1) {
            if (c.untouched.has(ChangeKind(bit))) {
                EXPECT_EQ(h.count(ChangeKind(bit)), 0) << c.what << " announced kind " << bit;
            }
            if (c.with.has(ChangeKind(bit))) {
                EXPECT_EQ(h.count(ChangeKind(bit)), 1) << c.what << " with kind " << bit;
            }
        }
    }
}

// A sheet's Apply or Cancel is one user action: its step, the preview it ends and the sheet's
// close reach the views as one change, not one for each road it took.
TEST(EditorChanges, ASheetsApplyOrCancelReachesTheViewsAsOneChange) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> open;
        // The cases that leave this out are confirmed; only the last one sets it to false and is
        // cancelled instead.
        bool apply = true;
    };
    const Case cases[] = {
        {"a selection feathered by numbers",
         [](Rig& r) {
             // Feathering needs a selection to work on. It is written straight into the tab before
             // listening starts, so it adds nothing to the count.
             r.editor->current_tab()->selection = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
             r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::feather_selection));
         }},
        {"a guide placed by numbers",
         [](Rig& r) {
             r.editor->sheets_host().open_num_sheet(std::uint8_t(NumCommand::new_guide));
         }},
        {"the fill sheet applied", [](Rig& r) { r.editor->sheets_host().open_fill_sheet(); }},
        {"a previewed colour range applied",
         [](Rig& r) {
             r.editor->sheets_host().open_colour_range_sheet();
             r.settle();
         }},
        {"a sheet's preview cancelled", [](Rig& r) { r.levels_on_pixels(); }, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.picture();
        c.open(r);
        // An assertion that ends the test: with no sheet on show, the confirm or cancel below
        // would have nothing to act on and the counts would mean nothing.
        ASSERT_TRUE(r.editor->sheets_host().shown_sheet()) << c.what;
        Heard h;
        h.listen(*r.editor);
        if (c.apply)
            r.editor->sheets_host().confirm_sheet();
        else
            r.editor->sheets_host().cancel_sheet();
        EXPECT_FALSE(r.editor->sheets_host().shown_sheet()) << c.what;
        // Counts whole announcements whatever their kinds, so a step, a preview's end and a close
        // sent separately would give 3 here.
        EXPECT_EQ(h.changes.size(), 1u) << c.what;
        EXPECT_EQ(h.count(ChangeKind::sheets), 1) << c.what << ": the sheet went";
    }
}

TEST(EditorChanges, ThePicturesOwnAnnouncementComesAfterTheCanvasHasItsNewSource) {
    Rig r;
    r.picture();
    std::uint64_t generation_heard = 0;
    Heard h;
    // Samples the canvas at the moment of hearing. Reading it after the refresh returned would not
    // show which of the two came first.
    h.listen(*r.editor, [&](const Change&) { generation_heard = r.canvas.content_generation; });
    const std::uint64_t before = r.canvas.content_generation;
    r.editor->refresh_canvas(IntRect{0, 0, 4, 4});
    ASSERT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.changes[0], (Change{ChangeKind::picture, IntRect{0, 0, 4, 4}}));
    // Strictly greater is the point: an announcement sent too early would sample the same
    // generation as before the refresh.
    EXPECT_GT(generation_heard, before) << "heard before the canvas had the picture";
    // Handing a picture over quietly (the canvas area's own frame) announces nothing.
    r.editor->canvas_refresh().hand_canvas_picture(std::nullopt);
    EXPECT_EQ(h.changes.size(), 1u);
}

TEST(EditorChanges, AHandedInRedrawHearsEveryChangeButTheAntsAndAHandRedrawIsEverything) {
    int redraws = 0;
    EditorServices s;
    s.redraw = [&] { ++redraws; };
    auto e = Editor::create(s);
    Heard h;
    h.listen(*e);
    ASSERT_TRUE(e->services().redraw);
    // What services() holds is not the bare callback passed in: calling it announces everything,
    // and that announcement then reaches the passed callback once.
    e->services().redraw();  // a caller that says nothing about what changed
    ASSERT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.changes[0], Change::everything());
    EXPECT_EQ(redraws, 1);
    e->announce(ChangeKind::ants);
    EXPECT_EQ(redraws, 1) << "a step of the dashes does not refresh the window";
    e->announce(ChangeKind::colours);
    EXPECT_EQ(redraws, 2);
    // The services' redraw outliving its editor does nothing.
    std::function<void()> late = e->services().redraw;
    // The subscription is ended first so that the editor's signal goes away with no listener left
    // on it.
    h.token.reset();
    e.reset();
    // The copied function must notice that its editor is gone: it neither announces nor reaches
    // the handed-in callback, so the count stays at 2.
    late();
    EXPECT_EQ(redraws, 2);
}

TEST(EditorChanges, AWorkersResultIsAnnouncedAfterItsCommitNeverBefore) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> start;      // hands work to the background
        // Asked in two places: inside the listener, to catch an announcement that came too early,
        // and after the work, to prove the result arrived.
        std::function<bool(Rig&)> committed;  // the result is the editor's
        ChangeKind kind;
    };
    const Case cases[] = {
        {"a sheet's preview",
         [](Rig& r) {
             r.editor->sheets_host().open_adjustment_sheet(levels);
             auto* s = r.open_sheet<AdjustSheet>();
             s->toggle_as_layer();
             // Clears away the work caused by opening the sheet and switching it to the pixels, so
             // the row change below is the only request left in flight.
             r.settle();
             s->set_row(0, 60);
         },
         // The newest request's result is on show once the sheet stops working.
         [](Rig& r) {
             // An earlier preview may still be on show, so having a document proves nothing by
             // itself; the sheet must also have stopped working.
             auto* s = r.open_sheet<AdjustSheet>();
             return s && !s->working() && r.editor->preview_part().document().has_value();
         },
         ChangeKind::preview_start},
        {"the layer pictures",
         [](Rig& r) {
             // Inside a lambda a failed assertion leaves only the lambda, so the loop below would
             // still go on to its own checks.
             ASSERT_TRUE(tasks::start_layer_thumbnails(r.editor->layer_thumbnails(), r.exec));
         },
         [](Rig& r) {
             const Editor::Tab& t = *r.editor->current_tab();
             const LayerRowPictures& p = r.editor->layer_thumbnails().row_pictures().of(t.id);
             // Pictures count as committed only if none are pending and they were made for the
             // tab's present edit count, not for an older state of the document.
             return !p.thumbnails_pending && p.layer_thumbnails_edit_count == t.edit_count;
         },
         ChangeKind::layers},
    };
    for (const Case& c : cases) {
        Rig r;
        r.picture();
        c.start(r);
        bool heard_uncommitted = false;
        Heard h;
        h.listen(*r.editor, [&](const Change& ch) {
            // The listener only sets a flag, which is checked once at the end, so the message
            // names the case rather than each announcement.
            if (ch.kinds.has(c.kind) && !c.committed(r)) heard_uncommitted = true;
        });
        // The work runs in the background: nothing is announced while it runs.
        r.exec.advance(1000ms);
        while (!r.exec.back.empty()) r.exec.run_background(0);
        EXPECT_EQ(h.count(c.kind), 0) << c.what << ": announced before the result came back";
        EXPECT_FALSE(c.committed(r)) << c.what;
        // Runs what is left, including the commit on the UI side; only now may the announcement be
        // heard.
        r.exec.drain();
        EXPECT_TRUE(c.committed(r)) << c.what;
        EXPECT_EQ(h.count(c.kind), 1) << c.what;
        EXPECT_FALSE(heard_uncommitted) << c.what << ": announced before its commit";
    }
}

TEST(EditorChanges, TheSubjectFoundIsAnnouncedOnceItIsTheTabsSelection) {
    Rig r;
    Editor::Tab& tab = r.picture();
    ASSERT_TRUE(r.editor->subject_editing().begin_subject_search(tab.id));
    // Carries the tab's id and edit count as they are now. Nothing edits the tab before the
    // finish, so the result still fits it.
    const tasks::SubjectJobTicket ticket{tab.id, tab.edit_count, std::nullopt};
    bool selected_when_heard = false;
    Heard h;
    h.listen(*r.editor, [&](const Change& c) {
        if (c.kinds.has(ChangeKind::selection))
            selected_when_heard = r.editor->current_tab()->selection.has_value();
    });
    // Called directly with a ready-made selection in place of a worker's result, which makes the
    // moment of the commit exact.
    tasks::finish_select_subject(r.editor->subject_editing(), ticket,
                                 ops_test::selection_with({2, 2, 6, 6}, 1.0f));
    EXPECT_EQ(h.count(ChangeKind::selection), 1);
    EXPECT_TRUE(selected_when_heard);
    // Finding the subject changes the selection only; a picture announcement would redraw pixels
    // that are the same.
    EXPECT_EQ(h.count(ChangeKind::picture), 0);
}

TEST(EditorChanges, TheAntsStepOnlyWithASelectionAndAnimationsOn) {
    bool off = false;
    EditorServices s;
    // Captured by reference and asked again at each step, so flipping the flag later takes effect
    // without making a new editor.
    s.animations_off = [&] { return off; };
    auto e = Editor::create(s);
    Heard h;
    h.listen(*e);
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase()) << "no tab";
    raster::Document d = ops_test::document(8, 8);
    e->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    // Opening the tab announces changes of its own; they are dropped so that the final count
    // covers the dashes alone.
    h.changes.clear();
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase()) << "no selection";
    // Written straight into the tab, not through a selection command, so no selection announcement
    // mixes with the count at the end.
    e->current_tab()->selection = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
    EXPECT_TRUE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 1u);
    off = true;
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase()) << "reduced motion";
    // A refused step leaves the phase where it was, so the dashes stand still at 1 instead of
    // jumping when animations return.
    EXPECT_EQ(e->canvas_show().ants_phase, 1u);
    // Three steps were tried since the list was cleared: without a selection, with one, and with
    // animations off. Only the middle one may have announced.
    ASSERT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.changes[0].kinds, ChangeKinds(ChangeKind::ants));
}

}  // namespace
}  // namespace change_signal_test
}  // namespace corvel_app::editor::sheets
