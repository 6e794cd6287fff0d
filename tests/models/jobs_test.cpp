/*
 * Starts jobs on a models::JobRunner and compares three separate channels of news about them: the
 * outcome a caller awaits, the status in a snapshot, and the ids on the event channel. Work
 * functions run on job threads, so promises and outcomes order them against the test thread before
 * anything is compared. The progress tests let the job end first and then call set_job_progress
 * themselves, which makes event counts exact. One test replaces the process-wide log sink and puts
 * the old one back.
 */
#include "models/jobs.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"

namespace jobs_test {

using namespace std::chrono_literals;
using models::JobOutcome;
using models::JobState;

namespace {

// Guards g_log, since a log sink may be called from a thread other than the one reading the
// entries.
std::mutex g_log_lock;
std::vector<std::string> g_log;
void capture(common::LogLevel, std::string_view target, std::string_view message) {
    std::lock_guard g(g_log_lock);
    g_log.push_back(std::string(target) + " " + std::string(message));
}

// Empties the channel without waiting and returns how many ids it held; the ids themselves are
// thrown away.
std::size_t drain(models::JobEventReceiver& rx) {
    std::size_t n = 0;
    while (rx.try_receive()) ++n;
    return n;
}

}  // namespace

TEST(JobRunner, IdsCountUpAndTheOutcomeArrives) {
    models::JobRunner runner;
    std::promise<std::string> thread_name;
    auto first = runner.start_job(
        "download subject",
        [&](models::SharedJob job, models::JobEventSender events, models::OutcomeSender out) {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            thread_name.set_value(name);
            // Status and event go out before the outcome, so once await returns the test can rely
            // on both being there.
            job->set_status({JobState::Failed, "boom"});
            (void)events.try_send(job->id());
            out.send(JobOutcome::failed("boom"));
        });
    EXPECT_EQ(first.job->id(), 1u);
    EXPECT_EQ(first.outcome.await(), JobOutcome::failed("boom"));
    EXPECT_EQ(thread_name.get_future().get(), "job: download s");
    // The wait is bounded, so a lost event fails the test instead of hanging it.
    EXPECT_EQ(runner.events().receive_for(5s), std::optional<std::uint64_t>(1));

    // A work that ends without sending: the awaiting side learns so.
    auto second = runner.start_job(
        "quiet", [](models::SharedJob, models::JobEventSender, models::OutcomeSender) {});
    EXPECT_EQ(second.job->id(), 2u);
    EXPECT_EQ(second.outcome.await(), JobOutcome::failed("the job ended without a result"));

    auto snap = runner.snapshot_jobs();
    ASSERT_EQ(snap.size(), 2u);
    EXPECT_EQ(snap[0].title, "download subject");
    EXPECT_EQ(snap[0].status, (models::JobStatus{JobState::Failed, "boom"}));
    // The quiet work set no status, so the snapshot still says Running although its outcome is a
    // failure: the two are kept apart.
    EXPECT_EQ(snap[1].status.state, JobState::Running);
}

TEST(JobRunner, CancelReachesOnlyTheJobNamed) {
    models::JobRunner runner;
    std::promise<void> go;
    // Shared, because both jobs wait on the same signal through their own copy of the lambda.
    auto go_future = go.get_future().share();
    auto work = [go_future](models::SharedJob job, models::JobEventSender,
                            models::OutcomeSender out) {
        // Holds both jobs until the cancel requests are in; otherwise job 2 could read its flag
        // too early and report done.
        go_future.wait();
        out.send(job->cancel_requested() ? JobOutcome::cancelled() : JobOutcome::done());
    };
    auto a = runner.start_job("a", work);
    auto b = runner.start_job("b", work);
    runner.request_job_cancel(2);
    runner.request_job_cancel(99);  // never started: nothing happens
    go.set_value();
    EXPECT_EQ(a.outcome.await(), JobOutcome::done());
    EXPECT_EQ(b.outcome.await(), JobOutcome::cancelled());
    runner.request_job_cancel(1);  // ended: the flag changes nothing it reports
    EXPECT_EQ(runner.snapshot_jobs()[0].status.state, JobState::Running);
}

TEST(JobRunner, AThreadThatCannotStartIsLoggedAndEndsWithoutAResult) {
    auto old = common::set_log_sink(capture);
    // This starter returns an error number without calling the function it was given, so the work
    // and its outcome sender are never used.
    models::JobRunner runner([](const std::string&, std::function<void()>) { return EAGAIN; });
    bool ran = false;
    auto started = runner.start_job(
        "x", [&](models::SharedJob, models::JobEventSender, models::OutcomeSender) { ran = true; });
    EXPECT_EQ(started.outcome.await(), JobOutcome::failed("the job ended without a result"));
    EXPECT_FALSE(ran);
    EXPECT_EQ(runner.snapshot_jobs().at(0).status.state, JobState::Running);
    // Restored before the assertions, which could leave the test early.
    common::set_log_sink(old);
    std::lock_guard g(g_log_lock);
    ASSERT_EQ(g_log.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(g_log[0].rfind("doc::jobs could not start a job thread: ", 0), 0u) << g_log[0];
    EXPECT_NE(g_log[0].find("Resource temporarily unavailable"), std::string::npos);
}

TEST(JobProgress, StoresEverythingAndTellsOnlyOfSteps) {
    models::JobRunner runner;
    auto started =
        runner.start_job("p", [](models::SharedJob, models::JobEventSender,
                                 models::OutcomeSender out) { out.send(JobOutcome::done()); });
    (void)started.outcome.await();
    models::Job& job = *started.job;
    auto tx = runner.event_sender();
    auto& rx = runner.events();
    drain(rx);
    struct Step {
        float value, stored;
        bool event;
    } steps[] = {
        {-0.5f, 0.0f, false},    {1.7f, 1.0f, true},      {0.300f, 0.300f, true},
        {0.305f, 0.305f, false}, {0.310f, 0.310f, false}, {0.25f, 0.25f, true},
        {0.265f, 0.265f, true},  {0.0f, 0.0f, true},      {0.01f, 0.01f, true},
        {0.30f, 0.30f, true},    {0.31f, 0.31f, false},   {0.30f, 0.30f, false},
        {0.29f, 0.29f, true},    {1.0f, 1.0f, true},      {1.0f, 1.0f, true},
    };
    // Rows run in order on one job, so each depends on the progress left before it. As floats,
    // 0.31 - 0.30 falls just short of 0.01 and stays silent, while 0.30 - 0.29 is just over it and
    // sends an event.
    for (const auto& s : steps) {
        models::set_job_progress(job, tx, s.value);
        EXPECT_FLOAT_EQ(job.progress(), s.stored) << s.value;
        EXPECT_EQ(drain(rx), s.event ? 1u : 0u) << s.value;
    }
}

TEST(JobProgress, AFullChannelDropsTheIdAndTheStoreStillHappens) {
    models::JobRunner runner;
    auto started = runner.start_job(
        "p", [](models::SharedJob, models::JobEventSender, models::OutcomeSender) {});
    (void)started.outcome.await();
    auto tx = runner.event_sender();
    drain(runner.events());
    // Fills every slot, so the id from the next progress call finds no room and the pending count
    // must not move.
    for (std::size_t i = 0; i < models::job_event_capacity; ++i) ASSERT_TRUE(tx.try_send(7));
    models::set_job_progress(*started.job, tx, 0.5f);
    EXPECT_FLOAT_EQ(started.job->progress(), 0.5f);
    EXPECT_EQ(runner.events().pending(), models::job_event_capacity);
    EXPECT_EQ(drain(runner.events()), models::job_event_capacity);

    // With no receiver left, calls still store and return.
    auto [lone_tx, lone_rx] = models::JobEvents::make(4);
    { auto gone = std::move(lone_rx); }
    models::set_job_progress(*started.job, lone_tx, 0.9f);
    EXPECT_FLOAT_EQ(started.job->progress(), 0.9f);
}

TEST(JobRunner, ThreadNamesAreCutToFifteenBytesAtACharacterBoundary) {
    EXPECT_EQ(models::thread_name("job: download subject"), "job: download s");
    EXPECT_EQ(models::thread_name("job: ab"), "job: ab");
    // "job: " and "abcdefghi" make 14 bytes and é needs two more, so the whole character goes and
    // 14 bytes remain.
    EXPECT_EQ(models::thread_name("job: abcdefghié"),
              "job: abcdefghi");  // é would straddle byte 15
}

}  // namespace jobs_test
