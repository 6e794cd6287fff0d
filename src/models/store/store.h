#pragma once
// The model store: the UI thread's record of the models this program uses, of every download
// started in this process (running with its progress, or failed), of the windows waiting for a
// model and of the download questions on screen. Qt-free: the program hands in the UI
// framework as callbacks (MlHost); tests hand in fakes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "models/catalogue.h"
#include "models/error.h"
#include "models/jobs.h"
#include "shell/update/http_agent.h"

namespace models::store {

// A window that may close before it is needed; the program's host knows what stands behind it.
class WindowHandle {
  public:
    virtual ~WindowHandle() = default;
    virtual bool alive() const = 0;
};
using WindowRef = std::shared_ptr<const WindowHandle>;
inline bool window_alive(const WindowRef& w) {
    return w && w->alive();
}

// A continuation waiting for a model: called inside its window with true when the model
// arrived, false when the download was declined, cancelled or failed; dropped uncalled when the
// window has gone.
struct DownloadWaiter {
    WindowRef window;
    std::function<void(bool arrived)> resume;
};

// A download job runs; its progress as last seen on the UI thread, and which job it is, so that
// a job that has ended never writes into a later download's state. Its end is told in the
// window it was started from.
struct Downloading {
    float progress = 0;
    std::uint64_t job_id = 0;
    WindowRef window;
};
// The last download ended with this English text.
struct Failed {
    std::string message;
};
using ModelDownloadState = std::variant<Downloading, Failed>;

struct QuestionRequest {
    std::string message;
    std::string detail;
    std::vector<std::string> answers;  // in order; the first is the default
};

// The UI framework and the world around the store. Set once at start; every member has a
// harmless default.
struct MlHost {
    // Runs `task` on the UI thread once the current event is handled; callable from any thread.
    std::function<void(std::function<void()> task)> post;
    std::function<void()> redraw_all_windows;
    // Shows a toast in `window` while it is open (the window the user acted in), else where
    // the program shows its toasts.
    std::function<void(const WindowRef& window, std::string text, bool sticky)> toast;
    // Asks in the window at information level; the chosen answer (none: closed without one)
    // arrives later on the UI thread.
    std::function<void(const WindowRef& window, QuestionRequest question,
                       std::function<void(std::optional<std::size_t>)> answered)>
        ask;
    // The active window, else the first open one; none without a window.
    std::function<std::optional<WindowRef>()> pick_window;
    // The catalogue (null: the built-in one) and the models folder (empty: this program's).
    const models::ModelCatalogue* catalogue = nullptr;
    std::function<std::optional<std::filesystem::path>()> models_folder;
    // The downloads' user agent; empty: the application's short name and "/1.2.1 models".
    std::string user_agent;
    shell::update::HttpAgentOptions agent_options;  // tests add their CA
    models::ThreadStarter thread_starter;           // empty: real threads
};
void set_ml_host(MlHost host);
const MlHost& ml_host();
const models::ModelCatalogue& ml_catalogue();
std::optional<std::filesystem::path> ml_models_folder();

class ModelStore {
  public:
    std::vector<std::string> registered;
    std::map<std::string, ModelDownloadState, std::less<>> states;
    std::map<std::string, std::shared_ptr<const std::function<void()>>, std::less<>> cancels;
    std::map<std::string, std::vector<DownloadWaiter>, std::less<>> waiters;
    std::set<std::string, std::less<>> prompts_open;
    std::unique_ptr<models::JobRunner> jobs;  // made by the first download, then kept

    // Appends the id unless it is there already.
    void register_model(std::string_view id);
    bool is_downloading(std::string_view id) const;
};

// The store for change, made empty at the first call. Each call queues one notification of the
// store's observers for the end of the current event, also when nothing then changes.
ModelStore& model_store_mut();
// The store for reading; none before the first model_store_mut. Notifies nobody.
const ModelStore* find_model_store();
// Observers run on the UI thread after a change; the id unsubscribes.
std::size_t observe_model_store(std::function<void()> observer);
void unobserve_model_store(std::size_t id);
// Tests only: forgets the store, its observers and the damaged set.
void reset_model_store_for_tests();

// True only while the waiters of the model's failed download are called: a waiting command
// then leaves the failure's sticky toast on screen instead of covering it with its own.
bool model_download_failing(std::string_view id);

// Asks the running download of the model to stop; the store changes when its job has ended.
void cancel_model_download(std::string_view id);

// Starts a download job for the catalogue model unless one runs; every refusal is silent.
// Its end is told in `window` (none: the window active now) while that window is open.
void start_model_download(std::string_view id, WindowRef window = nullptr);
// Deletes the model's folder; a running download goes on and a Failed entry stays.
void delete_downloaded_model(std::string_view id);

// The registered catalogue models, each followed by the model it needs (once).
std::vector<models::Model> models_in_use();

// A check of a model's files that found one damaged deletes the model's folder, logs a warning
// and remembers `requested_id`; every result is handed back unchanged.
using VerifiedFiles = common::Result<std::vector<std::filesystem::path>, models::ModelError>;
VerifiedFiles discard_damaged_model(VerifiedFiles result, const models::Model& model,
                                    const std::filesystem::path& folder,
                                    std::string_view requested_id);
// Whether the id is remembered as damaged (tests and the subject road look).
bool model_marked_damaged(std::string_view id);
// After a subject-model run: when the run removed a damaged subject model, tells the user with
// a sticky toast and then offers the download in the active window.
void report_damaged_subject_model();
// Offers the download of a model that is not installed: one question per model however many
// ask; each asker waits for the answer (a download that arrives, or false).
void ask_model_download(std::string_view id, const WindowRef& window,
                        std::function<void(bool arrived)> resume = {});

}  // namespace models::store
