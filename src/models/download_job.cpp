/*
 * Carries one download job from start to finish: it builds an agent, lets download_model_files do
 * the fetching, folds the result into a JobOutcome and publishes that as status, event and outcome
 * message.
 */
#include "models/download_job.h"

#include "models/download.h"

namespace models {

void run_model_download_job(ModelDownloadRequest request) {
    Job& job = *request.job;
    // A job cancelled before its thread got here keeps this outcome, so no agent is built and
    // nothing is fetched.
    JobOutcome outcome = JobOutcome::cancelled();
    if (!job.cancel_requested()) {
        auto agent = shell::update::build_http_agent(request.user_agent, request.allow_loopback,
                                                     std::move(request.agent_options));
        const std::vector<Model>& catalogue =
            request.catalogue.empty() ? model_catalogue().models : request.catalogue;
        auto result = download_model_files(request.models_folder, request.base_url, request.model,
                                           catalogue, agent, job, request.job_events);
        if (result.ok())
            outcome = JobOutcome::done();
        else if (result.error().kind() == ModelErrorKind::Cancelled)
            outcome = JobOutcome::cancelled();
        else
            outcome = JobOutcome::failed(result.error().display());
    }
    switch (outcome.kind) {
        case JobOutcome::Kind::Done:
            job.set_status({JobState::Done, {}});
            break;
        case JobOutcome::Kind::Cancelled:
            job.set_status({JobState::Cancelled, {}});
            break;
        case JobOutcome::Kind::Failed:
            job.set_status({JobState::Failed, outcome.text});
            break;
    }
    // Comes after set_status, so a listener woken by the event of full progress already reads
    // Done; a cancelled or failed job keeps the fraction it reached.
    if (outcome.kind == JobOutcome::Kind::Done) set_job_progress(job, request.job_events, 1.0f);
    (void)request.job_events.try_send(job.id());
    (void)request.outcome.send(std::move(outcome));
}

}  // namespace models
