/*
 * Runs model downloads against a loopback HTTPS server and checks the outcome from four sides: the
 * returned status, the files on disk, the paths the server was asked for and the progress stored
 * in the job. The first fixture calls the download function directly on the test thread, so a
 * second thread is needed wherever a test must act while a transfer is under way. The derived
 * fixture goes one level up and runs the whole job body, either through the runner or by a direct
 * call. The set-up must have made the certificates, the server and the job before an agent or a
 * download is built from them.
 */
#include "models/download.h"

#include <thread>

#include <gtest/gtest.h>

#include "helpers.h"
#include "https_server.h"
#include "models/download_job.h"
#include "support/oracle.h"

namespace download_test {

using namespace test_models;
using models::ModelError;

namespace {

// A two-model catalogue served by a loopback HTTPS server: the model "subject" needs "rt".
class Downloads : public ::testing::Test {
  protected:
    TempDir certs;
    TempDir dir;
    fs::path folder = dir.path / "com.orvane.models";
    std::unique_ptr<test_https::HttpsServer> server;
    std::string runtime_bytes = std::string(100, 'r');
    std::string model_bytes = std::string(300, 'm');
    std::vector<models::Model> catalogue;
    models::JobRunner runner;
    models::SharedJob job;
    models::JobEventSender events;

    void SetUp() override {
        // The agent takes proxies from the environment; the loopback server is reached directly.
        for (const char* v :
             {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
            unsetenv(v);
        // Everything below needs these certificates, so the tests are skipped, not failed, where
        // they can't be made.
        LUMARA_SKIP_WITHOUT_ORACLE(!test_https::make_test_ca(certs.path), "the openssl tool");
        server = std::make_unique<test_https::HttpsServer>(certs.path / "server.pem",
                                                           certs.path / "server.key");
        ASSERT_TRUE(server->ok());
        // A repeating alphabet instead of one repeated letter, so that lost or shifted bytes show
        // up in the content comparison.
        for (std::size_t i = 0; i < runtime_bytes.size(); ++i)
            runtime_bytes[i] = char('a' + i % 26);
        for (std::size_t i = 0; i < model_bytes.size(); ++i) model_bytes[i] = char('A' + i % 26);
        // Id and name differ on purpose: "subject" is looked up by id, while its folder and its
        // address are built from the name and version, giving net/2/net.onnx.
        models::Model rt = make_model("rt", "runtime", "1", {{"lib.so", runtime_bytes}});
        rt.kind = models::ModelKind::runtime;
        models::Model subject = make_model("subject", "net", "2", {{"net.onnx", model_bytes}});
        subject.needs = "rt";
        catalogue = {rt, subject};
        // The server's base address ends in /m, which is why each route starts with it.
        server->route("/m/runtime/1/lib.so", {200, runtime_bytes});
        server->route("/m/net/2/net.onnx", {200, model_bytes});
        // The direct tests need a job to pass in, so one is started with a body that returns at
        // once. Awaiting its outcome first means that the body no longer runs when a test begins
        // to use the job.
        auto started = runner.start_job(
            "download subject",
            [](models::SharedJob, models::JobEventSender, models::OutcomeSender) {});
        (void)started.outcome.await();
        job = started.job;
        events = runner.event_sender();
    }

    // The test CA is named explicitly because the system store doesn't know it; without it the
    // handshake with the loopback server fails.
    shell::update::HttpAgent agent() {
        shell::update::HttpAgentOptions o;
        o.ca_file = (certs.path / "ca.pem").string();
        return shell::update::build_http_agent("Lumara/1.2.1 models", false, o);
    }

    // Looks the model up anew on each call, so a test may edit the catalogue between calls. The id
    // must be listed, because the lookup result is dereferenced without a check.
    common::Status<ModelError> download(const std::string& id = "subject") {
        return models::download_model_files(folder, server->base_url(),
                                            *models::find_catalogue_model(catalogue, id), catalogue,
                                            agent(), *job, events);
    }

    // A missing .partial folder sets the error code and counts as 0, so a result of 0 doesn't show
    // that the folder exists.
    std::size_t partial_files() {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder / ".partial", ec);
             !ec && it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }
    fs::path final_model_file() { return folder / "net" / "2" / "net.onnx"; }
    fs::path final_runtime_file() { return folder / "runtime" / "1" / "lib.so"; }
};

}  // namespace

TEST_F(Downloads, NeededModelComesFirstProgressCountsBytesAndFilesAreRecordedAsVerified) {
    // Hold the second answer back after its head, to read the progress between the two files.
    server->route("/m/net/2/net.onnx", {200, model_bytes, -1, 0});
    // Written by the watcher thread without a lock; it may be read only after the join below.
    float between = -1;
    std::thread watcher([&] {
        // Gives up after about 10 seconds, so a download that never reaches the second file fails
        // the checks instead of hanging the test.
        for (int i = 0; i < 1000 && !server->stalled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        between = job->progress();
        server->release();
    });
    auto r = download();
    watcher.join();
    ASSERT_TRUE(r.ok()) << r.error().display();
    // The needed runtime is asked for first although only "subject" was named in the call.
    EXPECT_EQ(server->requests(),
              (std::vector<std::string>{"/m/runtime/1/lib.so", "/m/net/2/net.onnx"}));
    // The runtime's 100 bytes are done and none of the model's 300: 100 / 400 = 0.25. Progress
    // therefore counts over both models together.
    EXPECT_FLOAT_EQ(between, 0.25f);
    EXPECT_FLOAT_EQ(job->progress(), 1.0f);
    EXPECT_EQ(read_file(final_runtime_file()), runtime_bytes);
    EXPECT_EQ(read_file(final_model_file()), model_bytes);
    EXPECT_EQ(partial_files(), 0u);

    // The download recorded both files: a check in this process does not hash them again (a
    // changed byte of the same length goes unnoticed here, where a new process would see it).
    std::string changed = model_bytes;
    changed[5] ^= 1;
    write_file(final_model_file(), changed);
    EXPECT_TRUE(models::verify_model_files(folder, catalogue[1]).ok());

    // Everything present: no request, progress 1.
    job->exchange_progress(0.5f);
    // The progress was just set back to 0.5, so the 1.0 checked below must come from this second
    // call. The request count stays at the two of the first download.
    ASSERT_TRUE(download().ok());
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_FLOAT_EQ(job->progress(), 1.0f);
}

TEST_F(Downloads, BadAnswersFailTheFileAndLeaveNothingBehind) {
    // Same length as the right bytes with a single bit flipped, so only the checksum can tell them
    // apart.
    std::string wrong = model_bytes;
    wrong[150] ^= 1;
    // The short and long bodies go out with a matching Content-Length (299 and 301), so the HTTP
    // exchange itself is complete and the difference from the catalogue's 300 bytes is what makes
    // them damaged. The 206 carries the right bytes and is refused for its status alone.
    struct Case {
        const char* what;
        test_https::Route route;
        ModelError expected;
    } cases[] = {
        {"one byte short", {200, model_bytes.substr(1)}, ModelError::damaged("net.onnx")},
        {"one byte more", {200, model_bytes + "x"}, ModelError::damaged("net.onnx")},
        {"checksum", {200, wrong}, ModelError::damaged("net.onnx")},
        {"404", {404, "no"}, ModelError::download("the server answered 404")},
        {"206", {206, model_bytes}, ModelError::download("the server answered 206")},
        {"302 not followed to plain http",
         {302, ""},
         ModelError::download("the server answered 302")},
    };
    // With the runtime in place each round asks for the model's file only, which the last loop of
    // this test relies on.
    install(folder, catalogue[0], {{"lib.so", runtime_bytes}});
    for (const auto& c : cases) {
        server->route("/m/net/2/net.onnx", c.route);
        auto r = download();
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.expected) << c.what << ": " << r.error().display();
        EXPECT_EQ(partial_files(), 0u) << c.what;
        EXPECT_FALSE(fs::exists(final_model_file())) << c.what;
    }
    // Only the model's own file was asked for each time: the installed runtime was skipped.
    for (const auto& p : server->requests()) EXPECT_EQ(p, "/m/net/2/net.onnx");
}

TEST_F(Downloads, CancelMidTransferEndsAfterTheCurrentPieceAndKeepsFinishedFiles) {
    // Half of the model's 300 bytes are sent before the server waits. With all of them counted the
    // progress is (100 + 150) / 400 = 0.625.
    server->route("/m/net/2/net.onnx", {200, model_bytes, -1, 150});
    // Both conditions matter: stalled() says the server has written its first part, and a progress
    // above 0.25 says the client has counted some of it. Cancelling earlier could hit the runtime
    // file or the gap between the files.
    std::thread canceller([&] {
        // Once the first part of the body has arrived, while the server holds back the rest.
        for (int i = 0; i < 1000 && !(server->stalled() && job->progress() > 0.25f); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runner.request_job_cancel(job->id());
    });
    auto r = download();
    canceller.join();
    // Called only after download() has returned, so the test itself never hands over the missing
    // 150 bytes during the transfer. It lets the server thread go on at once instead of sitting
    // out its wait.
    server->release();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ModelError::cancelled());
    EXPECT_EQ(partial_files(), 0u);
    EXPECT_FALSE(fs::exists(final_model_file()));
    // The file finished before the cancel stays, so a later attempt needn't fetch it again.
    EXPECT_EQ(read_file(final_runtime_file()), runtime_bytes);
    EXPECT_GT(job->progress(), 0.25f);
    EXPECT_LT(job->progress(), 1.0f);
}

TEST_F(Downloads, CancelBeforeTheStartPreparesButSendsNothing) {
    runner.request_job_cancel(job->id());
    auto r = download();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ModelError::cancelled());
    // The cancel is noticed after the folders are made but before the first request.
    EXPECT_TRUE(fs::is_directory(folder / ".partial"));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(Downloads, ModelsNotForThisComputerCreateNothing) {
    // No catalogue entry has this id. The error still names "subject", the model that was asked
    // for, and not the one it needs.
    catalogue[1].needs = "missing";
    auto r = download();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ModelError::not_for_this_computer("subject"));
    // The need is removed so that the foreign platform of its only file is the sole reason left to
    // refuse.
    catalogue[1].needs = std::nullopt;
    catalogue[1].files[0].platform = "windows-x86_64";
    auto r2 = download();
    EXPECT_EQ(r2.error(), ModelError::not_for_this_computer("subject"));
    // Not even the models folder is made, unlike in the cancelled download above, where .partial
    // already exists.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(Downloads, StalePartialOfThisProcessGoesOthersStayAndAWrongFinalFileIsReplaced) {
    install(folder, catalogue[0], {{"lib.so", runtime_bytes}});
    // The path this process would itself use for the file, so the leftover lies exactly where the
    // new download has to write.
    const fs::path mine = models::partial_file_path(folder, catalogue[1], catalogue[1].files[0]);
    const fs::path other = folder / ".partial" / "net-2-net.onnx.1.part";
    write_file(mine, "left over");
    write_file(other, "another process");
    // Ten bytes where the catalogue says 300, so the file can't pass as already present.
    write_file(final_model_file(), "wrong size");
    ASSERT_TRUE(download().ok());
    EXPECT_EQ(read_file(final_model_file()), model_bytes);
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_EQ(read_file(other), "another process");
}

TEST_F(Downloads, AddressesAndConnectionsThatFail) {
    install(folder, catalogue[0], {{"lib.so", runtime_bytes}});
    // The address is refused for its scheme, as the error text shows; nothing has to listen on
    // that port.
    auto plain = models::download_model_files(folder, "http://127.0.0.1:1/m", catalogue[1],
                                              catalogue, agent(), *job, events);
    EXPECT_EQ(plain.error(), ModelError::download("an update file is not offered over HTTPS"));

    // A server whose certificate the agent cannot trust: the system store does not know the CA.
    auto untrusting = shell::update::build_http_agent("Lumara/1.2.1 models", false);
    auto r = models::download_model_files(folder, server->base_url(), catalogue[1], catalogue,
                                          untrusting, *job, events);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), models::ModelErrorKind::Download);
    // Only the start of the text is fixed, since what follows describes the particular connection
    // failure.
    EXPECT_EQ(r.error().text().rfind("network: ", 0), 0u) << r.error().text();
    EXPECT_EQ(partial_files(), 0u);
}

// The job body: status, events and outcome in that order.
class DownloadJob : public Downloads {
  protected:
    // Takes the outcome sender by value and moves it into the request, so each call needs a sender
    // of its own.
    models::ModelDownloadRequest request(const models::SharedJob& j, models::OutcomeSender out) {
        models::ModelDownloadRequest q;
        q.user_agent = "Lumara/1.2.1 models";
        q.models_folder = folder;
        q.base_url = server->base_url();
        q.model = catalogue[0];  // needs nothing, so the built-in catalogue plays no part
        q.job = j;
        q.job_events = runner.event_sender();
        q.outcome = std::move(out);
        q.agent_options.ca_file = (certs.path / "ca.pem").string();
        return q;
    }
    // The body captures the fixture, so a test that calls this must await the outcome before it
    // ends.
    models::JobRunner::Started start() {
        return runner.start_job("download rt", [this](models::SharedJob j, models::JobEventSender,
                                                      models::OutcomeSender out) {
            models::run_model_download_job(request(j, std::move(out)));
        });
    }
    // Empties the event queue without waiting and returns how many events were in it. Called at
    // the start of a test, it discards what the set-up left there.
    std::size_t drain() {
        std::size_t n = 0;
        while (runner.events().try_receive()) ++n;
        return n;
    }
};

TEST_F(DownloadJob, SuccessEndsDoneWithItsEvents) {
    drain();
    auto s = start();
    EXPECT_EQ(s.outcome.await(), models::JobOutcome::done());
    EXPECT_EQ(s.job->status().state, models::JobState::Done);
    EXPECT_FLOAT_EQ(s.job->progress(), 1.0f);
    // The one piece that completes the file reports 1, then the download's own final report, the
    // job's report of 1 and its end event.
    EXPECT_EQ(drain(), 4u);
    EXPECT_EQ(read_file(final_runtime_file()), runtime_bytes);
}

TEST_F(DownloadJob, A404EndsFailedWithTheDisplayText) {
    // Must be replaced before start(), because the job begins to download on its own.
    server->route("/m/runtime/1/lib.so", {404, ""});
    auto s = start();
    auto outcome = s.outcome.await();
    EXPECT_EQ(outcome, models::JobOutcome::failed("download: the server answered 404"));
    EXPECT_EQ(s.job->status(),
              (models::JobStatus{models::JobState::Failed, "download: the server answered 404"}));
    // The answer was refused before any byte of its body was counted.
    EXPECT_FLOAT_EQ(s.job->progress(), 0.0f);
}

TEST_F(DownloadJob, CancelBeforeTheThreadRunsTouchesNothing) {
    // The job and the channel are made by hand and the body is called on this thread, so the
    // cancel is certain to come before the body starts.
    auto [out_tx, out_rx] = models::OutcomeChannel::make(1);
    models::OutcomeReceiver outcome(std::move(out_rx));
    auto j = std::make_shared<models::Job>("download rt", 42);
    j->request_cancel();
    models::run_model_download_job(request(j, std::move(out_tx)));
    EXPECT_EQ(outcome.await(), models::JobOutcome::cancelled());
    EXPECT_EQ(j->status().state, models::JobState::Cancelled);
    // The job body checks for a cancel before any preparation, so here the folder isn't made
    // either.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(DownloadJob, AGoneReceiverStillGetsTheStatusWrittenAndTheEventSent) {
    drain();
    // The receiver is moved into a block and destroyed at its end, before the job runs, so the
    // outcome has nobody to go to.
    auto [out_tx, out_rx] = models::OutcomeChannel::make(1);
    { auto gone = std::move(out_rx); }
    auto j = std::make_shared<models::Job>("download rt", 43);
    models::run_model_download_job(request(j, std::move(out_tx)));
    EXPECT_EQ(j->status().state, models::JobState::Done);
    EXPECT_GE(drain(), 1u);
}

TEST_F(DownloadJob, AllFilesPresentEndsDoneAtOnceWithoutARequest) {
    install(folder, catalogue[0], {{"lib.so", runtime_bytes}});
    auto s = start();
    EXPECT_EQ(s.outcome.await(), models::JobOutcome::done());
    // No byte was transferred, yet the progress must still end at 1.
    EXPECT_FLOAT_EQ(s.job->progress(), 1.0f);
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace download_test
