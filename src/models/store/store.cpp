/*
 * Keeps the one process-wide model store, its observers and the host callbacks, and tells
 * observers about changes. Asking for the store to change it queues a notification through the
 * host's post, and further requests join that one until it runs. Reading goes through
 * find_model_store, which neither creates the store nor notifies. The state here has no lock, so
 * it relies on being used from the UI thread.
 */
#include "models/store/store.h"

#include <algorithm>
#include <mutex>

#include "common/log.h"
#include "models/folder.h"
#include "shell/app_record.h"

namespace models::store {

namespace {

MlHost& host_slot() {
    static MlHost host;
    return host;
}

// Observer ids start at 1 and count up without reuse, so the map runs observers in the order they
// subscribed.
struct StoreGlobal {
    std::unique_ptr<ModelStore> store;
    std::map<std::size_t, std::function<void()>> observers;
    std::size_t next_observer = 1;
    bool notify_queued = false;
};
StoreGlobal& global() {
    static StoreGlobal g;
    return g;
}

void notify_observers() {
    StoreGlobal& g = global();
    // Cleared before the observers run, so a change made by one of them queues a new notification
    // instead of being lost.
    g.notify_queued = false;
    // An observer may unsubscribe (or subscribe) while it runs.
    const auto observers = g.observers;
    // Walks the copy but checks the live map, so an observer removed by an earlier one is skipped
    // and a new one waits for the next round.
    for (const auto& [id, f] : observers)
        if (g.observers.contains(id)) f();
}

}  // namespace

void set_ml_host(MlHost host) {
    host_slot() = std::move(host);
}
const MlHost& ml_host() {
    return host_slot();
}
const models::ModelCatalogue& ml_catalogue() {
    return ml_host().catalogue ? *ml_host().catalogue : models::model_catalogue();
}
std::optional<std::filesystem::path> ml_models_folder() {
    return ml_host().models_folder ? ml_host().models_folder() : models::model_store_dir();
}

void ModelStore::register_model(std::string_view id) {
    if (std::find(registered.begin(), registered.end(), id) == registered.end())
        registered.emplace_back(id);
}

bool ModelStore::is_downloading(std::string_view id) const {
    auto it = states.find(id);
    return it != states.end() && std::holds_alternative<Downloading>(it->second);
}

// The notification is queued before the caller has changed anything, which works because post runs
// it after the current event. Three calls in one event post one task. With no post callback
// nothing is queued.
ModelStore& model_store_mut() {
    StoreGlobal& g = global();
    if (!g.notify_queued && ml_host().post) {
        g.notify_queued = true;
        ml_host().post(notify_observers);
    }
    if (!g.store) g.store = std::make_unique<ModelStore>();
    return *g.store;
}

const ModelStore* find_model_store() {
    return global().store.get();
}

std::size_t observe_model_store(std::function<void()> observer) {
    StoreGlobal& g = global();
    const std::size_t id = g.next_observer++;
    g.observers.emplace(id, std::move(observer));
    return id;
}

void unobserve_model_store(std::size_t id) {
    global().observers.erase(id);
}

void cancel_model_download(std::string_view id) {
    const ModelStore* store = find_model_store();
    if (!store) return;
    auto it = store->cancels.find(id);
    if (it == store->cancels.end() || !it->second) return;
    // A copy: the action may outlive the entry if the end is processed meanwhile.
    const auto action = it->second;
    (*action)();
}

// Ids the catalogue does not know are skipped, and a needed model's own needs are not followed. If
// A and B are registered and both need C, the result is A, C, B.
std::vector<models::Model> models_in_use() {
    std::vector<models::Model> out;
    const ModelStore* store = find_model_store();
    if (!store) return out;
    const std::vector<models::Model>& catalogue = ml_catalogue().models;
    for (const std::string& id : store->registered) {
        const models::Model* m = models::find_catalogue_model(catalogue, id);
        if (!m) continue;
        out.push_back(*m);
        if (!m->needs) continue;
        const models::Model* need = models::find_catalogue_model(catalogue, *m->needs);
        if (need && std::none_of(out.begin(), out.end(),
                                 [&](const models::Model& x) { return x.id == need->id; }))
            out.push_back(*need);
    }
    return out;
}

namespace detail {
void reset_damaged_models();
}

// The observer counter keeps its value, so an id left from before the reset cannot remove a later
// observer.
void reset_model_store_for_tests() {
    StoreGlobal& g = global();
    g.store.reset();
    g.observers.clear();
    g.notify_queued = false;
    detail::reset_damaged_models();
}

}  // namespace models::store
