// The canvas tools part built on stand-ins for the services the hub hands it, with no editor at
// all: a stroke, a fill, the colour picker and a Text click commit, announce and ask what they do
// of the commit road and the host, and nothing happens without a tab.
#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <string>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace canvas_tools_part_test {
namespace {

using test_support::FakeDocumentEditing;

// Tests the canvas tools part through what it leaves behind: commits in a fake document service,
// requests to the host as phrases in a list, and announcements in heard. Rig joins these to the
// tools, and open() gives them a tab, without which they must do nothing. Most tests act on the
// part and then compare whole lists in order, so an extra, missing or swapped call fails. The rest
// read the part's held state, which one test also writes directly to stand for a drag that no tool
// began.
struct FakeHost : CanvasToolsHost {
    // The pointers are borrowed from the Rig and used without a check, so none may be null and the
    // Rig's members must outlive this host.
    std::vector<std::string>* asked;
    FakeDocumentEditing* editing;
    std::vector<ChangeKinds>* refreshed;  // what each refresh of the canvas announced with it
    FakeHost(std::vector<std::string>* a, FakeDocumentEditing* e, std::vector<ChangeKinds>* r)
        : asked(a), editing(e), refreshed(r) {}
    bool mask_editing() const override { return false; }
    void undo_redo(bool, Instant) override { asked->push_back("undo"); }
    void show_working_document(const raster::Document&, std::optional<IntRect>) override {
        asked->push_back("working document");
    }
    void show_shared_document(std::shared_ptr<const raster::Document>,
                              std::optional<IntRect>) override {
        asked->push_back("shared document");
    }
    void update_quick_mask_overlay() override { asked->push_back("quick mask"); }
    void commit_painted_selection(BrushStroke) override { asked->push_back("painted selection"); }
    // The tab's own document serves as the shown one, and null stands for no tab; previews handed
    // to the host are logged but never shown.
    const raster::Document* shown_document() const override {
        return editing->tab ? &editing->tab->document() : nullptr;
    }
    void set_active_layer(std::uint32_t) override { asked->push_back("active layer"); }
    // The phrase records the flag, so a test can tell a box opened with its text selected from one
    // with the caret at the end.
    void open_text_editing(bool select_all) override {
        asked->push_back(select_all ? "text box, all selected" : "text box, caret at end");
    }
    // Finds nothing even after open(), so work that looks its tab up by id ends there in these
    // tests.
    DocumentTab* tab_by_id(std::uint32_t) override { return nullptr; }
    void fit_on_screen() override { asked->push_back("fit"); }
    // Logs the call in two lists: asked keeps its order among the other requests, refreshed keeps
    // the kinds. Passing those kinds on to the views is the host's job, so they do not turn up in
    // heard.
    void refresh_canvas(std::optional<IntRect>, ChangeKinds also) override {
        asked->push_back("refresh");
        refreshed->push_back(also);
    }
    std::uint32_t first_look_level() const override { return 0; }
    // This call and the two after it leave no trace in asked, so the lists the tests expect do not
    // mention them.
    void show_first_look(raster::Document, std::uint32_t) override {}
    void drop_first_look() override {}
    void step_job_committed(std::uint32_t) override {}
    // The gestures these tests drive reach neither the selection nor the guides.
    SelectionPathsPart& selection_paths() override { std::abort(); }
    // Snapping is switched off by giving the point back as it came, with a zero offset for boxes
    // below, so coordinates in the tests stay exact.
    PicturePoint snap_point(PicturePoint at) const override { return at; }
    std::pair<double, double> snap_box(const IntRect&) const override { return {0, 0}; }
    std::shared_ptr<raster::TilePool> tile_pool() const override { return nullptr; }
    void drop_text_input() override { asked->push_back("text input dropped"); }
};

struct Rig : CanvasToolsAlone {
    FakeDocumentEditing editing;
    std::vector<std::string> asked;
    std::vector<ChangeKinds> refreshed;
    // Declared last because the host inside it keeps the addresses of the three members above,
    // which must be built before it and destroyed after it.
    CanvasTools tools{services(editing, std::make_unique<FakeHost>(&asked, &editing, &refreshed))};

    void open() {
        raster::Document d = ops_test::document(40, 30);
        const std::uint32_t id = ops_test::add_pixel_layer(
            d,
            ops_test::image_with(raster::ColourMode::rgb, {0, 0, 40, 30}, {0.2f, 0.4f, 0.6f, 1}));
        // The opening step belongs to the tab itself and is no commit, so editing.commits is still
        // empty after open().
        editing.tab.emplace(std::move(d), "Opened");
        editing.tab->active_layer = id;
        // Reads the tab's id and document, so it has to follow the emplace; the tools' history
        // source is then the picture as opened.
        tools.take_history_source(editing.tab->id, editing.tab->document());
    }
};

TEST(CanvasToolsPart, EachToolCommitsThroughTheServicesItWasBuiltWith) {
    // Both lists are compared whole and in order, so an empty one states that nothing was
    // committed or asked.
    struct Case {
        const char* what;
        std::function<void(CanvasTools&)> act;
        std::vector<std::string> labels;  // the steps committed
        std::vector<std::string> asked;   // of the host
    };
    const Case cases[] = {
        {"a brush stroke",
         [](CanvasTools& t) {
             t.select_tool(Tool::brush);
             std::unique_ptr<BrushStroke> stroke = t.begin_stroke({5, 5}, false);
             // A failed ASSERT returns only from this lambda, which must therefore return void;
             // the checks in the loop below still run.
             ASSERT_TRUE(stroke);
             t.advance_stroke(*stroke, {20, 12, t.pen_pressure()});
             // The stroke is handed over for good: the release takes ownership, and the lambda's
             // pointer is empty afterwards.
             t.release_stroke(std::move(stroke));
         },
         {"Paint"},
         {"working document", "working document"}},
        {"a fill", [](CanvasTools& t) { t.fill_at(3, 3); }, {"Fill"}, {}},
        {"the colour picker", [](CanvasTools& t) { t.pick_colour_at(3, 3, true); }, {}, {}},
        {"a Text click on an empty spot",
         [](CanvasTools& t) { t.text_tool_click(10, 10); },
         {"Text"},
         {"text box, all selected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.open();
        c.act(r.tools);
        std::vector<std::string> labels;
        for (const auto& commit : r.editing.commits) labels.push_back(commit.label);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(r.asked, c.asked);
        EXPECT_FALSE(r.tools.ending_stroke()) << "no executor: the release commits at once";
        // The name is a plain char pointer, so it is wrapped in a string to compare the text and
        // not the address.
        if (std::string(c.what) == "the colour picker") {
            // The opened picture is 0.2, 0.4, 0.6 throughout, so the green picked at 3, 3 has to
            // be 0.4.
            EXPECT_NEAR(r.tools.tool_state().main_colour().g, 0.4f, 0.01f);
            ASSERT_FALSE(r.heard.empty());
            // within allows no kind besides colours: picking must not make the views redraw the
            // picture.
            EXPECT_TRUE(r.heard.back().kinds.within(ChangeKind::colours));
        }
    }
}

TEST(CanvasToolsPart, WithoutATabNothingIsCommittedOrAsked) {
    Rig r;
    // open() was not called. The calls that begin something report it with an empty or false
    // result, while the others simply return.
    EXPECT_FALSE(r.tools.begin_stroke({5, 5}, false));
    r.tools.fill_at(3, 3);
    r.tools.text_tool_click(3, 3);
    EXPECT_FALSE(r.tools.begin_liquify());
    EXPECT_FALSE(r.tools.begin_free_transform());
    r.tools.commit_crop();
    EXPECT_TRUE(r.editing.commits.empty());
    EXPECT_TRUE(r.asked.empty());
    EXPECT_FALSE(r.tools.held().gesture);
}

// The previews go through the part alone: the text box the host keeps is told, the crop frame
// goes, and the views hear of it once. A gesture is under way from its press to its release.
TEST(CanvasToolsPart, TheToolsDropTheirPreviewsAndTellTheirGesture) {
    Rig r;
    r.open();
    r.tools.select_tool(Tool::crop);
    // Choosing the crop tool opens a frame by itself, which gives the drop below something to
    // remove.
    ASSERT_TRUE(std::as_const(r.tools).held().crop_box);
    // The choice of the tool announced changes too; clearing them leaves only what the drop says.
    r.heard.clear();
    r.tools.drop_tool_previews();
    EXPECT_EQ(r.asked, std::vector<std::string>{"text input dropped"});
    EXPECT_FALSE(std::as_const(r.tools).held().crop_box);
    // Telling the host about the text box and removing the frame are joined in one announcement.
    EXPECT_EQ(r.heard.size(), 1u);

    r.tools.select_tool(Tool::brush);
    EXPECT_FALSE(r.tools.gesture_running());
    // A guide dragged from the rulers: a drag that belongs to no tool's behaviour.
    CanvasToolsTesting::held(r.tools).gesture = GuideDrag{5, false};
    EXPECT_TRUE(r.tools.gesture_running());
    CanvasToolsTesting::held(r.tools).gesture.reset();
    EXPECT_FALSE(r.tools.gesture_running());
}

// The options bar's, the keys' and the colour commands' writes land in the services the part
// was built with and are announced once each, as the change they are; a write to an operation
// that is not open changes nothing and is not announced.
TEST(CanvasToolsPart, EachSetterAnnouncesItsOwnChangeOnce) {
    using K = ChangeKind;
    // What select_tool announces, as opposed to store_active_tool, which announces the tool alone
    // and leaves the overlay out.
    const ChangeKinds tool_chosen = ChangeKinds(K::tool) | K::overlay;
    // Shared by the cases on anchors, pen points and point drags, whose changes concern the layers
    // as well as the overlay.
    const ChangeKinds path_shown = ChangeKinds(K::overlay) | K::layers;
    struct Case {
        const char* what;
        std::function<void(CanvasTools&)> act;
        std::vector<ChangeKinds> heard;  // every announcement, in order
        // Gets the Rig as const, so it can only read the state the case left; returning false
        // fails the case.
        std::function<bool(const Rig&)> kept;
    };
    const Case cases[] = {
        {"new settings, restyling the text",
         [](CanvasTools& t) {
             // Settings are copied, changed and written back whole. The true asks for the text to
             // be restyled, which stays pending until something takes up the request.
             tools::ToolSettings s = t.tool_settings();
             s.brush_opacity = 0.25f;
             t.set_tool_settings(s, true);
         },
         {K::tool},
         [](const Rig& r) {
             return r.tools.tool_settings().brush_opacity == 0.25f &&
                    r.tools.held().text_style_pending;
         }},
        {"a change of the settings",
         [](CanvasTools& t) {
             // Changes the settings in place, with no need to copy them first and no request to
             // restyle the text.
             t.change_tool_settings([](tools::ToolSettings& s) { s.brush_opacity = 0.5f; });
         },
         {K::tool},
         [](const Rig& r) { return r.tools.tool_settings().brush_opacity == 0.5f; }},
        {"the tool stored alone",
         [](CanvasTools& t) { t.store_active_tool(Tool::eraser); },
         {ChangeKinds(K::tool)},
         [](const Rig& r) { return r.tools.tool_state().tool() == Tool::eraser; }},
        {"the colours swapped",
         [](CanvasTools& t) { t.swap_colours(); },
         {K::colours},
         [](const Rig& r) { return r.tools.tool_state().main_colour().r == 1.0f; }},
        {"the default colours after a swap",
         [](CanvasTools& t) {
             // The swap leaves the main colour's red at 1, as the case above shows, so a red of 0
             // proves that the defaults came back. Two calls make two announcements.
             t.swap_colours();
             t.default_colours();
         },
         {K::colours, K::colours},
         [](const Rig& r) { return r.tools.tool_state().main_colour().r == 0.0f; }},
        {"the clone source",
         [](CanvasTools& t) {
             // Stored without an announcement, unlike the colours and the settings.
             t.set_clone_source({7, 8});
         },
         {},
         [](const Rig& r) { return r.tools.tool_state().clone_source() == std::pair(7, 8); }},
        {"a crop frame while none is open",
         [](CanvasTools& t) {
             // The crop tool was not chosen, so there is no frame to change, and the call must not
             // open one.
             t.set_crop_frame({0, 0, 5, 5, 0});
         },
         {},
         [](const Rig& r) { return !r.tools.held().crop_box; }},
        {"a crop frame on the open one",
         [](CanvasTools& t) {
             // The choice opens the frame and accounts for the first announcement; the new frame,
             // with its angle of 3, accounts for the second.
             t.select_tool(Tool::crop);
             t.set_crop_frame({1, 2, 9, 9, 3});
         },
         {tool_chosen, ChangeKinds(K::overlay) | K::tool},
         [](const Rig& r) {
             return r.tools.held().crop_box && r.tools.held().crop_box->angle == 3;
         }},
        {"a liquify brush while liquify is closed",
         [](CanvasTools& t) { t.set_liquify_brush(2, 50, 0.5f); },
         {},
         [](const Rig& r) { return !r.tools.held().liquify; }},
        {"transform corners while none is open",
         [](CanvasTools& t) { t.set_transform_corners({}, true); },
         {},
         [](const Rig& r) { return !r.tools.held().transform; }},
        {"the corners dropped by a command",
         [](CanvasTools& t) { t.drop_collected_points(); },
         {K::overlay},
         [](const Rig& r) { return r.tools.held().polygon_points.empty(); }},
        {"the space bar held, and held on",
         [](CanvasTools& t) {
             // Only a change of state is announced: the second call finds the bar already held, so
             // one announcement is expected for two calls.
             t.set_space_held(true);
             t.set_space_held(true);
         },
         {K::overlay},
         [](const Rig& r) { return r.tools.held().space_held; }},
        {"the space bar let go while not held",
         [](CanvasTools& t) { t.set_space_held(false); },
         {},
         [](const Rig& r) { return !r.tools.held().space_held; }},
        {"the view's pan begun",
         [](CanvasTools& t) { t.begin_view_pan(3, 4); },
         {K::overlay},
         [](const Rig& r) {
             return r.tools.held().middle_pan &&
                    r.tools.held().middle_pan_origin == std::pair(3.0, 4.0);
         }},
        {"a guide's drag begun",
         [](CanvasTools& t) {
             // Begun through the part, the drag is announced with the status as well as the
             // overlay.
             t.begin_gesture(GuideDrag{5, false});
         },
         {ChangeKinds(K::overlay) | K::status},
         [](const Rig& r) {
             return r.tools.gesture_running() && r.tools.held().gesture &&
                    std::holds_alternative<GuideDrag>(*r.tools.held().gesture);
         }},
        {"a transform opened, then cancelled",
         [](CanvasTools& t) {
             // The corners lie on those of the 40 by 30 picture, so the transform opens with
             // nothing moved. Opening and cancelling announce the same kinds, hence two equal
             // entries.
             t.open_transform(TransformState{
                 {0, 0}, {40, 30}, {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}}, 1, false, {}});
             t.cancel_transform();
         },
         {ChangeKinds(K::overlay) | K::tool, ChangeKinds(K::overlay) | K::tool},
         [](const Rig& r) { return !r.tools.held().transform; }},
        {"a transform cancelled while none is open",
         [](CanvasTools& t) { t.cancel_transform(); },
         {},
         [](const Rig& r) { return !r.tools.held().transform; }},
        {"anchors chosen",
         [](CanvasTools& t) {
             // The references are kept as given, although open() makes no path for them to point
             // into.
             t.choose_anchors({{0, 1}, {0, 2}});
         },
         {path_shown},
         [](const Rig& r) { return r.tools.held().selected_anchors.size() == 2; }},
        {"the polygon's corners added, then taken",
         [](CanvasTools& t) {
             // Each corner added is announced, but taking them is not: three calls, two entries.
             // The corners come back in the order they were added, and the part keeps none.
             t.add_polygon_corner({1, 1});
             t.add_polygon_corner({5, 1});
             const std::vector<PicturePoint> taken = t.take_polygon_corners();
             ASSERT_EQ(taken.size(), 2u);
             EXPECT_EQ(taken[1].x, 5);
         },
         {K::overlay, K::overlay},
         [](const Rig& r) { return r.tools.held().polygon_points.empty(); }},
        {"a pen point whose handle the drag pulls",
         [](CanvasTools& t) {
             // Adding the point also starts the pen's drag, and the handle then goes to that
             // point. The drag is still running at the end because nothing has taken the points.
             t.add_pen_point({4, 4});
             t.pull_pen_handle({9, 6});
         },
         {path_shown, path_shown},
         [](const Rig& r) {
             const auto& pts = r.tools.held().pen_points;
             // The size is tested first, so pts[0] is read only when there is a point.
             return pts.size() == 1 && pts[0].has_handle && pts[0].handle.x == 9 &&
                    r.tools.gesture_running();
         }},
        {"a handle pulled without the pen's drag",
         [](CanvasTools& t) {
             // No point was added, so no drag is under way and the pull is dropped: no handle, no
             // point, no announcement.
             t.pull_pen_handle({9, 6});
         },
         {},
         [](const Rig& r) { return r.tools.held().pen_points.empty(); }},
        {"the pen's points taken: its drag ends",
         [](CanvasTools& t) {
             // The two entries come from the two points; taking them is silent and ends the drag
             // that the last one started.
             t.add_pen_point({4, 4});
             t.add_pen_point({8, 4});
             EXPECT_EQ(t.take_pen_points().size(), 2u);
         },
         {path_shown, path_shown},
         [](const Rig& r) {
             return r.tools.held().pen_points.empty() && !r.tools.held().gesture &&
                    !r.tools.gesture_running();
         }},
        {"a drag of points begun, moved and taken",
         [](CanvasTools& t) {
             PathEdit edit;
             edit.press = {2, 2};
             // Beginning also chooses the anchors handed over with the drag, and that choice
             // remains after the drag has been taken, as the check below expects.
             t.begin_path_edit(edit, {{0, 3}});
             t.move_path_edit_to({});
             // Only the begin and the first move are announced. The first take empties the drag,
             // so the second finds none and the last move is ignored.
             EXPECT_TRUE(t.take_path_edit());
             EXPECT_FALSE(t.take_path_edit());
             t.move_path_edit_to({});  // none under way: nothing
         },
         {path_shown, path_shown},
         [](const Rig& r) {
             return !r.tools.held().path_edit && !r.tools.gesture_running() &&
                    r.tools.held().selected_anchors == std::vector<PathAnchorRef>{{0, 3}};
         }},
        {"the text's restyle asked, then under way",
         [](CanvasTools& t) {
             // The settings are written back unchanged, yet this still announces the tool and asks
             // for the restyle; dropping the request is silent.
             t.set_tool_settings(t.tool_settings(), true);
             t.drop_text_style_request();
         },
         {K::tool},
         [](const Rig& r) { return !r.tools.held().text_style_pending; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.open();
        // Forgets whatever was announced while the rig was set up, so the list holds the case's
        // own changes alone.
        r.heard.clear();
        c.act(r.tools);
        std::vector<ChangeKinds> heard;
        // Only the kinds are compared; a region that came with a change is left out.
        for (const Change& change : r.heard) heard.push_back(change.kinds);
        EXPECT_EQ(heard, c.heard);
        EXPECT_TRUE(c.kept(r));
        EXPECT_TRUE(r.editing.commits.empty()) << "no step";
    }
}

// A sheet's selection outlined in place of the tab's: each change hands the canvas the picture
// again with the selection's change and the preview's start or stop, moves the outline's serial
// on and gives back the selection it replaced; its taking says nothing, for the step or the close
// after it to say.
TEST(CanvasToolsPart, ASheetsSelectionComesAndGoesThroughThePart) {
    using K = ChangeKind;
    Rig r;
    r.open();
    r.heard.clear();
    std::uint64_t serial = r.tools.held().preview_selection_serial;
    // Compares the serial with the one seen at the previous call and then remembers the new one,
    // so each check covers only what happened since the last.
    const auto moved_on = [&] {
        const bool moved = r.tools.held().preview_selection_serial > serial;
        serial = r.tools.held().preview_selection_serial;
        return moved;
    };
    // No selection was shown before, so there is none to give back.
    EXPECT_FALSE(r.tools.show_preview_selection(ops_test::selection_with({0, 0, 4, 4}, 1.0f)));
    EXPECT_TRUE(r.tools.held().preview_selection);
    EXPECT_TRUE(moved_on());
    const std::optional<Selection> first =
        r.tools.show_preview_selection(ops_test::selection_with({0, 0, 8, 8}, 0.5f));
    ASSERT_TRUE(first);
    // Pixel 5, 5 is outside the first selection's 4 by 4 square but inside the second's 8 by 8
    // one, so 0 and not 0.5 tells which of the two was returned.
    EXPECT_EQ(ops_test::pixel(*first, 5, 5)[0], 0.0f) << "the first selection came back";
    EXPECT_TRUE(moved_on());
    // Showing nothing ends the preview and gives back the second selection; the refresh then
    // carries the stop in place of the start.
    const std::optional<Selection> second = r.tools.show_preview_selection(std::nullopt);
    EXPECT_TRUE(second);
    EXPECT_FALSE(r.tools.held().preview_selection);
    EXPECT_TRUE(moved_on());
    // Replacing a selection that is already shown announces a start again, so this value is
    // expected twice.
    const ChangeKinds started = ChangeKinds(K::selection) | K::preview_start;
    EXPECT_EQ(r.refreshed, (std::vector<ChangeKinds>{started, started,
                                                     ChangeKinds(K::selection) | K::preview_stop}));

    r.refreshed.clear();
    EXPECT_FALSE(r.tools.show_preview_selection(ops_test::selection_with({0, 0, 4, 4}, 1.0f)));
    // The first take hands the selection over and leaves none behind, so the second comes back
    // empty.
    EXPECT_TRUE(r.tools.take_preview_selection());
    EXPECT_FALSE(r.tools.held().preview_selection);
    EXPECT_FALSE(r.tools.take_preview_selection());
    EXPECT_TRUE(moved_on()) << "a taking without a selection moves the serial on too";
    EXPECT_EQ(r.refreshed.size(), 1u) << "only the showing refreshed";
    EXPECT_TRUE(r.heard.empty()) << "the host's refresh is what announces";
}

// The canvas's keyboard focus is asked for by a tool's choice and taken once per request.
TEST(CanvasToolsPart, TheFocusRequestIsTakenOnce) {
    Rig r;
    r.open();
    (void)r.tools.take_focus_request();
    // The request, if the setup left one, was used up by the call before, so only the choice of
    // the brush can raise the next.
    EXPECT_FALSE(r.tools.take_focus_request());
    r.tools.select_tool(Tool::brush);
    // Removes what the choice of the tool announced, so the last check speaks for the two takes
    // alone.
    r.heard.clear();
    EXPECT_TRUE(r.tools.take_focus_request());
    EXPECT_FALSE(r.tools.take_focus_request());
    EXPECT_TRUE(r.heard.empty());
}

}  // namespace
}  // namespace canvas_tools_part_test
}  // namespace corvel_app::editor
