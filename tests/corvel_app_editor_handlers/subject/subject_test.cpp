// Select Subject and Remove Background on a test editor whose background work waits for the
// test: which results still apply, the steps and toasts they make, one job per tab, and the
// model road through the real ONNX Runtime with a damaged model reported after the run.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "common/log.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/subject.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "corvel_app/ops_live/subject.h"
#include "corvel_app_ops/fixtures.h"
#include "models/helpers.h"
#include "models/onnx_builder.h"
#include "models_store/fake_ui.h"
#include "support/editor_fakes.h"
#include "support/oracle.h"

namespace corvel_app::editor {
namespace {

using tasks::set_subject_search;
namespace fs = std::filesystem;

// Runs Select Subject and Remove Background on a real Editor whose background and foreground work
// sits in two queues until the test releases it. A command queues a search in back, search() runs
// it, and its result waits in front until deliver() applies it, so a test can change the picture,
// the tab or the editor in between. Rig joins the editor to these queues, to recorded toasts and
// to a search with a fixed answer. The search function and the model host are shared settings that
// Rig's constructor sets, so tests install their own after it. ModelRoad swaps in a search that
// runs a small ONNX model.
struct Executor : ExecutorPort {
    std::deque<std::function<void()>> back, front;
    void background(std::function<void()> task) override { back.push_back(std::move(task)); }
    void foreground(std::function<void()> task) override { front.push_back(std::move(task)); }
    // The delay is ignored: delayed tasks run in the order they were posted, among the others, and
    // no test has to wait for a clock.
    void foreground_after(std::chrono::milliseconds, std::function<void()> task) override {
        front.push_back(std::move(task));
    }
    // The search runs; its result waits for the UI thread.
    void search() {
        // Emptiness is tested again after every task, so work queued by a running task is done in
        // the same call. The task is taken out of the queue before it runs, so it cannot be run
        // twice if it calls back into this loop.
        while (!back.empty()) {
            auto t = std::move(back.front());
            back.pop_front();
            t();
        }
    }
    void deliver() {
        while (!front.empty()) {
            auto t = std::move(front.front());
            front.pop_front();
            t();
        }
    }
    // One pass over each queue: background work that a delivered result starts stays in back until
    // the next call.
    void finish() {
        search();
        deliver();
    }
};

using Toasts = test_support::FakeToasts;

using test_support::NullCanvas;

constexpr const char* selected_toast =
    "The subject is selected. Refine the edge or paint with the Select by painting tool to "
    "adjust it.";
constexpr const char* none_toast =
    "No subject stands out from the background. Try the Select by painting tool.";

// The order of the members matters. The editor's initializer passes on the addresses of executor,
// toasts and canvas, so they are declared first; being destroyed in reverse order, the editor goes
// before them.
struct Rig {
    Executor executor;
    Toasts toasts;
    NullCanvas canvas;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.canvas = &canvas;
        s.executor = &executor;
        s.toasts = &toasts;
        return Editor::create(s);
    }();
    int searches = 0;

    explicit Rig(bool finds = true) {
        // Clears what an earlier test left in the shared store before this rig sets its own host.
        models::store::reset_model_store_for_tests();
        // No models folder: the subject model is never installed here.
        models::store::MlHost host;
        host.models_folder = [] { return std::optional<std::filesystem::path>(); };
        models::store::set_ml_host(std::move(host));
        // The lambda keeps a pointer to this Rig, which therefore has to stay where it was built
        // for as long as the search is set.
        set_subject_search([this, finds](const raster::Document&) -> std::optional<Selection> {
            ++searches;
            if (!finds) return std::nullopt;
            // The same box for any picture: x and y from 10 up to 30. The tests probe (20, 20) as
            // inside and (5, 5) as outside.
            return ops_test::selection_with({10, 10, 30, 30}, 1.0f);
        });
    }
    // Without this the shared search would still point to a Rig that no longer exists when the
    // next test starts.
    ~Rig() { set_subject_search({}); }

    // Adds a white 64 by 48 picture in a new tab and returns the current tab, which relies on a
    // new tab being shown at once.
    Editor::Tab& picture(const char* name = "p") {
        raster::Document d = ops_test::document(64, 48);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 64, 48}, {1, 1, 1, 1}));
        editor->add_document_tab(std::move(d), std::string(name), std::nullopt);
        return *editor->current_tab();
    }
    // An edit of the picture itself, as a filter would commit it.
    void edit() {
        // The clone has the same pixels, layer and selection as before. It is the new document
        // step that makes a waiting result out of date, not a difference in the picture.
        Editor::Tab& tab = *editor->current_tab();
        editor->commit_document("Edit", tab.document().shallow_clone(),
                                {tab.active_layer, tab.selection}, std::nullopt);
    }
};

// No selection reads as not selected, so a false answer alone does not prove that a selection
// exists; the tests pair it with a point that must be selected. A soft pixel counts once it is
// more than half selected.
bool selected_at(const Editor::Tab& tab, std::int32_t x, std::int32_t y) {
    return tab.selection && ops_test::pixel(*tab.selection, x, y)[0] > 0.5f;
}

TEST(SelectSubject, TheResultBecomesTheSelectionAsOneStep) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // Counted after the picture was added, so the test does not depend on how many steps a new tab
    // starts with.
    const std::size_t steps = tab.steps.size();
    handlers::start_select_subject(r.editor->subject_editing());
    handlers::start_select_subject(
        r.editor->subject_editing());  // runs already on this tab: nothing
    // Both commands share one running mark per tab, so this call is dropped too. The proof comes
    // below: one search, one new step, and the label of the first command.
    handlers::start_remove_background(r.editor->subject_editing());
    EXPECT_TRUE(r.editor->subject_editing().subject_search_running(tab.id));
    EXPECT_TRUE(r.toasts.shown.empty());  // no model installed: no "Looking" toast
    r.executor.finish();
    EXPECT_EQ(r.searches, 1);
    EXPECT_FALSE(r.editor->subject_editing().subject_search_running(tab.id));
    ASSERT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.steps.back().label, "Select the subject");
    EXPECT_TRUE(selected_at(tab, 20, 20));
    EXPECT_FALSE(selected_at(tab, 5, 5));
    EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{selected_toast});
    EXPECT_FALSE(r.toasts.shown[0].sticky);
}

TEST(SelectSubject, WhatHappensMeanwhileDecidesWhetherTheResultApplies) {
    // A result depends on the document and on which tab is shown, not on the selection: after
    // Select All it still applies and replaces the full selection, which the unselected (5, 5)
    // proves.
    struct Case {
        const char* name;
        std::function<void(Rig&)> meanwhile;
        bool applies;
    };
    const Case cases[] = {
        {"nothing", [](Rig&) {}, true},
        {"an edit", [](Rig& r) { r.edit(); }, false},
        {"undo of an edit", [](Rig& r) { r.editor->undo_redo(true, Instant{}); }, false},
        {"select all",
         [](Rig& r) {
             r.editor->current_tab()->replace_selection(
                 "Select All", ops_test::selection_with({0, 0, 64, 48}, 1.0f), Instant{});
         },
         true},
        {"another tab shown", [](Rig& r) { r.picture("q"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Editor::Tab* first = &r.picture();
        // The undo needs something to take back, so the edit is made before the search starts.
        // From then on the undo is the only change.
        if (std::string(c.name) == "undo of an edit") {
            r.edit();
            first = r.editor->current_tab();
        }
        const std::uint32_t id = first->id;
        handlers::start_select_subject(r.editor->subject_editing());
        // Happens while the search is still queued; finish() then runs the search and delivers its
        // result.
        c.meanwhile(r);
        r.executor.finish();
        // Looked up by id because one case adds a second tab after the first was found.
        Editor::Tab& tab = *r.editor->tab_by_id(id);
        EXPECT_FALSE(r.editor->subject_editing().subject_search_running(tab.id));
        // Reads the current step and not the last one, since after an undo the step taken back may
        // still stand at the end of the list.
        EXPECT_EQ(!tab.steps.empty() && tab.steps[tab.current_step].label == "Select the subject",
                  c.applies);
        EXPECT_EQ(selected_at(tab, 20, 20) && !selected_at(tab, 5, 5), c.applies);
        // A dropped result is silent: no toast tells the user that the search was for nothing.
        EXPECT_EQ(r.toasts.shown.size(), c.applies ? 1u : 0u);
        // A dropped result leaves the command free to start again at once.
        r.editor->activate_document_tab(0);
        // The tab is shown again first, as one case left another in front. This second search is
        // started only to see the mark set, and is never run.
        handlers::start_select_subject(r.editor->subject_editing());
        EXPECT_TRUE(r.editor->subject_editing().subject_search_running(id));
    }
}

TEST(SelectSubject, NoSubjectSaysSoAndAClosedTabTakesNothing) {
    {
        Rig r(false);
        Editor::Tab& tab = r.picture();
        const std::size_t steps = tab.steps.size();
        handlers::start_select_subject(r.editor->subject_editing());
        r.executor.finish();
        EXPECT_EQ(tab.steps.size(), steps);
        EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{none_toast});
    }
    {
        Rig r;
        r.picture();
        handlers::start_select_subject(r.editor->subject_editing());
        // The tab closes before its search has run. The queued work still runs to its end and must
        // find no tab to change and nothing to announce.
        r.editor->remove_document_tab(0);
        r.executor.finish();
        EXPECT_TRUE(r.toasts.shown.empty());
    }
    {  // The editor went before the result came.
        Rig r;
        r.picture();
        handlers::start_select_subject(r.editor->subject_editing());
        r.executor.search();
        // The result already waits in the front queue when the rig lets go of its editor, so the
        // delivered task has to notice that the editor is gone.
        r.editor.reset();
        r.executor.deliver();
        EXPECT_TRUE(r.toasts.shown.empty());
    }
}

TEST(SelectSubject, JobsOfTwoTabsEachReachTheirOwnTab) {
    Rig r;
    Editor::Tab& a = r.picture("a");
    // The id is copied because a second tab is added before the first is looked at again.
    const std::uint32_t a_id = a.id;
    handlers::start_select_subject(r.editor->subject_editing());
    r.picture("b");
    // The running mark belongs to one tab, so the job of the first does not block this one, and
    // two searches are counted.
    handlers::start_select_subject(r.editor->subject_editing());
    EXPECT_TRUE(r.editor->subject_editing().subject_search_running(a_id));
    r.executor.finish();
    EXPECT_EQ(r.searches, 2);
    // The first tab was no longer shown when its result came: dropped, its flag clear.
    EXPECT_FALSE(r.editor->tab_by_id(a_id)->selection);
    EXPECT_FALSE(r.editor->subject_editing().subject_search_running(a_id));
    EXPECT_TRUE(selected_at(*r.editor->current_tab(), 20, 20));
}

TEST(RemoveBackground, MasksTheLayerAsOneStepThatUndoTakesBack) {
    Rig r;
    Editor::Tab& tab = r.picture();
    // Lies apart from the subject's box, so the test can tell the old selection from the result:
    // (2, 2) belongs to this one alone.
    const auto old = ops_test::selection_with({0, 0, 8, 8}, 1.0f);
    tab.selection = old;
    const std::uint32_t layer = *tab.active_layer;
    const std::size_t steps = tab.steps.size();
    handlers::start_remove_background(r.editor->subject_editing());
    r.executor.finish();
    ASSERT_EQ(tab.steps.size(), steps + 1);
    EXPECT_EQ(tab.steps.back().label, "Remove Background");
    EXPECT_FALSE(tab.selection);
    EXPECT_EQ(tab.active_layer, layer);
    const raster::Layer* l = raster::find_layer_by_id(tab.document(), layer);
    ASSERT_TRUE(l && l->mask);
    // The mask follows the found subject: high inside the box keeps the layer visible, low outside
    // hides it.
    EXPECT_GT(ops_test::pixel(l->mask->image, 20, 20)[0], 0.5f);
    EXPECT_LT(ops_test::pixel(l->mask->image, 5, 5)[0], 0.5f);
    EXPECT_EQ(r.toasts.texts(),
              std::vector<std::string>{
                  "The background is hidden by a mask. Paint on the mask to fix the edge."});
    // A slider change right after makes a step of its own.
    tab.commit_coalesced_step(7, "Opacity", tab.document().shallow_clone(), std::nullopt,
                              Instant{});
    // Two steps more than at the start: had the slider change merged into Remove Background, there
    // would be one, and a single undo would take back both.
    EXPECT_EQ(tab.steps.size(), steps + 2);
    // The first undo takes back the opacity step, the second the mask. The second also restores
    // the selection that the command had cleared.
    r.editor->undo_redo(true, Instant{});
    r.editor->undo_redo(true, Instant{});
    ASSERT_TRUE(tab.selection);
    EXPECT_TRUE(selected_at(tab, 2, 2));
    EXPECT_FALSE(raster::find_layer_by_id(tab.document(), layer)->mask);
}

TEST(RemoveBackground, ALockedLayerRefusesAndTheLayerOfTheStartIsTheOneMasked) {
    {
        Rig r;
        Editor::Tab& tab = r.picture();
        raster::Document locked = tab.document().shallow_clone();
        // The lock is committed as a document step, so the command meets it in the tab's current
        // document. The steps are counted after that commit.
        locked.layers.back().locks.all = true;
        r.editor->commit_document("Lock", std::move(locked), {tab.active_layer, std::nullopt},
                                  std::nullopt);
        const std::size_t steps = tab.steps.size();
        handlers::start_remove_background(r.editor->subject_editing());
        r.executor.finish();
        EXPECT_EQ(tab.steps.size(), steps);
        // The refusal is one sticky toast with the same text that ops gives for this refusal, and
        // no step is made.
        ASSERT_EQ(r.toasts.shown.size(), 1u);
        EXPECT_TRUE(r.toasts.shown[0].sticky);
        EXPECT_EQ(r.toasts.shown[0].text, ops::edit_refusal_text(ops::EditRefusal::layer_locked));
    }
    {  // Choosing another layer meanwhile changes nothing: the layer of the start is masked.
        Rig r;
        Editor::Tab& tab = r.picture();
        const std::uint32_t first = *tab.active_layer;
        raster::Document two = tab.document().shallow_clone();
        const std::uint32_t second = ops_test::add_pixel_layer(
            two, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 4, 4}, {0, 0, 0, 1}));
        r.editor->commit_document("Layer", std::move(two), {first, std::nullopt}, std::nullopt);
        handlers::start_remove_background(r.editor->subject_editing());
        // The layer is changed between the start and the result. The mask must go to the first
        // layer, while the user's new choice stays active.
        r.editor->set_active_layer(second);
        r.executor.finish();
        EXPECT_EQ(tab.steps.back().label, "Remove Background");
        EXPECT_TRUE(raster::find_layer_by_id(tab.document(), first)->mask);
        EXPECT_FALSE(raster::find_layer_by_id(tab.document(), second)->mask);
        EXPECT_EQ(tab.active_layer, second);
    }
}

// How each end of a search is announced: a result that no longer applies, or finds nothing to
// do, tells the window once; a result that applies is announced by the step or the selection it
// makes, never as a change of everything.
TEST(SubjectSearches, EachEndIsAnnouncedAsWhatItChanged) {
    const ChangeKinds status = ChangeKind::status;
    struct Case {
        const char* name;
        bool finds;
        std::function<void(Rig&)> start, meanwhile;
        std::size_t announced;  // how many changes; with one, it is the window alone
    } cases[] = {
        {"changed meanwhile", true,
         [](Rig& r) { handlers::start_select_subject(r.editor->subject_editing()); },
         [](Rig& r) { r.edit(); }, 1},
        {"no subject", false,
         [](Rig& r) { handlers::start_select_subject(r.editor->subject_editing()); }, [](Rig&) {},
         1},
        {"the layer gone", true,
         [](Rig& r) { handlers::start_remove_background(r.editor->subject_editing()); },
         [](Rig& r) {
             // Takes out every layer, so the one the command started on is no longer there to
             // receive the mask.
             Editor::Tab& tab = *r.editor->current_tab();
             raster::Document d = tab.document().shallow_clone();
             d.layers.clear();
             r.editor->commit_document("Delete", std::move(d), {std::nullopt, tab.selection},
                                       std::nullopt);
         },
         1},
        {"selected", true,
         [](Rig& r) { handlers::start_select_subject(r.editor->subject_editing()); }, [](Rig&) {},
         1},
        {"masked", true,
         [](Rig& r) { handlers::start_remove_background(r.editor->subject_editing()); },
         [](Rig&) {}, 2},
    };
    for (const Case& c : cases) {
        Rig r(c.finds);
        Editor::Tab& tab = r.picture();
        c.start(r);
        // The search is finished before the picture changes, so these cases test the check made at
        // delivery, when the result is already there.
        r.executor.search();
        c.meanwhile(r);
        std::vector<Change> heard;
        // Subscribed after the meanwhile change, so that change's own announcements are not
        // counted. heard is declared before the token and so outlives it.
        const auto token =
            r.editor->changes().subscribe([&](const Change& ch) { heard.push_back(ch); });
        r.executor.deliver();
        EXPECT_FALSE(r.editor->subject_editing().subject_search_running(tab.id)) << c.name;
        ASSERT_EQ(heard.size(), c.announced) << c.name;
        for (const Change& ch : heard) EXPECT_NE(ch, Change::everything()) << c.name;
        // "selected" also makes a single announcement, but for its new selection, so it is left
        // out of the check for a plain status change.
        if (c.announced == 1 && std::string_view(c.name) != "selected") {
            EXPECT_EQ(heard[0].kinds, status) << c.name;
        }
    }
}

TEST(SubjectCommands, TheQuestionComesFirstAndCancelStillFindsTheSubject) {
    test_models::TempDir dir;
    models::ModelCatalogue catalogue;
    catalogue.models = {test_models::make_model("subject", "net", "1", {{"net.onnx", "abc"}})};
    test_ml::FakeUi ui;
    Rig r;
    // Set after the Rig, whose constructor installs a host without a models folder and would
    // overwrite this one. The host keeps a pointer to the local catalogue.
    models::store::MlHost h = ui.host();
    h.catalogue = &catalogue;
    h.models_folder = [&] { return std::optional<fs::path>(dir.path); };
    models::store::set_ml_host(std::move(h));
    Editor::Tab& tab = r.picture();

    handlers::select_subject_command(r.editor->subject_editing(), ui.window());
    handlers::remove_background_command(r.editor->subject_editing(), ui.window());
    ASSERT_EQ(ui.questions.size(), 1u);  // one question for both
    // While the question is open nothing counts as running; the search starts with the answer.
    EXPECT_FALSE(r.editor->subject_editing().subject_search_running(tab.id));
    // Answer 1 declines the download, and answer 0, used in the next test, accepts it.
    ui.questions[0].answer(1);
    // Both resumed with the built-in method; the second found the first running.
    EXPECT_TRUE(r.editor->subject_editing().subject_search_running(tab.id));
    r.executor.finish();
    EXPECT_EQ(r.searches, 1);
    EXPECT_TRUE(selected_at(tab, 20, 20));

    // Installed: the command starts at once and asks nothing.
    test_models::install(dir.path, catalogue.models[0], {{"net.onnx", "abc"}});
    handlers::select_subject_command(r.editor->subject_editing(), ui.window());
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(r.editor->subject_editing().subject_search_running(tab.id));
    // This toast appears now that a model is installed; with the built-in method the start is
    // silent.
    EXPECT_EQ(r.toasts.texts().back(), "Looking for the subject");
    r.executor.finish();
    // Drops the host that points to this test's catalogue and folder before those locals are
    // destroyed.
    models::store::set_ml_host({});
}

// Download chosen in the question with no network (a models server nobody answers): the
// download's end is its sticky failure toast, in the window the question was asked in, and the
// command leaves it on screen instead of covering it with the built-in method's result.
TEST(SubjectCommands, ADownloadWithNoNetworkEndsWithItsToast) {
    test_models::TempDir dir;
    models::ModelCatalogue catalogue;
    catalogue.models = {test_models::make_model("subject", "net", "1", {{"net.onnx", "abc"}})};
    catalogue.base_url = "https://127.0.0.1:9/m";
    test_ml::FakeUi ui;
    Rig r;
    models::store::MlHost h = ui.host();
    h.catalogue = &catalogue;
    h.models_folder = [&] { return std::optional<fs::path>(dir.path); };
    models::store::set_ml_host(std::move(h));
    Editor::Tab& tab = r.picture();
    const auto window = ui.window();

    // Both commands go through the same failure. Toasts and questions are cleared each round, so
    // the second command has to ask anew.
    for (bool remove_background : {false, true}) {
        SCOPED_TRACE(remove_background);
        ui.toasts.clear();
        ui.questions.clear();
        if (remove_background)
            handlers::remove_background_command(r.editor->subject_editing(), window);
        else
            handlers::select_subject_command(r.editor->subject_editing(), window);
        ASSERT_EQ(ui.questions.size(), 1u);
        ui.questions[0].answer(0);
        // Waits for the store to give up the download. run_pending then lets the window's queued
        // work happen, and finish() would run any search the command had wrongly started.
        ASSERT_TRUE(ui.run_until(
            [] { return !models::store::find_model_store()->is_downloading("subject"); }));
        ui.run_pending();
        r.executor.finish();
        ASSERT_EQ(ui.toasts.size(), 1u);
        EXPECT_TRUE(ui.toasts[0].text.starts_with("The download did not finish: "))
            << ui.toasts[0].text;
        EXPECT_TRUE(ui.toasts[0].sticky);
        EXPECT_EQ(ui.toasts[0].window, window);
        // These are the editor's toasts, kept apart from the window's in ui. The text after << is
        // evaluated only if the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(r.toasts.shown.empty()) << r.toasts.texts().front();
        EXPECT_EQ(r.searches, 0);
        EXPECT_FALSE(r.editor->subject_editing().subject_search_running(tab.id));
    }

    // Declining the question afterwards still finds the subject the built-in way.
    handlers::select_subject_command(r.editor->subject_editing(), window);
    // The last round of the loop left its question in the list, so the new one is the second.
    ASSERT_EQ(ui.questions.size(), 2u);
    ui.questions[1].answer(1);
    r.executor.finish();
    EXPECT_EQ(r.searches, 1);
    EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{selected_toast});
    models::store::set_ml_host({});
}

// ---- the model road with the real runtime ----

// Output: the negated channel mean, steep, so the red disc reads 1 and white 0.
std::string dark_is_subject_model() {
    using namespace test_onnx;
    // ReduceMean averages over axis 1 and keeps it, so an image of 1×3×h×w becomes a mask of
    // 1×1×h×w. Multiplying by -20 turns the order round: red (1, 0, 0) has a lower mean than white
    // (1, 1, 1) and so gets the higher output.
    return model({node("ReduceMean", {"image"}, {"m"},
                       {Attr::ints("axes", {1}), Attr::integer("keepdims", 1)}),
                  node("Constant", {}, {"k"}, {Attr::tensor_value("value", tensor({1}, {-20}))}),
                  node("Mul", {"m", "k"}, {"mask"})},
                 {value_info("image", {{1}, {3}, {-1, "h"}, {-1, "w"}})},
                 {value_info("mask", {{1}, {1}, {-1, "h"}, {-1, "w"}})});
}

// Collects log lines while it lives and gives the former sink back at its end. The sink holds a
// pointer to this object, which must not be moved.
struct LogLines {
    std::vector<std::string> lines;
    common::LogSink previous;
    LogLines() {
        previous = common::set_log_sink(
            [this](common::LogLevel level, std::string_view target, std::string_view text) {
                // More severe levels have lower values, so this keeps warnings and anything worse.
                if (level <= common::LogLevel::warn)
                    lines.push_back(std::string(target) + " " + std::string(text));
            });
    }
    ~LogLines() { common::set_log_sink(previous); }
};

// Installs the runtime for each test but leaves the subject model to the test, which writes it
// good or damaged with install_subject.
class ModelRoad : public ::testing::Test {
  protected:
    test_models::TempDir dir;
    models::ModelCatalogue catalogue;
    test_ml::FakeUi ui;
    std::string model_bytes = dark_is_subject_model();

    void SetUp() override {
        // Without the runtime library on this machine the tests are skipped, not failed.
        LUMARA_SKIP_WITHOUT_ORACLE(test_models::onnxruntime_library().empty(),
                                   "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
        // Static, so the library is read from disk once and shared by the tests of this class.
        static const std::string ort = test_models::read_file(test_models::onnxruntime_library());
        models::Model rt = test_models::make_model("onnx-runtime", "onnxruntime", "1",
                                                   {{"libonnxruntime.so.1", ort}});
        test_models::install(dir.path, rt, {{"libonnxruntime.so.1", ort}});
        models::Model subject = test_models::make_model("subject", "subject-test", "1",
                                                        {{"subject.onnx", model_bytes}});
        // The subject model cannot run alone; this names the catalogue entry that has to be
        // installed with it.
        subject.needs = "onnx-runtime";
        catalogue.models = {rt, subject};
    }
    void install_subject(const std::string& bytes) {
        // Writes the bytes straight into the model's folder without checking them. The catalogue's
        // checksum comes from model_bytes, so other bytes here make a damaged model.
        test_models::write_file(dir.path / "subject-test" / "1" / "subject.onnx", bytes);
    }
    // A rig whose search takes this folder's models.
    void use_place(Rig& r) {
        // To be called after the Rig is built, since its constructor sets its own host and search,
        // which this replaces.
        models::store::MlHost h = ui.host();
        h.catalogue = &catalogue;
        h.models_folder = [this] { return std::optional<fs::path>(dir.path); };
        models::store::set_ml_host(std::move(h));
        set_subject_search([this, &r](const raster::Document& d) {
            ++r.searches;
            return ops::run_subject_model(d, ops::SubjectModelPlace{&catalogue.models, dir.path});
        });
    }
    static Editor::Tab& red_disc(Rig& r) {
        raster::Document d = ops_test::document(200, 160);
        raster::TiledImage img = raster::TiledImage::new_layer_image(
            d.pool, raster::ColourMode::rgb, raster::SampleDepth::f32);
        raster::FloatBuffer b = raster::FloatBuffer::filled(200, 160, 4, 1.0f);
        // Paints a disc of radius 50 around (100, 80), measured from pixel centres. Clearing green
        // and blue leaves red and alpha at 1, so the disc is opaque red on white.
        for (std::uint32_t y = 0; y < 160; ++y)
            for (std::uint32_t x = 0; x < 200; ++x)
                if (std::hypot(x + 0.5 - 100, y + 0.5 - 80) < 50) {
                    float* p = b.pixel(x, y);
                    p[1] = p[2] = 0;
                }
        img.write_buffer(0, 0, b);
        ops_test::add_pixel_layer(d, std::move(img));
        r.editor->add_document_tab(std::move(d), std::string("disc"), std::nullopt);
        return *r.editor->current_tab();
    }
};

TEST_F(ModelRoad, TheModelSelectsTheDisc) {
    Rig r;
    use_place(r);
    install_subject(model_bytes);
    Editor::Tab& tab = red_disc(r);
    handlers::start_select_subject(r.editor->subject_editing());
    // Checked before finish(): the toast is shown at the start, while the search is still waiting.
    EXPECT_EQ(r.toasts.texts(), std::vector<std::string>{"Looking for the subject"});
    r.executor.finish();
    ASSERT_TRUE(tab.selection);
    // Inside the disc by 2 px selected, outside by 2 px not.
    for (int a = 0; a < 360; a += 15) {
        // Tests 24 directions, 15 degrees apart. The cast cuts off fractions, which can move a
        // probe by up to a pixel: at 0 degrees 152.5 becomes pixel 152. The margin around radius
        // 50 absorbs this.
        const double c = std::cos(a * M_PI / 180), s = std::sin(a * M_PI / 180);
        EXPECT_TRUE(selected_at(tab, std::int32_t(100 + 48 * c), std::int32_t(80 + 48 * s))) << a;
        EXPECT_FALSE(selected_at(tab, std::int32_t(100 + 52.5 * c), std::int32_t(80 + 52.5 * s)))
            << a;
    }
}

TEST_F(ModelRoad, ADamagedModelIsRemovedReportedAfterTheRunAndOfferedOnce) {
    Rig r;
    use_place(r);
    std::string damaged = model_bytes;
    // Flips one bit in the middle and keeps the length, so a check of the file's size would not
    // notice the damage.
    damaged[damaged.size() / 2] ^= 1;
    install_subject(damaged);
    Editor::Tab& tab = red_disc(r);
    LogLines log;
    handlers::start_select_subject(r.editor->subject_editing());
    r.executor.finish();
    // The whole folder of the damaged model goes, while the intact runtime it needs stays
    // installed.
    EXPECT_FALSE(fs::exists(dir.path / "subject-test"));
    EXPECT_TRUE(fs::exists(dir.path / "onnxruntime"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0],
              "models::store subject: the model file subject.onnx does not match its checksum; "
              "removed");
    // The edge colours found the disc all the same.
    EXPECT_TRUE(selected_at(tab, 100, 80));
    EXPECT_FALSE(selected_at(tab, 5, 5));
    ASSERT_EQ(ui.toasts.size(), 1u);
    EXPECT_TRUE(ui.toasts[0].sticky);
    EXPECT_EQ(ui.toasts[0].text,
              "A downloaded model was damaged on this computer and was removed. Download it "
              "again to use it.");
    EXPECT_TRUE(ui.questions.empty());  // the question waits for the end of the update
    ui.run_pending();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].request.message, "Download the subject finder?");
    // Declined, so the model stays away and the next run has to manage without it.
    ui.questions[0].answer(1);

    handlers::start_select_subject(r.editor->subject_editing());
    r.executor.finish();
    ui.run_pending();
    // The counts are those of the first run: with the damaged model gone, a second search neither
    // reports it nor asks again.
    EXPECT_EQ(ui.toasts.size(), 1u);
    EXPECT_EQ(ui.questions.size(), 1u);
}

}  // namespace
}  // namespace corvel_app::editor
