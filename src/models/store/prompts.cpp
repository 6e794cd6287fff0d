// The download question, and the models a run found damaged.
#include <mutex>

#include "common/log.h"
#include "l10n/base_texts.h"
#include "l10n/models_texts.h"
#include "l10n/shell_texts.h"
#include "models/availability.h"
#include "models/store/store.h"
#include "models/verify.h"

namespace models::store {

namespace {

// Remembers the ids whose files failed their checksum. The mutex guards ids, and the functions
// below hold it around each use. It is not recursive, so nothing called with it held may come back
// into these functions. The transparent comparison lets a string_view be looked up without
// building a string.
struct DamagedSet {
    std::mutex lock;
    std::set<std::string, std::less<>> ids;
};
DamagedSet& damaged() {
    static DamagedSet d;
    return d;
}

// Index 0 is the download answer, because ask_model_download lists it first; another index, or
// none, counts as declining. Waiters stay queued when a download is running after the start, and
// are told false otherwise.
void on_model_download_answer(const std::string& id, const WindowRef& window,
                              std::optional<std::size_t> answer) {
    // This call also creates the store when there is none, so the find_model_store() below cannot
    // give null.
    ModelStore& store = model_store_mut();
    store.prompts_open.erase(id);
    if (answer == std::size_t(0)) {
        // The question's window is where the user answered, so its end is told there.
        start_model_download(id, window);
        // When no download could start, nobody would ever answer the waiters.
        if (find_model_store()->is_downloading(id)) return;
    }
    // The list is taken out of the map before a waiter runs: a resume may ask for the same model
    // again, which would add to the very vector being walked.
    std::vector<DownloadWaiter> waiters;
    if (auto w = store.waiters.find(id); w != store.waiters.end()) {
        waiters = std::move(w->second);
        store.waiters.erase(w);
    }
    for (DownloadWaiter& w : waiters)
        if (window_alive(w.window) && w.resume) w.resume(false);
}

}  // namespace

namespace detail {
void reset_damaged_models() {
    std::lock_guard g(damaged().lock);
    damaged().ids.clear();
}
}  // namespace detail

// Errors of another kind, such as a model that is not installed, leave the folder alone. The id is
// recorded even when the deletion fails, and it is the id the caller asked for, which may differ
// from model.id.
VerifiedFiles discard_damaged_model(VerifiedFiles result, const models::Model& model,
                                    const std::filesystem::path& folder,
                                    std::string_view requested_id) {
    if (result.ok() || result.error().kind() != models::ModelErrorKind::Damaged) return result;
    common::log(common::LogLevel::warn, "models::store",
                model.id + ": " + result.error().display() + "; removed");
    (void)models::delete_model_folder(folder, model.name);
    std::lock_guard g(damaged().lock);
    damaged().ids.emplace(requested_id);
    return result;
}

bool model_marked_damaged(std::string_view id) {
    std::lock_guard g(damaged().lock);
    return damaged().ids.contains(id);
}

// Taking the mark out of the set makes one damaged find lead to one report. The inner block frees
// the lock before the host's callbacks run.
void report_damaged_subject_model() {
    {
        std::lock_guard g(damaged().lock);
        auto it = damaged().ids.find(std::string_view("subject"));
        if (it == damaged().ids.end()) return;
        damaged().ids.erase(it);
    }
    const MlHost& host = ml_host();
    if (host.toast) {
        std::optional<WindowRef> window = host.pick_window ? host.pick_window() : std::nullopt;
        host.toast(window.value_or(nullptr),
                   std::string(l10n::models_texts().model_damaged_removed), true);
    }
    if (!host.post) return;
    // The window is picked afresh when the task runs, since the one that got the toast may have
    // closed by then.
    host.post([] {
        const MlHost& h = ml_host();
        std::optional<WindowRef> window = h.pick_window ? h.pick_window() : std::nullopt;
        if (!window || !window_alive(*window)) return;
        ask_model_download("subject", *window);
    });
}

void ask_model_download(std::string_view id_view, const WindowRef& window,
                        std::function<void(bool arrived)> resume) {
    // An owned copy, because the answer callback can run long after the caller's view has ended.
    const std::string id(id_view);
    const models::ModelCatalogue& catalogue = ml_catalogue();
    if (models::model_is_installed(catalogue.models, ml_models_folder(), id)) {
        if (resume) resume(true);
        return;
    }
    const models::Model* model = models::find_catalogue_model(catalogue.models, id);
    if (!model || !model->is_for_this_computer(catalogue.models)) {
        if (resume) resume(false);
        return;
    }
    ModelStore& store = model_store_mut();
    // Read before this call adds its own entry to prompts_open, or the first asker would look busy
    // and no question would open. A second asker during the question finds busy true, is queued as
    // waiter two and returns.
    const bool busy = store.prompts_open.contains(id) || store.is_downloading(id);
    store.waiters[id].push_back(DownloadWaiter{window, resume ? resume : [](bool) {}});
    if (busy) return;
    store.prompts_open.insert(id);
    const std::string size = models::format_model_size(model->download_size(catalogue.models));
    QuestionRequest q;
    q.message = models::model_download_question(id);
    q.detail = l10n::fill_placeholders(l10n::models_texts().download_detail, {{"size", size}});
    q.answers = {std::string(l10n::shell().download), std::string(l10n::base().cancel)};
    const MlHost& host = ml_host();
    // A host that cannot ask counts as a question closed without an answer, so the waiter just
    // queued is told false at once.
    if (!host.ask) {
        on_model_download_answer(id, window, std::nullopt);
        return;
    }
    host.ask(window, std::move(q), [id, window](std::optional<std::size_t> answer) {
        on_model_download_answer(id, window, answer);
    });
}

}  // namespace models::store
