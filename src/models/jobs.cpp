/*
 * Runs jobs on detached threads and keeps a record of each in a locked list. start_job registers
 * the Job, hands the work an event sender and an outcome sender, and returns the matching
 * receiver. Progress and cancel requests pass through the shared Job, while the event channel
 * carries only ids, so a listener looks up the state itself.
 */
#include "models/jobs.h"

#include <pthread.h>

#include <cmath>
#include <cstring>

#include "common/log.h"
#include "models/detail/fs_util.h"

namespace models {
namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* arg) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
    pthread_setname_np(pthread_self(), start->name.c_str());
    std::function<void()> body = std::move(start->body);
    start.reset();
    body();
    return nullptr;
}

int start_detached_thread(const std::string& name, std::function<void()> body) {
    pthread_attr_t attr;
    if (int e = pthread_attr_init(&attr)) return e;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* start = new ThreadStart{thread_name(name), std::move(body)};
    pthread_t t;
    int e = pthread_create(&t, &attr, thread_main, start);
    pthread_attr_destroy(&attr);
    // Without a new thread nobody else frees the record; once pthread_create succeeds it belongs
    // to thread_main and must not be touched here.
    if (e) delete start;
    return e;
}

}  // namespace

std::string thread_name(std::string_view name) {
    if (name.size() <= 15) return std::string(name);
    // Linux refuses thread names longer than 15 bytes. With 14 ASCII letters before a two-byte
    // character, byte 15 is a continuation byte, so the cut moves back to 14.
    std::size_t cut = 15;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

JobOutcome OutcomeReceiver::await() {
    if (auto v = r_.receive()) return std::move(*v);
    return JobOutcome::failed("the job ended without a result");
}

std::optional<JobOutcome> OutcomeReceiver::poll() {
    if (auto v = r_.try_receive()) return std::move(*v);
    if (r_.finished()) return JobOutcome::failed("the job ended without a result");
    return std::nullopt;
}

JobRunner::JobRunner() : JobRunner(start_detached_thread) {}

JobRunner::JobRunner(ThreadStarter starter)
    : list_(std::make_shared<JobList>()), starter_(std::move(starter)) {
    auto [tx, rx] = JobEvents::make(job_event_capacity);
    events_tx_ = std::move(tx);
    events_rx_ = std::move(rx);
}

JobRunner::Started JobRunner::start_job(std::string title, JobWork work) {
    SharedJob job;
    {
        // Number and append share one lock, so the list stays in id order; the first job gets 1.
        std::lock_guard g(list_->lock);
        job = std::make_shared<Job>(title, ++list_->last_id);
        list_->jobs.push_back(job);
    }
    auto [out_tx, out_rx] = OutcomeChannel::make(1);
    auto body = [work = std::move(work), job, events = events_tx_,
                 out = std::move(out_tx)]() mutable {
        // The work owns the outcome sender; dropping it closes the channel.
        JobWork w = std::move(work);
        w(std::move(job), std::move(events), std::move(out));
    };
    if (int e = starter_("job: " + title, std::move(body)))
        common::log_error("doc::jobs", "could not start a job thread: " + errno_text(e));
    return {job, OutcomeReceiver(std::move(out_rx))};
}

void JobRunner::request_job_cancel(std::uint64_t id) {
    std::lock_guard g(list_->lock);
    for (const auto& j : list_->jobs)
        if (j->id() == id) {
            j->request_cancel();
            return;
        }
}

std::vector<JobSnapshot> JobRunner::snapshot_jobs() const {
    // status() takes the job's own lock while the list lock is held, so no code may take the two
    // in the opposite order.
    std::lock_guard g(list_->lock);
    std::vector<JobSnapshot> out;
    out.reserve(list_->jobs.size());
    for (const auto& j : list_->jobs)
        out.push_back({j->title(), j->status(), j->id(), j->progress()});
    return out;
}

void set_job_progress(Job& job, JobEventSender& events, float value) {
    if (!(value >= 0.0f)) value = 0.0f;  // NaN stores as 0 too
    if (value > 1.0f) value = 1.0f;
    const float before = job.exchange_progress(value);
    // A value of 1 is announced however small the step, so going from 0.995 to 1 still sends an
    // event.
    if (value < 1.0f && std::fabs(value - before) < 0.01f) return;
    (void)events.try_send(job.id());
}

}  // namespace models
