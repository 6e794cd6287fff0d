// Starting, following and ending model downloads on the UI thread, and deleting a model.
#include <algorithm>

#include "common/log.h"
#include "l10n/models_texts.h"
#include "models/availability.h"
#include "models/download_job.h"
#include "models/store/store.h"
#include "models/verify.h"
#include "shell/app_record.h"

namespace models::store {

namespace {

constexpr std::string_view log_target = "models::store";

// The model whose failed download's waiters are being called.
std::string& failing_now() {
    static std::string id;
    return id;
}

void post(std::function<void()> task) {
    if (ml_host().post) ml_host().post(std::move(task));
}
void redraw_all() {
    if (ml_host().redraw_all_windows) ml_host().redraw_all_windows();
}
void toast(const WindowRef& window, std::string text, bool sticky) {
    if (ml_host().toast) ml_host().toast(window, std::move(text), sticky);
}

std::string user_agent() {
    if (!ml_host().user_agent.empty()) return ml_host().user_agent;
    return std::string(shell::app().short_name) + "/1.2.1 models";
}

// One UI-thread pass over the downloads after job events: each Downloading model re-reads its
// own job, whichever job's event woke the pass, so no download depends on receiving its own
// events.
void drain_job_events() {
    const ModelStore* seen = find_model_store();
    if (!seen || !seen->jobs) return;
    bool woke = false;
    while (seen->jobs->events().try_receive()) woke = true;
    if (!woke) return;
    const std::vector<models::JobSnapshot> jobs = seen->jobs->snapshot_jobs();
    ModelStore& store = model_store_mut();
    bool moved = false;
    for (auto& [id, state] : store.states) {
        auto* d = std::get_if<Downloading>(&state);
        if (!d) continue;
        auto job = std::find_if(jobs.begin(), jobs.end(),
                                [&](const models::JobSnapshot& j) { return j.id == d->job_id; });
        if (job == jobs.end() || job->status.state != models::JobState::Running) continue;
        if (job->progress != d->progress) {
            d->progress = job->progress;
            moved = true;
        }
    }
    if (moved) redraw_all();
}

void finish_model_download(const std::string& id, std::uint64_t job_id,
                           models::JobOutcome outcome) {
    ModelStore& store = model_store_mut();
    // A later download of the same model owns the entries now.
    auto state = store.states.find(id);
    const bool ours = state != store.states.end() &&
                      std::holds_alternative<Downloading>(state->second) &&
                      std::get<Downloading>(state->second).job_id == job_id;
    if (!ours) return;
    const WindowRef window = std::get<Downloading>(state->second).window;
    store.cancels.erase(id);
    std::vector<DownloadWaiter> waiters;
    if (auto w = store.waiters.find(id); w != store.waiters.end()) {
        waiters = std::move(w->second);
        store.waiters.erase(w);
    }
    const l10n::ModelsTexts& t = l10n::models_texts();
    bool arrived = false;
    switch (outcome.kind) {
        case models::JobOutcome::Kind::Cancelled:
            store.states.erase(id);
            break;
        case models::JobOutcome::Kind::Done:
            store.states.erase(id);
            toast(window,
                  l10n::fill_placeholders(t.model_ready,
                                          {{"name", models::model_display_title(id).title}}),
                  false);
            arrived = true;
            break;
        case models::JobOutcome::Kind::Failed: {
            // The toast already says it was the download; its reason drops the error's own
            // "download: " lead.
            std::string_view reason = outcome.text;
            if (reason.starts_with("download: ")) reason.remove_prefix(10);
            std::string text =
                outcome.text.find("checksum") != std::string::npos
                    ? std::string(t.download_damaged)
                    : l10n::fill_placeholders(t.download_unfinished, {{"reason", reason}});
            store.states[id] = Failed{outcome.text};
            toast(window, std::move(text), true);
            break;
        }
    }
    const bool failed = outcome.kind == models::JobOutcome::Kind::Failed;
    if (failed) failing_now() = id;
    for (DownloadWaiter& w : waiters)
        if (window_alive(w.window) && w.resume) w.resume(arrived);
    if (failed) failing_now().clear();
    redraw_all();
}

// The end task: woken from the job's thread, it takes the outcome on the UI thread once.
struct OutcomeWatch {
    std::string id;
    std::uint64_t job_id = 0;
    models::SharedJob job;  // kept alive until the end ran
    models::OutcomeReceiver outcome;
    bool finished = false;
};

void look_at_outcome(const std::shared_ptr<OutcomeWatch>& w) {
    if (w->finished) return;
    std::optional<models::JobOutcome> got = w->outcome.poll();
    if (!got) return;
    w->finished = true;
    w->outcome.set_on_ready(nullptr);
    finish_model_download(w->id, w->job_id, std::move(*got));
    w->job.reset();
}

}  // namespace

bool model_download_failing(std::string_view id) {
    return !id.empty() && failing_now() == id;
}

void start_model_download(std::string_view id_view, WindowRef window) {
    const std::string id(id_view);
    const std::optional<std::filesystem::path> folder = ml_models_folder();
    if (!folder) return;
    const models::ModelCatalogue& catalogue = ml_catalogue();
    const models::Model* model = models::find_catalogue_model(catalogue.models, id);
    if (!model) return;
    ModelStore& store = model_store_mut();
    if (store.is_downloading(id)) return;
    if (!store.jobs) {
        store.jobs = ml_host().thread_starter
                         ? std::make_unique<models::JobRunner>(ml_host().thread_starter)
                         : std::make_unique<models::JobRunner>();
        store.jobs->events().set_on_send([] { post(drain_job_events); });
    }
    models::ModelDownloadRequest request;
    request.user_agent = user_agent();
    request.models_folder = *folder;
    request.base_url = catalogue.base_url;
    request.model = *model;
    request.catalogue = catalogue.models;
    request.allow_loopback = false;
    request.agent_options = ml_host().agent_options;
    auto work = [request = std::move(request)](models::SharedJob job, models::JobEventSender tx,
                                               models::OutcomeSender out) mutable {
        request.job = std::move(job);
        request.job_events = std::move(tx);
        request.outcome = std::move(out);
        models::run_model_download_job(std::move(request));
    };
    models::JobRunner::Started started = store.jobs->start_job("download " + id, std::move(work));
    const std::uint64_t job_id = started.job->id();
    if (!window && ml_host().pick_window)
        if (std::optional<WindowRef> active = ml_host().pick_window()) window = std::move(*active);
    store.states[id] = Downloading{0.0f, job_id, std::move(window)};
    models::JobRunner* runner = store.jobs.get();
    store.cancels[id] = std::make_shared<const std::function<void()>>(
        [runner, job_id] { runner->request_job_cancel(job_id); });
    redraw_all();

    auto watch = std::make_shared<OutcomeWatch>(
        OutcomeWatch{id, job_id, started.job, std::move(started.outcome), false});
    // The wake runs on the job's thread and only posts; the watch is kept by the posted tasks
    // and by the wake itself until the end ran.
    watch->outcome.set_on_ready([watch] { post([watch] { look_at_outcome(watch); }); });
    // An outcome that came before the wake was in place (a thread that never started).
    post([watch] { look_at_outcome(watch); });
}

void delete_downloaded_model(std::string_view id) {
    const std::optional<std::filesystem::path> folder = ml_models_folder();
    const models::Model* model = models::find_catalogue_model(ml_catalogue().models, id);
    if (folder && model) {
        auto r = models::delete_model_folder(*folder, model->name);
        if (!r.ok())
            common::log(common::LogLevel::warn, log_target,
                        "a model could not be deleted: " + r.error().display());
    }
    // Nothing in the store changes, but the views that read it learn that a model went.
    (void)model_store_mut();
    redraw_all();
}

}  // namespace models::store
