/*
 * Checks when an update check runs, what it tells the user and what it remembers. The stamp tests
 * cover the stored time of the last check and the rule that decides whether a new one is due. The
 * Updates tests use a fake host that queues background and main-thread work, so each test picks
 * the moment a fetch runs and its outcome is delivered. Fetch results come from a prepared list,
 * except in one test that fetches from a real loopback server.
 */
#include "shell/update/update_check.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "l10n/shell_texts.h"
#include "shell/log.h"
#include "signing.h"
#include "test_server.h"

namespace shell::update {
namespace {

namespace fs = std::filesystem;

// An object with last_check and an array of one number are both accepted. Unknown and repeated
// other members are ignored, but a repeated last_check is refused. The value must be an integer
// that fits 64 bits: 18446744073709551615 passes, one more does not, and -0 counts as 0.
TEST(UpdateStamp, ReadTable) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"{\"last_check\":5}", 5},
        {"{\"last_check\":5,\"other\":[1,{\"a\":null}]}", 5},
        {"{\"x\":1,\"x\":2,\"last_check\":5}", 5},
        {" \t\r\n[7] \n", 7},
        {"{\"last_check\":18446744073709551615}", 18446744073709551615ull},
        {"{\"last_check\":-0}", 0},
        {"{\"last_check\":-1}", std::nullopt},
        {"{\"last_check\":1.5}", std::nullopt},
        {"{\"last_check\":1e3}", std::nullopt},
        {"{\"last_check\":18446744073709551616}", std::nullopt},
        {"{\"last_check\":\"5\"}", std::nullopt},
        {"{}", std::nullopt},
        {"[]", std::nullopt},
        {"[1,2]", std::nullopt},
        {"{\"last_check\":5}x", std::nullopt},
        {"{\"last_check\":5,\"last_check\":6}", std::nullopt},
        {"5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto r = parse_update_stamp(c.text);
        EXPECT_EQ(r.ok() ? std::optional<std::uint64_t>(*r) : std::nullopt, c.value) << c.text;
    }
}

TEST(UpdateStamp, WrittenFormAndFileRoundTrip) {
    EXPECT_EQ(update_stamp_json(1766300000), "{\n  \"last_check\": 1766300000\n}");
    char tmpl[] = "/tmp/lumara-stamp-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // This folder doesn't exist yet, so the first read covers a missing file and the later save
    // has to create the folder itself.
    const fs::path dir = fs::path(tmpl) / "data";
    EXPECT_EQ(read_update_stamp(dir), 0u);
    EXPECT_EQ(read_update_stamp(std::nullopt), 0u);
    save_update_stamp(dir, 1766300000);
    EXPECT_EQ(read_update_stamp(dir), 1766300000u);
    // Listing the folder shows that saving leaves exactly one file, with no temporary one beside
    // it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"update-check.json"});
    // A file cut off in the middle reads as 0, the same as no stamp, so damage leads to a new
    // check and not to an error.
    std::ofstream(dir / "update-check.json") << "{\"last_check\":";
    EXPECT_EQ(read_update_stamp(dir), 0u);
    fs::remove_all(tmpl);
}

// A day is 86,400 s and the limit is inclusive. A stamp later than the clock counts as due, so a
// clock that was once set ahead can't hold checks back until that time comes. Without a usable
// clock nothing is due, even when no check was ever made.
TEST(UpdateStamp, DueRuleTable) {
    const std::uint64_t now = 2'000'000'000;
    struct Case {
        const char* name;
        std::optional<std::uint64_t> now;
        std::uint64_t last;
        bool due;
    } cases[] = {
        {"never checked", now, 0, true},
        {"86,399 s ago", now, now - 86'399, false},
        {"86,400 s ago", now, now - 86'400, true},
        {"just now", now, now, false},
        {"a stamp in the future", now, now + 1, true},
        {"a stamp far in the future", now, UINT64_MAX, true},
        {"a clock before 1970", std::nullopt, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(update_check_due(c.now, c.last), c.due) << c.name;
}

// Runs nothing by itself: the test decides when background work and main-thread tasks run.
class FakeHost : public UpdateHost {
  public:
    std::deque<std::function<void()>> background, main;
    struct Message {
        std::string message, detail, link;
    };
    std::vector<Message> messages;
    std::optional<fs::path> dir;
    std::optional<std::uint64_t> now = 2'000'000'000;
    // Left unset, this stands for a user who never chose. Automatic checks run in that case, as
    // the tests that tick without setting it show.
    std::optional<bool> check_updates;

    void run_in_background(std::function<void()> work) override {
        background.push_back(std::move(work));
    }
    void post_to_main(std::function<void()> task) override { main.push_back(std::move(task)); }
    void show_message(std::string m, std::string d, std::string l) override {
        messages.push_back({m, d, l});
    }
    std::optional<fs::path> data_dir() override { return dir; }
    std::optional<std::uint64_t> now_seconds() override { return now; }
    std::optional<bool> check_updates_preference() override { return check_updates; }

    // Runs the oldest background job, then every main-thread task it led to.
    void run_one_check() {
        // A failed ASSERT leaves only this helper, not the calling test, so the test goes on to
        // its own expectations.
        ASSERT_FALSE(background.empty());
        // The job is taken out of the queue before it runs, because it may add to the queues while
        // running.
        auto job = std::move(background.front());
        background.pop_front();
        job();
        run_main();
    }
    void run_main() {
        // Loops until the queue is empty, so tasks posted by other tasks run as well.
        while (!main.empty()) {
            auto t = std::move(main.front());
            main.pop_front();
            t();
        }
    }
};

class UpdatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumara-updates-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        host = std::make_shared<FakeHost>();
        // Named but not created, so a stamp can appear here only if the code under test creates
        // the folder.
        host->dir = root / "data";
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds an entity whose fetches return the given outcomes in order. A test must supply at
    // least one outcome for each fetch that runs, since taking from an empty list is undefined.
    std::shared_ptr<Updates> make(std::vector<UpdateCheckOutcome> outcomes) {
        // Held by a shared pointer because std::function may copy the fetch callable, and all
        // copies have to consume the same list.
        auto script = std::make_shared<std::vector<UpdateCheckOutcome>>(std::move(outcomes));
        auto u = Updates::create(
            host, [this] { return signer.source("https://example.invalid/update.json"); },
            [this, script](const UpdateSource&, std::function<bool()> cancelled) {
                // Kept so that a test can ask later whether this particular fetch has been told to
                // stop.
                cancels.push_back(cancelled);
                ++fetches;
                UpdateCheckOutcome o = script->front();
                script->erase(script->begin());
                return o;
            });
        // The observer captures the fixture and not the entity, so it doesn't keep the entity
        // alive and a test can end it by dropping its pointer.
        u->observe([this] { ++notifications; });
        return u;
    }
    static UpdateOffer offer() {
        return UpdateOffer{{2, 0, 0},
                           "https://example.invalid/lumara-2.0.0.tar",
                           std::string(64, 'a'),
                           10,
                           "Notes"};
    }

    fs::path root;
    std::shared_ptr<FakeHost> host;
    test_update::TestSigner signer;
    std::vector<std::function<bool()>> cancels;
    int fetches = 0;
    int notifications = 0;
};

TEST_F(UpdatesTest, ManualCheckUpToDateShowsTheVersionAndWritesTheStamp) {
    auto u = make({UpToDate{}});
    u->handle_check_for_updates();
    EXPECT_TRUE(u->is_checking());
    host->run_one_check();
    EXPECT_EQ(u->state().kind, UpdateStateKind::Idle);
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].message, "Orvane Lumara is up to date");
    EXPECT_EQ(host->messages[0].detail, "Version 1.2.1 is the newest one.");
    // The stamp holds the host's time and not the system clock, so the comparison can be exact.
    EXPECT_EQ(read_update_stamp(host->dir), *host->now);
    // One notification for entering the checking state and one for leaving it.
    EXPECT_EQ(notifications, 2);
}

TEST_F(UpdatesTest, ManualCheckThatFindsANewerVersionShowsItWithItsAddress) {
    auto u = make({Available{offer()}});
    u->request_manual_update_check();
    host->run_one_check();
    EXPECT_EQ(u->state().kind, UpdateStateKind::Available);
    EXPECT_EQ(u->state().offer, offer());
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].message, "Orvane Lumara 2.0.0 is available");
    EXPECT_EQ(host->messages[0].link, offer().url);
    EXPECT_EQ(read_update_stamp(host->dir), *host->now);
}

// A failure must not count as a check: the stamp stays at 1000, so the next automatic tick is
// still due. The user sees a general message, while the status code goes to the log only.
TEST_F(UpdatesTest, FailedCheckLeavesTheStampAndSaysSo) {
    fs::create_directories(root / "logs");
    install_logger(LoggerOptions{LogLevel::warn, root / "logs", 1 << 20, 1 << 20, false});
    save_update_stamp(host->dir, 1000);
    auto u = make({Failed{UpdateError::http_status(404)}});
    u->request_manual_update_check();
    host->run_one_check();
    EXPECT_EQ(u->state().kind, UpdateStateKind::Idle);
    EXPECT_EQ(read_update_stamp(host->dir), 1000u);
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].message, "Couldn’t check for updates");
    EXPECT_EQ(host->messages[0].detail, "Check your internet connection and try again.");
    // The file is read right afterwards, so pending log lines have to be written out first.
    log_flush();
    std::ifstream log(root / "logs" / "app.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("update check failed: the server answered 404"), std::string::npos) << text;
    EXPECT_NE(text.find("shell::update"), std::string::npos) << text;
}

// The running check stays an automatic one: the request gives a single notification, adds no
// second job, and the result is not announced when it arrives.
TEST_F(UpdatesTest, RequestDuringAnAutomaticCheckStartsNothingAndShowsNothing) {
    auto u = make({UpToDate{}});
    ASSERT_TRUE(u->loop_tick());
    const int before = notifications;
    u->request_manual_update_check();
    EXPECT_EQ(notifications, before + 1);
    EXPECT_EQ(host->background.size(), 1u);
    host->run_one_check();
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(u->state().kind, UpdateStateKind::Idle);
}

// The two outcomes differ on purpose. If the replaced check were still applied, the state would
// become Available, a stamp would be written and a message would appear. The entity stays in the
// checking state until the second job delivers.
TEST_F(UpdatesTest, ANewerCheckCancelsTheOlderAndItsOutcomeIsDropped) {
    auto u = make({Available{offer()}, UpToDate{}});
    u->start_update_check(false);
    u->start_update_check(true);
    ASSERT_EQ(host->background.size(), 2u);
    // The replaced job stays queued and its fetch is still called, so it takes the first outcome.
    // Only its result is ignored.
    host->run_one_check();  // the replaced one
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_TRUE(cancels[0]()) << "the replaced fetch is told to stop";
    EXPECT_TRUE(u->is_checking());
    EXPECT_EQ(read_update_stamp(host->dir), 0u);
    EXPECT_TRUE(host->messages.empty());
    host->run_one_check();
    EXPECT_FALSE(cancels[1]());
    EXPECT_EQ(u->state().kind, UpdateStateKind::Idle);
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].message, "Orvane Lumara is up to date");
}

// Three outcomes serve exactly three checks: the future stamp, the tick after the preference is
// switched on, and the manual request. The refused ticks take none.
TEST_F(UpdatesTest, LoopTicksFollowTheStampAndThePreference) {
    auto u = make({UpToDate{}, UpToDate{}, UpToDate{}});
    const std::uint64_t now = *host->now;
    save_update_stamp(host->dir, now - 86'399);
    EXPECT_FALSE(u->loop_tick());
    save_update_stamp(host->dir, now + 5000);
    EXPECT_TRUE(u->loop_tick()) << "a stamp in the future";
    host->run_one_check();
    EXPECT_EQ(read_update_stamp(host->dir), now);
    // A full day after the stamp just written, so the time rule alone would allow a check and only
    // the preference can hold it back.
    host->now = now + 86'400;
    host->check_updates = false;
    EXPECT_FALSE(u->loop_tick());
    host->check_updates = true;
    EXPECT_TRUE(u->loop_tick());
    host->run_one_check();
    // Switched off, the user can still ask.
    host->check_updates = false;
    u->handle_check_for_updates();
    EXPECT_TRUE(u->is_checking());
    host->run_one_check();
    // The two automatic checks before this added no message, so the single one comes from the
    // manual request.
    EXPECT_EQ(host->messages.size(), 1u);
}

// A build with no update source stays idle, and even a direct start with true is silent. Only the
// user's own command gets an explanation.
TEST_F(UpdatesTest, WithoutASourceNothingStarts) {
    auto u = Updates::create(
        host, [] { return std::optional<UpdateSource>(); },
        [](const UpdateSource&, std::function<bool()>) -> UpdateCheckOutcome {
            return UpToDate{};
        });
    u->start_update_check(true);
    EXPECT_FALSE(u->loop_tick());
    EXPECT_EQ(u->state().kind, UpdateStateKind::Idle);
    EXPECT_TRUE(host->background.empty());
    u->handle_check_for_updates();
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].message, "This version doesn’t check for updates.");
}

TEST_F(UpdatesTest, AnOutcomeAfterTheEntityIsGoneIsDropped) {
    auto u = make({UpToDate{}});
    u->request_manual_update_check();
    // The queued job outlives the entity and still runs, so it must not keep the entity alive or
    // rely on it when the outcome arrives.
    u.reset();
    host->run_one_check();
    EXPECT_TRUE(host->messages.empty());
}

TEST_F(UpdatesTest, RealFetchAgainstALoopbackServer) {
    // A proxy set in the environment could divert the loopback request, so these variables are
    // removed before anything is fetched.
    for (const char* n :
         {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
        ::unsetenv(n);
    // Declared before the server, which therefore joins its threads first on leaving the test. The
    // handler's reference to the body stays valid for as long as it can run.
    const std::string body = signer.envelope(test_update::manifest_json("1.3.0"));
    test_update::TestServer server(test_update::TestServer::Mode::tls,
                                   [&](const test_update::Request&, test_update::Connection& c) {
                                       c.send(test_update::answer(200, body));
                                   });
    auto u = Updates::create(
        host, [&] { return signer.source(server.url("/update.json")); },
        [](const UpdateSource& s, std::function<bool()> cancelled) {
            FetchOptions o;
            // The certificate comes from a CA made for this process, so the fetch has to be told
            // to trust it.
            o.http.ca_file = test_update::test_ca().ca_pem;
            o.cancelled = std::move(cancelled);
            return fetch_update_manifest(s, o);
        });
    u->request_manual_update_check();
    // The fetch runs here on the test's own thread and blocks until the server's threads have
    // answered.
    host->run_one_check();
    ASSERT_EQ(u->state().kind, UpdateStateKind::Available);
    EXPECT_EQ(u->state().offer->version, (UpdateVersion{1, 3, 0}));
    EXPECT_EQ(host->messages.at(0).message, "Orvane Lumara 1.3.0 is available");
}

}  // namespace
}  // namespace shell::update

namespace shell::update {
namespace {

TEST_F(UpdatesTest, LoopTicksAfterEightSecondsThenHourlyAndEndsWithTheEntity) {
    auto u = make({UpToDate{}, UpToDate{}});
    // A deque: a timer that runs adds the next one without moving itself.
    std::deque<std::pair<std::chrono::seconds, std::function<void()>>> timers;
    // The scheduler only records the delay and the task. No time passes, and the test fires each
    // timer by hand.
    start_update_check_loop(
        u, [&](std::chrono::seconds d, std::function<void()> t) { timers.emplace_back(d, t); });
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].first, std::chrono::seconds(8));
    EXPECT_TRUE(host->background.empty());
    timers[0].second();  // no stamp yet: due
    EXPECT_TRUE(u->is_checking());
    host->run_one_check();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[1].first, std::chrono::seconds(3600));
    // This tick starts no check but still has to arm the next timer, which the third tick below
    // depends on.
    timers[1].second();  // checked a moment ago: not due
    EXPECT_TRUE(host->background.empty());
    host->now = *host->now + 86'400;
    timers[2].second();
    EXPECT_TRUE(u->is_checking());
    host->run_one_check();
    EXPECT_TRUE(host->messages.empty()) << "automatic checks show nothing";
    u.reset();
    // Counted after the entity is gone, so the last timer must notice that and return without
    // arming another.
    const std::size_t before = timers.size();
    timers.back().second();
    EXPECT_EQ(timers.size(), before) << "the loop ends with the entity";
}

}  // namespace
}  // namespace shell::update
