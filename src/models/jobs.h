#pragma once
// Long work on a thread of its own per job, with atomic progress, a cancel flag, a shared event
// channel of job ids and a one-time outcome.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/channel.h"

namespace models {

enum class JobState : std::uint8_t { Running, Done, Failed, Cancelled };

struct JobStatus {
    JobState state = JobState::Running;
    std::string text;  // the reason of Failed
    friend bool operator==(const JobStatus&, const JobStatus&) = default;
};

struct JobOutcome {
    enum class Kind : std::uint8_t { Done, Cancelled, Failed } kind = Kind::Done;
    std::string text;  // the reason of Failed
    static JobOutcome done() { return {Kind::Done, {}}; }
    static JobOutcome cancelled() { return {Kind::Cancelled, {}}; }
    static JobOutcome failed(std::string why) { return {Kind::Failed, std::move(why)}; }
    friend bool operator==(const JobOutcome&, const JobOutcome&) = default;
};

class Job {
  public:
    Job(std::string title, std::uint64_t id) : title_(std::move(title)), id_(id) {}

    const std::string& title() const { return title_; }
    std::uint64_t id() const { return id_; }

    JobStatus status() const {
        std::lock_guard g(status_lock_);
        return status_;
    }
    void set_status(JobStatus s) {
        std::lock_guard g(status_lock_);
        status_ = std::move(s);
    }
    float progress() const { return progress_.load(); }
    float exchange_progress(float p) { return progress_.exchange(p); }
    bool cancel_requested() const { return cancel_.load(); }
    void request_cancel() { cancel_.store(true); }

  private:
    std::string title_;
    std::uint64_t id_;
    mutable std::mutex status_lock_;
    JobStatus status_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> cancel_{false};
};

using SharedJob = std::shared_ptr<Job>;
using JobEvents = common::Channel<std::uint64_t>;
using JobEventSender = JobEvents::Sender;
using JobEventReceiver = JobEvents::Receiver;
using OutcomeChannel = common::Channel<JobOutcome>;
using OutcomeSender = OutcomeChannel::Sender;

// The receiving end of a job's outcome.
class OutcomeReceiver {
  public:
    explicit OutcomeReceiver(OutcomeChannel::Receiver r) : r_(std::move(r)) {}
    // Waits for the outcome; a job that ended without sending one is Failed
    // "the job ended without a result".
    JobOutcome await();
    // The outcome once it has come (or the job ended without one, as in await); none while the
    // job runs.
    std::optional<JobOutcome> poll();
    // `wake` runs on the sending thread when the outcome arrives or the job ends without one;
    // an outcome that came before it was set wakes nothing.
    void set_on_ready(std::function<void()> wake) { r_.set_on_send(std::move(wake)); }

  private:
    OutcomeChannel::Receiver r_;
};

inline constexpr std::size_t job_event_capacity = 256;

// What a job's work gets: its record, a sender of the event channel and its outcome sender.
using JobWork = std::function<void(SharedJob, JobEventSender, OutcomeSender)>;

// Starts `body` on a new detached thread named `name`; returns 0 or an errno value.
using ThreadStarter = std::function<int(const std::string& name, std::function<void()> body)>;

struct JobSnapshot {
    std::string title;
    JobStatus status;
    std::uint64_t id = 0;
    float progress = 0;
};

class JobRunner {
  public:
    JobRunner();
    // With another way to start threads (tests use one that fails).
    explicit JobRunner(ThreadStarter starter);

    struct Started {
        SharedJob job;
        OutcomeReceiver outcome;
    };
    // Appends a Running job with the next id and runs `work` on a thread "job: <title>". When no
    // thread can be started, an error is logged under "doc::jobs" and the outcome channel closes
    // without a value.
    Started start_job(std::string title, JobWork work);

    // Sets the cancel flag of the job with that id; sends no event.
    void request_job_cancel(std::uint64_t id);

    std::vector<JobSnapshot> snapshot_jobs() const;

    JobEventReceiver& events() { return events_rx_; }
    JobEventSender event_sender() const { return events_tx_; }

  private:
    struct JobList {
        mutable std::mutex lock;
        std::uint64_t last_id = 0;
        std::vector<SharedJob> jobs;
    };
    std::shared_ptr<JobList> list_;
    JobEventSender events_tx_;
    JobEventReceiver events_rx_;
    ThreadStarter starter_;
};

// Stores the progress (brought into 0 to 1) and, when it moved by 0.01 or more or reached 1,
// offers the job's id to the event channel without waiting.
void set_job_progress(Job& job, JobEventSender& events, float value);

// A thread name of at most 15 bytes, cut at a character boundary.
std::string thread_name(std::string_view name);

}  // namespace models
