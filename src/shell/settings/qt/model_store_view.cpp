/*
 * Puts the model store's free functions behind the ModelStoreView interface that the settings rows
 * read and drive. StoreView keeps no state of its own: each call goes straight to the store or the
 * catalogue, so an answer is as current as the call. A caller that wants to follow changes
 * registers with observe and must keep the returned number, since unobserve needs it.
 * store_models_view decides whether there is a view to hand out.
 */
#include "shell/settings/qt/model_store_view.h"

#include "models/availability.h"
#include "models/store/qt/ml_host.h"
#include "models/store/store.h"
#include "models/verify.h"
#include "shell/settings/qt/settings_window.h"

namespace shell::settings::qt {

namespace {

class StoreView : public ModelStoreView {
  public:
    std::vector<models::Model> models_in_use() const override {
        return models::store::models_in_use();
    }
    const std::vector<models::Model>& catalogue() const override {
        return models::store::ml_catalogue().models;
    }
    std::optional<std::filesystem::path> store_dir() const override {
        return models::store::ml_models_folder();
    }
    // Empty in three cases: there is no store, the store has no state for this id, or the state is
    // something other than Downloading. A value therefore means that a download is running, even
    // when the progress is still 0.
    std::optional<float> download_progress(std::string_view id) const override {
        const models::store::ModelStore* store = models::store::find_model_store();
        if (!store) return std::nullopt;
        auto it = store->states.find(id);
        if (it == store->states.end()) return std::nullopt;
        if (auto* d = std::get_if<models::store::Downloading>(&it->second)) return d->progress;
        return std::nullopt;
    }
    std::pair<std::string, std::string> display_title(std::string_view id) const override {
        models::ModelTitle t = models::model_display_title(id);
        return {std::move(t.title), std::move(t.description)};
    }
    std::string size_text(std::uint64_t bytes) const override {
        return models::format_model_size(bytes);
    }
    bool file_present(const std::filesystem::path& folder, const models::Model& m,
                      const models::ModelFile& f) const override {
        return models::model_file_present(folder, m, f);
    }
    // Its end is told in the settings window, where the user pressed Download.
    void start_download(std::string_view id) override {
        // The settings window is looked up at each start, so the reference is to the window of
        // that moment.
        models::store::start_model_download(id, models::store::qt::window_ref(settings_window()));
    }
    void cancel_download(std::string_view id) override { models::store::cancel_model_download(id); }
    void delete_model(std::string_view id) override { models::store::delete_downloaded_model(id); }
    std::size_t observe(std::function<void()> f) override {
        return models::store::observe_model_store(std::move(f));
    }
    void unobserve(std::size_t id) override { models::store::unobserve_model_store(id); }
};

}  // namespace

// The test runs at every call, so the answer can be null first and a view later, once a model is
// registered. The view is one static object: callers share it and must not delete it.
ModelStoreView* store_models_view() {
    const models::store::ModelStore* store = models::store::find_model_store();
    if (!store || store->registered.empty()) return nullptr;
    static StoreView view;
    return &view;
}

}  // namespace shell::settings::qt
