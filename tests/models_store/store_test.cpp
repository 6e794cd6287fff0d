// The model store with its downloads on a loopback HTTPS server: one download per model, the
// toasts and states each way a download ends, the waiters, the download question and the
// models a run found damaged.
#include "models/store/store.h"

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "l10n/l10n.h"
#include "models/availability.h"
#include "models/helpers.h"
#include "models/https_server.h"
#include "support/oracle.h"

using namespace test_models;

namespace {

// Sets up a two-model catalogue, temporary folders and the fake UI as the store's host. Job
// threads only post tasks to the fake; the test runs them with run_pending() or run_until(), so
// the store's reaction to a job happens on the test's own thread and at a moment it chooses. Tests
// that download call serve() first, except the one that wants no server.
class Store : public ::testing::Test {
  protected:
    TempDir certs;
    TempDir dir;
    // Built from `dir`, so it must stay declared after it. Nothing creates the folder in advance.
    fs::path folder = dir.path / "com.orvane.models";
    std::unique_ptr<test_https::HttpsServer> server;
    std::string runtime_bytes = std::string(100, 'r');
    std::string model_bytes = std::string(300, 'm');
    // The host keeps a pointer to this, so a test can change models or the base URL after
    // set_host() and the store sees it.
    models::ModelCatalogue catalogue;
    test_ml::FakeUi ui;

    void SetUp() override {
        // The store outlives a single test within the process, so it is dropped before each test
        // as well as after.
        models::store::reset_model_store_for_tests();
        // A proxy named in the environment could come between the client and the loopback server.
        for (const char* v :
             {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
            unsetenv(v);
        // A running alphabet makes every byte depend on its position, unlike a single repeated
        // letter. It has to be in place before make_model() below takes the bytes.
        for (std::size_t i = 0; i < model_bytes.size(); ++i) model_bytes[i] = char('A' + i % 26);
        models::Model rt = make_model("onnx-runtime", "runtime", "1", {{"lib.so", runtime_bytes}});
        rt.kind = models::ModelKind::runtime;
        models::Model subject = make_model("subject", "net", "2", {{"net.onnx", model_bytes}});
        subject.needs = "onnx-runtime";
        // Tests use these positions: 0 is the runtime, 1 the subject model that needs it.
        catalogue.models = {rt, subject};
        set_host();
    }
    void TearDown() override {
        models::store::reset_model_store_for_tests();
        // The old host points into this fixture (`ui`, `catalogue`, `this`), so it is replaced
        // before those members are destroyed.
        models::store::set_ml_host({});
    }

    // Also called within tests: a host set with a failing thread starter stays in force until the
    // next call replaces it.
    void set_host(models::ThreadStarter starter = {}) {
        models::store::MlHost h = ui.host();
        h.catalogue = &catalogue;
        h.models_folder = [this] { return std::optional<fs::path>(folder); };
        // Only a path at this point; the file appears once serve() has made the certificates.
        h.agent_options.ca_file = (certs.path / "ca.pem").string();
        h.thread_starter = std::move(starter);
        models::store::set_ml_host(std::move(h));
    }

    // The certificates come first because the server loads its key pair from them, and the base
    // URL is known only once the server exists. Routes are built from folder, version and file:
    // "net", "2" and "net.onnx" give /m/net/2/net.onnx.
    void serve() {
        LUMARA_SKIP_WITHOUT_ORACLE(!test_https::make_test_ca(certs.path), "the openssl tool");
        server = std::make_unique<test_https::HttpsServer>(certs.path / "server.pem",
                                                           certs.path / "server.key");
        ASSERT_TRUE(server->ok());
        catalogue.base_url = server->base_url();
        server->route("/m/runtime/1/lib.so", {200, runtime_bytes});
        server->route("/m/net/2/net.onnx", {200, model_bytes});
    }

    // Runs the UI line while the server holds back the rest of an answer; false after 10 s.
    bool wait_stalled(float past = 0.0f) {
        for (int i = 0; i < 1000; ++i) {
            ui.run_pending();
            // Both conditions matter: the server may have stalled before the client has counted
            // the bytes it was sent. The comparison is strict, so the default of 0 still asks for
            // some progress from the newest job.
            if (server->stalled() && store().jobs->snapshot_jobs().back().progress > past)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Dereferences without a check, so something must have created the store first, such as
    // model_store_mut() or a started download.
    const models::store::ModelStore& store() { return *models::store::find_model_store(); }
    // Also true for a download that never started, so start it before waiting on this.
    bool ended(const std::string& id = "subject") {
        return models::store::find_model_store() && !store().is_downloading(id);
    }
    // A waiter whose answer the test reads.
    std::shared_ptr<std::vector<bool>> wait_for_model(const std::string& id = "subject") {
        // Shared between the test and the callback. Each call adds an element, so a waiter
        // answered twice would show up as two.
        auto answers = std::make_shared<std::vector<bool>>();
        // Goes straight into the waiter list, so no question is asked and the window stays open.
        models::store::model_store_mut().waiters[id].push_back(
            {ui.window(), [answers](bool arrived) { answers->push_back(arrived); }});
        return answers;
    }
};

TEST_F(Store, RegisteringKeepsOneIdAndEveryChangeNotifiesOnceAfterTheEvent) {
    int heard = 0;
    // Observing works before there is a store, and does not create one, as the null check below
    // shows.
    models::store::observe_model_store([&] { ++heard; });
    models::store::cancel_model_download("subject");  // no store yet: nothing
    EXPECT_EQ(models::store::find_model_store(), nullptr);
    models::store::model_store_mut().register_model("subject");
    models::store::model_store_mut().register_model("subject");
    // The notice is a posted task, so nothing is heard until the UI line runs, and the two
    // registrations share one notice.
    EXPECT_EQ(heard, 0);
    ui.run_pending();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(store().registered, std::vector<std::string>{"subject"});
    // A cancel with nothing to stop must not notify, so the count stays at 1.
    models::store::cancel_model_download("subject");  // nothing runs: nothing changes
    ui.run_pending();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(store().states.empty());
}

TEST_F(Store, ModelsInUseFollowEachRegisteredModelWithWhatItNeedsOnce) {
    EXPECT_TRUE(models::store::models_in_use().empty());
    models::Model people = make_model("people", "people", "1", {{"p.onnx", "p"}});
    people.needs = "onnx-runtime";
    catalogue.models.push_back(people);
    // "unknown" is not in the catalogue: it can be registered but yields no model.
    for (const char* id : {"subject", "unknown", "people"})
        models::store::model_store_mut().register_model(id);
    std::vector<std::string> ids;
    for (const models::Model& m : models::store::models_in_use()) ids.push_back(m.id);
    // Each model is followed by what it needs. "people" needs the runtime as well, but that is
    // already listed after "subject".
    EXPECT_EQ(ids, (std::vector<std::string>{"subject", "onnx-runtime", "people"}));
}

TEST_F(Store, EachWayADownloadEndsHasItsToastStateAndWaiterAnswer) {
    serve();
    // `failed` says whether a state stays behind for the model; `arrived` is both the waiter's
    // answer and whether the model ends up installed.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        l10n::Language language;
        std::optional<test_ml::Toast> toast;
        bool failed;
        bool arrived;
    };
    std::string damaged = model_bytes;
    // Turns 'H' into 'I' and keeps all 300 bytes, so the size is right and only the checksum can
    // reject the file.
    damaged[7] ^= 1;
    // Returns a nonzero code without ever running the job function, so the job has no result of
    // its own to report.
    const auto failing_thread = [](const std::string&, std::function<void()>) { return 11; };
    const Case cases[] = {
        {"done", [] {}, l10n::Language::en, test_ml::Toast{"Subject finder is ready.", false},
         false, true},
        {"done in German", [] {}, l10n::Language::de,
         test_ml::Toast{"Motivfinder ist bereit.", false}, false, true},
        {"checksum",
         [&] {
             server->route("/m/net/2/net.onnx", {200, damaged});
         },
         l10n::Language::en,
         test_ml::Toast{"The file arrived damaged and was thrown away. Try again.", true}, true,
         false},
        {"404",
         [&] {
             server->route("/m/net/2/net.onnx", {404, "gone"});
         },
         l10n::Language::en,
         test_ml::Toast{"The download did not finish: the server answered 404", true}, true, false},
        {"404 in German",
         [&] {
             // Only the store's sentence is translated; the reason from the download stays in
             // English.
             server->route("/m/net/2/net.onnx", {404, "gone"});
         },
         l10n::Language::de,
         test_ml::Toast{"Der Download wurde nicht fertig: the server answered 404", true}, true,
         false},
        {"no thread", [&] { set_host(failing_thread); }, l10n::Language::en,
         test_ml::Toast{"The download did not finish: the job ended without a result", true}, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order counts: store, host, route and folder go back to normal first, then arrange()
        // replaces the one thing its case is about. Without the new host the failing thread
        // starter would persist, and without the removal an earlier success would still be
        // installed.
        models::store::reset_model_store_for_tests();
        set_host();
        server->route("/m/net/2/net.onnx", {200, model_bytes});
        fs::remove_all(folder);
        c.arrange();
        l10n::set_ui_language(std::uint8_t(c.language));
        ui.toasts.clear();
        // Added before the start, so the waiter is in place however quickly the download ends.
        auto answers = wait_for_model();
        models::store::start_model_download("subject");
        ASSERT_TRUE(store().is_downloading("subject"));
        ASSERT_TRUE(ui.run_until([&] { return ended(); }));
        // Put back before the checks, so a failed one cannot leave German set for the next test.
        // The toast already has its wording by now.
        l10n::set_ui_language(0);
        ui.run_pending();
        ASSERT_EQ(ui.toasts.size(), c.toast ? 1u : 0u);
        EXPECT_EQ(ui.toasts[0].text, c.toast->text);
        EXPECT_EQ(ui.toasts[0].sticky, c.toast->sticky);
        // Success leaves no state at all; only a failure stays, and the cancel entry is gone
        // either way.
        EXPECT_EQ(store().states.contains("subject"), c.failed);
        EXPECT_FALSE(store().cancels.contains("subject"));
        EXPECT_EQ(*answers, std::vector<bool>{c.arrived});
        EXPECT_EQ(models::model_is_installed(catalogue.models, folder, "subject"), c.arrived);
    }
}

TEST_F(Store, ACancelShowsNothingAndAnswersTheWaitersNo) {
    serve();
    // The model's answer stalls after its head until the test releases it.
    server->route("/m/net/2/net.onnx", {200, model_bytes, -1, 10});
    auto answers = wait_for_model();
    models::store::start_model_download("subject");
    models::store::start_model_download("subject");  // runs already: nothing
    // Makes sure the cancel meets a transfer under way and not a job that has yet to begin.
    ASSERT_TRUE(wait_stalled());
    models::store::cancel_model_download("subject");
    // Until the job's end is seen here, the download still runs.
    EXPECT_TRUE(store().is_downloading("subject"));
    // The server still holds the rest of the answer, so the job has to end through the cancel
    // alone.
    ASSERT_TRUE(ui.run_until([&] { return ended(); }));
    EXPECT_TRUE(ui.toasts.empty());
    EXPECT_FALSE(store().states.contains("subject"));
    EXPECT_EQ(*answers, std::vector<bool>{false});
    // One job in the list shows that the second start added none.
    EXPECT_EQ(store().jobs->snapshot_jobs().size(), 1u);
}

TEST_F(Store, ARestartAfterAFailureIsANewJobThatTheOldOneNeverWrites) {
    serve();
    server->route("/m/net/2/net.onnx", {404, "gone"});
    models::store::start_model_download("subject");
    ASSERT_TRUE(ui.run_until([&] { return ended(); }));
    ASSERT_TRUE(std::holds_alternative<models::store::Failed>(store().states.at("subject")));
    const std::uint64_t first = store().jobs->snapshot_jobs().back().id;

    // Sends 150 of the 300 model bytes and then stalls. That is 0.5 of the model alone, or 250 of
    // 400 bytes, 0.625, with the runtime file; both lie between the limits checked below.
    server->route("/m/net/2/net.onnx", {200, model_bytes, -1, 150});
    models::store::start_model_download("subject");
    // Refers into the store's state, so it is read here, before the UI line runs and can replace
    // it.
    const auto& again = std::get<models::store::Downloading>(store().states.at("subject"));
    EXPECT_EQ(again.progress, 0.0f);
    EXPECT_EQ(again.job_id, first + 1);
    // The old job's events (its final one included) wake the pass; the new state keeps its own
    // job's progress, and only moves forward while the new job runs.
    ASSERT_TRUE(wait_stalled(0.25f));
    (void)store().jobs->event_sender().try_send(first);
    ui.run_pending();
    // Copied out as a number, because the state it comes from is gone once the download ends.
    const float seen = std::get<models::store::Downloading>(store().states.at("subject")).progress;
    EXPECT_GT(seen, 0.25f);  // the runtime file and half the model came in
    EXPECT_LT(seen, 1.0f);
    server->release();
    ASSERT_TRUE(ui.run_until([&] { return ended(); }));
    EXPECT_FALSE(store().states.contains("subject"));
}

TEST_F(Store, TwoAsksMakeOneQuestionAndAnAskDuringADownloadNone) {
    auto answers = std::make_shared<std::vector<bool>>();
    auto note = [answers](bool a) { answers->push_back(a); };
    models::store::ask_model_download("subject", ui.window(), note);
    models::store::ask_model_download("subject", ui.window(), note);
    ASSERT_EQ(ui.questions.size(), 1u);
    // Refers into the fake's list, so read it before another question can be added.
    const models::store::QuestionRequest& q = ui.questions[0].request;
    EXPECT_EQ(q.message, "Download the subject finder?");
    // The files come to a few hundred bytes, yet the text says 1 MB and does not fall to zero.
    EXPECT_EQ(q.detail,
              "1 MB, once. It then works offline on this computer, and nothing you open leaves "
              "it.");
    EXPECT_EQ(q.answers, (std::vector<std::string>{"Download", "Cancel"}));
    EXPECT_TRUE(store().prompts_open.contains("subject"));
    // A closed window's waiter is skipped.
    auto open = std::make_shared<bool>(true);
    models::store::ask_model_download("subject", ui.window(open), note);
    *open = false;
    // 1 is the position of "Cancel" in the answers. Three waiters were added, but the one with the
    // closed window gets no call, which leaves two.
    ui.questions[0].answer(1);
    EXPECT_EQ(*answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(store().prompts_open.contains("subject"));

    serve();
    server->route("/m/net/2/net.onnx", {200, model_bytes, -1, 10});
    models::store::start_model_download("subject");
    models::store::ask_model_download("subject", ui.window(), note);
    EXPECT_EQ(ui.questions.size(), 1u);
    // The ask joins the running download as a waiter instead of opening a question.
    EXPECT_EQ(store().waiters.at("subject").size(), 1u);
    server->release();
    ASSERT_TRUE(ui.run_until([&] { return ended(); }));
    // The first two entries are from the cancelled question; the last is the waiter that joined
    // the download.
    EXPECT_EQ(*answers, (std::vector<bool>{false, false, true}));
}

TEST_F(Store, DownloadInTheQuestionStartsOneDownloadAndKeepsTheWaiters) {
    serve();
    auto answers = std::make_shared<std::vector<bool>>();
    models::store::ask_model_download("subject", ui.window(),
                                      [answers](bool a) { answers->push_back(a); });
    // 0 is the position of "Download". The waiter is not answered by the choice itself, only when
    // the download ends.
    ui.questions.at(0).answer(0);
    EXPECT_TRUE(answers->empty());
    EXPECT_TRUE(store().is_downloading("subject"));
    ASSERT_TRUE(ui.run_until([&] { return ended(); }));
    EXPECT_EQ(*answers, std::vector<bool>{true});
    // Installed now: asking again shows nothing and answers at once.
    models::store::ask_model_download("subject", ui.window(),
                                      [answers](bool a) { answers->push_back(a); });
    EXPECT_EQ(ui.questions.size(), 1u);
    // No task was run since the second ask, so its answer came within the call.
    EXPECT_EQ(*answers, (std::vector<bool>{true, true}));
}

TEST_F(Store, ADamagedModelIsRemovedReportedOnceAndOfferedAgain) {
    // The runtime is installed intact to show that only the damaged model's folder goes.
    install(folder, catalogue.models[0], {{"lib.so", runtime_bytes}});
    std::string bad = model_bytes;
    // Turns 'D' into 'E' at the same length, so the damage shows only in the hash.
    bad[3] ^= 1;
    install(folder, catalogue.models[1], {{"net.onnx", bad}});
    const models::Model& subject = catalogue.models[1];
    // Takes the result of the check and hands it on: the caller still gets the error after the
    // folder has been removed.
    auto checked = models::store::discard_damaged_model(models::verify_model_files(folder, subject),
                                                        subject, folder, "subject");
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().kind(), models::ModelErrorKind::Damaged);
    EXPECT_FALSE(fs::exists(folder / "net"));
    EXPECT_TRUE(fs::exists(folder / "runtime"));

    // Another error leaves everything.
    auto missing = models::store::discard_damaged_model(
        common::err(models::ModelError::not_installed("people")), subject, folder, "people");
    EXPECT_FALSE(missing.ok());
    // Only damage leaves a mark. A separate id is used because "subject" has already been marked
    // above.
    EXPECT_FALSE(models::store::model_marked_damaged("people"));

    models::store::report_damaged_subject_model();
    ui.run_pending();
    ASSERT_EQ(ui.toasts.size(), 1u);
    EXPECT_EQ(ui.toasts[0].text,
              "A downloaded model was damaged on this computer and was removed. Download it "
              "again to use it.");
    EXPECT_TRUE(ui.toasts[0].sticky);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].request.message, "Download the subject finder?");
    // The first report used up the mark, so a second one shows neither toast nor question.
    models::store::report_damaged_subject_model();
    ui.run_pending();
    EXPECT_EQ(ui.toasts.size(), 1u);
    EXPECT_EQ(ui.questions.size(), 1u);
}

TEST_F(Store, DeletingAModelRemovesItsFolderAndKeepsTheStore) {
    install(folder, catalogue.models[1], {{"net.onnx", model_bytes}});
    // Placed by hand to show that deleting the files does not clear the model's state.
    models::store::model_store_mut().states["subject"] = models::store::Failed{"x"};
    const int before = ui.redraws;
    models::store::delete_downloaded_model("subject");
    EXPECT_FALSE(fs::exists(folder / "net"));
    EXPECT_TRUE(store().states.contains("subject"));
    models::store::delete_downloaded_model("nothing");
    // One redraw for each call, including the one for an id that has no model.
    EXPECT_EQ(ui.redraws, before + 2);
}

// With no network (a models server nobody answers), every road into a download ends with the
// failure toast, told in the window the user acted in: the window given, the question's
// window, else the window active when the download started.
TEST_F(Store, ADownloadWithNoNetworkEndsWithItsToastInTheWindowActedIn) {
    // A port on this computer where nothing listens stands for a network that is not there.
    catalogue.base_url = "https://127.0.0.1:9/m";
    // Windows are compared by identity. `editor` is never passed to the store; it only serves as
    // one that must not be chosen.
    const auto settings = ui.window(), editor = ui.window();
    struct Case {
        const char* name;
        std::function<void()> start;
        // Null stands for the active window, whose handle the test cannot know beforehand.
        models::store::WindowRef expected;
    };
    const Case cases[] = {
        {"settings window", [&] { models::store::start_model_download("subject", settings); },
         settings},
        {"the question's window",
         [&] {
             models::store::ask_model_download("subject", settings);
             // A failed assertion leaves only this lambda; the download then never starts, and the
             // check after start() stops the test.
             ASSERT_EQ(ui.questions.size(), 1u);
             ui.questions[0].answer(0);
         },
         settings},
        {"no window given: the active one", [&] { models::store::start_model_download("subject"); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        models::store::reset_model_store_for_tests();
        set_host();
        ui.toasts.clear();
        // The question case expects exactly one question and answers it by index, so older ones
        // must be gone.
        ui.questions.clear();
        c.start();
        ASSERT_TRUE(store().is_downloading("subject"));
        ASSERT_TRUE(ui.run_until([&] { return ended(); }));
        ui.run_pending();
        ASSERT_EQ(ui.toasts.size(), 1u);
        EXPECT_TRUE(ui.toasts[0].text.starts_with("The download did not finish: "))
            << ui.toasts[0].text;
        // The reason depends on the network error, so the test asks only that some text follows
        // the prefix.
        EXPECT_GT(ui.toasts[0].text.size(), std::string("The download did not finish: ").size());
        EXPECT_TRUE(ui.toasts[0].sticky);
        // The fake makes a new handle each time it is asked for the active window, so that case
        // can only check that there is one and that it is neither of the two made here.
        if (c.expected)
            EXPECT_EQ(ui.toasts[0].window, c.expected);
        else
            EXPECT_TRUE(ui.toasts[0].window && ui.toasts[0].window != settings &&
                        ui.toasts[0].window != editor);  // the fake's active window
        EXPECT_TRUE(std::holds_alternative<models::store::Failed>(store().states.at("subject")));
    }
}

}  // namespace
