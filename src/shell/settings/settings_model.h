#pragma once
// What the settings window shows, decided without a toolkit: which pages are listed, when the
// navigation narrows to icons, the choice controls with their current label and tick, and the
// rows of the On-device models and About pages.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/catalogue.h"
#include "shell/preferences.h"

namespace shell::settings {

enum class PageKind : std::uint8_t { General, Appearance, App, AiConnect, Models, About };

struct SettingsPage {
    PageKind kind = PageKind::General;
    std::string key;  // the host page's key for App pages
    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

// "General", "Appearance", the host key, "AiConnect", "Models", "About": the entry's id is
// "settings-" followed by it.
std::string page_key(const SettingsPage& p);
// The icon path of a page; a host page gives its own, or the sliders when it has none.
std::string page_icon(const SettingsPage& p, std::string_view host_icon = {});
// The title of a shell page in the current language; App pages take the host's title.
std::string shell_page_title(PageKind kind);

// General, Appearance, one page per host key in order, AI Connect while a session lives, the
// models page when the program registered a model, About.
std::vector<SettingsPage> settings_page_list(const std::vector<std::string>& host_keys,
                                             bool session_alive, bool models_registered);

inline constexpr double narrow_below = 640.0;
inline bool settings_narrow(double content_width) {
    return content_width < narrow_below;
}

// A choice control: options in order, the current value; the label is the current option's,
// empty when the value is none of them, and so is the tick.
struct ChoiceOption {
    std::string label;
    std::uint64_t value = 0;
};
struct Choice {
    std::vector<ChoiceOption> options;
    std::uint64_t current = 0;
    std::optional<std::size_t> ticked() const;
    std::string label() const;
};

inline constexpr std::uint64_t follow_system_language = 255;
// `detected` is the index the system's languages pick now.
Choice language_choice(const ShellPreferences& p, int detected);
Choice launch_choice(const ShellPreferences& p);
Choice recent_limit_choice(const ShellPreferences& p);
// Writes the chosen value into its one field.
void set_language(ShellPreferences& p, std::uint64_t value);
void set_on_launch(ShellPreferences& p, std::uint64_t value);
void set_recent_limit(ShellPreferences& p, std::uint64_t value);

// Which optional parts of the General and Appearance pages show.
struct HostFacts {
    bool keeps_documents = false;  // a document host exists
    bool has_recent_documents = false;
    bool offers_start_modes = false;  // the document host offers the guided start
};

// One model of the On-device models page.
enum class ModelRowState : std::uint8_t { Downloading, NotAvailable, Downloaded, NotDownloaded };
struct ModelRow {
    std::string id;
    std::string title;
    std::string description;  // the model's description, a space and the state text
    ModelRowState state = ModelRowState::NotDownloaded;
    bool delete_enabled = false;  // Downloaded only
};

// What the page reads of the model store.
class ModelStoreView {
  public:
    virtual ~ModelStoreView() = default;
    // The catalogue models the program registered, each followed by the model it needs.
    virtual std::vector<models::Model> models_in_use() const = 0;
    virtual const std::vector<models::Model>& catalogue() const = 0;
    virtual std::optional<std::filesystem::path> store_dir() const = 0;
    // The running download's progress (0 to 1); none when no download runs.
    virtual std::optional<float> download_progress(std::string_view id) const = 0;
    // Title and description of a model in the current language.
    virtual std::pair<std::string, std::string> display_title(std::string_view id) const = 0;
    virtual std::string size_text(std::uint64_t bytes) const = 0;
    virtual bool file_present(const std::filesystem::path& folder, const models::Model& m,
                              const models::ModelFile& f) const = 0;

    virtual void start_download(std::string_view id) = 0;
    virtual void cancel_download(std::string_view id) = 0;
    virtual void delete_model(std::string_view id) = 0;
    // Observers hear of progress and finished, cancelled or deleted models.
    virtual std::size_t observe(std::function<void()> f) = 0;
    virtual void unobserve(std::size_t id) = 0;
};

// The progress as a whole percent: a hundredfold of exactly .5 goes to the even neighbour.
int downloading_percent(float progress);
std::vector<ModelRow> model_rows(const ModelStoreView& store);

// One acknowledgement per project address, in the order of the models in use.
struct Acknowledgement {
    std::string model_id;
    std::string title;
    std::string description;  // "{project}, {licence} licence"
    std::string address;
};
inline constexpr std::string_view code_host_prefix = "https://github.com/";
inline constexpr std::string_view model_host_prefix = "https://huggingface.co/";
std::vector<Acknowledgement> acknowledgements(
    const std::vector<models::Model>& in_use,
    const std::function<std::string(std::string_view id)>& title_of);

}  // namespace shell::settings
