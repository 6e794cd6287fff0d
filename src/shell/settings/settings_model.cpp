/*
 * Turns preferences, the model store and the session's presence into plain values for the settings
 * pages to draw, with no widgets involved. The page functions give the list of pages with their
 * keys, icons and titles. Each Choice pairs labels with numbers, and the matching setter takes
 * such a number back into the preferences. The model functions work out the state text of each
 * model and the licence credits.
 */
#include "shell/settings/settings_model.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "l10n/settings_texts.h"
#include "l10n/shell_texts.h"

namespace shell::settings {

// The fixed keys are not translated, because the window builds widget names from them
// ("settings-General") and asks the host for cards by them. A host key must therefore differ from
// these words.
std::string page_key(const SettingsPage& p) {
    switch (p.kind) {
        case PageKind::General:
            return "General";
        case PageKind::Appearance:
            return "Appearance";
        case PageKind::App:
            return p.key;
        case PageKind::AiConnect:
            return "AiConnect";
        case PageKind::Models:
            return "Models";
        case PageKind::About:
            return "About";
    }
    return {};
}

std::string page_icon(const SettingsPage& p, std::string_view host_icon) {
    switch (p.kind) {
        case PageKind::General:
            return "icons/sliders-horizontal.svg";
        case PageKind::Appearance:
            return "icons/sun-moon.svg";
        case PageKind::App:
            return host_icon.empty() ? "icons/sliders-horizontal.svg" : std::string(host_icon);
        case PageKind::AiConnect:
            return "icons/bot.svg";
        case PageKind::Models:
            return "icons/hard-drive-download.svg";
        case PageKind::About:
            return "icons/info.svg";
    }
    return {};
}

// Empty for App, whose title belongs to the host; the window looks it up by key instead.
std::string shell_page_title(PageKind kind) {
    switch (kind) {
        case PageKind::General:
            return std::string(l10n::shell().general);
        case PageKind::Appearance:
            return std::string(l10n::shell().appearance_page);
        case PageKind::App:
            return {};
        case PageKind::AiConnect:
            return std::string(l10n::settings_texts().ai_connect);
        case PageKind::Models:
            return std::string(l10n::settings_texts().models_title);
        case PageKind::About:
            return std::string(l10n::shell().about);
    }
    return {};
}

// The order here is the order of the navigation column. With the one host key "Editor", a live
// session and no models it gives General, Appearance, Editor, AiConnect, About.
std::vector<SettingsPage> settings_page_list(const std::vector<std::string>& host_keys,
                                             bool session_alive, bool models_registered) {
    std::vector<SettingsPage> out{{PageKind::General, {}}, {PageKind::Appearance, {}}};
    for (const auto& k : host_keys) out.push_back({PageKind::App, k});
    if (session_alive) out.push_back({PageKind::AiConnect, {}});
    if (models_registered) out.push_back({PageKind::Models, {}});
    out.push_back({PageKind::About, {}});
    return out;
}

// Gives the first option whose value is current, or none when the stored value is not on offer: a
// recent_limit of 7 ticks nothing and makes label() empty.
std::optional<std::size_t> Choice::ticked() const {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].value == current) return i;
    return std::nullopt;
}

std::string Choice::label() const {
    auto i = ticked();
    return i ? options[*i].label : std::string();
}

// A language's value is its index, and an unset preference becomes follow_system_language.
// set_language() clears the preference for values from language_count up, so that constant must
// lie there for the first option to work.
Choice language_choice(const ShellPreferences& p, int detected) {
    Choice c;
    c.options.push_back({l10n::fill_placeholders(l10n::shell().same_as_system,
                                                 {{"language", l10n::language_own_name(detected)}}),
                         follow_system_language});
    for (int i = 0; i < l10n::language_count; ++i)
        c.options.push_back({std::string(l10n::language_own_name(i)), std::uint64_t(i)});
    c.current = p.language ? *p.language : follow_system_language;
    return c;
}

// current is the enum's own number, so start_screen must stay 0 and last_document 1 for the right
// option to be ticked.
Choice launch_choice(const ShellPreferences& p) {
    return {{{std::string(l10n::shell().show_start_screen), 0},
             {std::string(l10n::shell().open_last_document), 1}},
            std::uint64_t(p.on_launch)};
}

Choice recent_limit_choice(const ShellPreferences& p) {
    Choice c;
    c.options.push_back({std::string(l10n::shell().dont_keep), 0});
    for (std::uint64_t n : {5, 10, 15, 20}) c.options.push_back({std::to_string(n), n});
    c.current = p.recent_limit;
    return c;
}

// The bound is checked before narrowing to eight bits; otherwise 256 would wrap to language 0.
void set_language(ShellPreferences& p, std::uint64_t value) {
    if (value < std::uint64_t(l10n::language_count))
        p.language = std::uint8_t(value);
    else
        p.language.reset();
}

void set_on_launch(ShellPreferences& p, std::uint64_t value) {
    p.on_launch = value == 1 ? OnLaunch::last_document : OnLaunch::start_screen;
}

void set_recent_limit(ShellPreferences& p, std::uint64_t value) {
    p.recent_limit = value;
}

int downloading_percent(float progress) {
    // Ties go to the even number: 0.125 is 12.5 and shows 12, 0.375 is 37.5 and shows 38. The
    // rounding mode belongs to the whole thread, so the caller's is put back, and progress beyond
    // either end is held to 0 or 100.
    const float hundredfold = progress * 100.0f;
    // nearbyint follows the rounding mode, which we pin to the nearest-even default here.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float r = std::nearbyint(hundredfold);
    std::fesetround(saved);
    return int(std::clamp(r, 0.0f, 100.0f));
}

namespace {
bool fully_present(const ModelStoreView& store, const std::filesystem::path& dir,
                   const models::Model& m) {
    auto files = models::model_files_for_this_computer(m.files);
    // all_of is true for an empty list, so without this a model with no files for this computer
    // would count as downloaded.
    if (files.empty()) return false;
    return std::all_of(files.begin(), files.end(),
                       [&](const models::ModelFile* f) { return store.file_present(dir, m, *f); });
}
}  // namespace

std::vector<ModelRow> model_rows(const ModelStoreView& store) {
    const auto& t = l10n::settings_texts();
    const auto& catalogue = store.catalogue();
    const auto dir = store.store_dir();
    std::vector<ModelRow> out;
    for (const models::Model& m : store.models_in_use()) {
        ModelRow row;
        row.id = m.id;
        auto [title, description] = store.display_title(m.id);
        row.title = title;
        std::uint64_t bytes = 0;
        for (const models::ModelFile* f : models::model_files_for_this_computer(m.files))
            bytes += f->size;
        const std::string size = store.size_text(bytes);
        std::string state;
        // The order of the tests decides the state. A running download comes first, so files
        // already on disk do not show as downloaded meanwhile; the test for a missing dir comes
        // before the calls that dereference it.
        if (auto progress = store.download_progress(m.id)) {
            row.state = ModelRowState::Downloading;
            state = l10n::fill_placeholders(
                t.model_downloading, {{"n", std::to_string(downloading_percent(*progress))}});
        } else if (!dir || !m.is_for_this_computer(catalogue)) {
            row.state = ModelRowState::NotAvailable;
            state = std::string(t.model_not_available);
        } else if (fully_present(store, *dir, m)) {
            row.state = ModelRowState::Downloaded;
            state = l10n::fill_placeholders(t.model_downloaded, {{"size", size}});
            // A model can be deleted unless another one that needs it is itself wholly on disk. If
            // B needs A and both are downloaded, A is locked; once B's files are gone, A is free.
            row.delete_enabled =
                std::none_of(catalogue.begin(), catalogue.end(), [&](const models::Model& other) {
                    return other.id != m.id && other.needs == m.id &&
                           other.is_for_this_computer(catalogue) &&
                           fully_present(store, *dir, other);
                });
        } else {
            row.state = ModelRowState::NotDownloaded;
            state = l10n::fill_placeholders(t.model_not_downloaded, {{"size", size}});
        }
        row.description = description + " " + state;
        out.push_back(std::move(row));
    }
    return out;
}

namespace {
// Removes the prefix as often as it repeats: "ababc" without "ab" is "c". An empty prefix matches
// forever without shortening the text, hence the guard.
std::string_view strip_all(std::string_view s, std::string_view prefix) {
    while (!prefix.empty() && s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
    return s;
}
}  // namespace

// Gives one entry per project, in order of first appearance, with id and title from its first
// model. Two models of one project under MIT and Apache-2.0 become one entry reading "MIT,
// Apache-2.0"; a licence they share is named once.
std::vector<Acknowledgement> acknowledgements(
    const std::vector<models::Model>& in_use,
    const std::function<std::string(std::string_view id)>& title_of) {
    std::vector<Acknowledgement> out;
    for (const models::Model& m : in_use) {
        if (std::any_of(out.begin(), out.end(),
                        [&](const Acknowledgement& a) { return a.address == m.project; }))
            continue;
        std::vector<std::string> licences;
        for (const models::Model& o : in_use)
            if (o.project == m.project &&
                std::find(licences.begin(), licences.end(), o.licence) == licences.end())
                licences.push_back(o.licence);
        std::string joined;
        for (const auto& l : licences) joined += (joined.empty() ? "" : ", ") + l;
        // The prefixes are cut for display alone; address keeps the full text, which the duplicate
        // test above compares.
        const std::string project(
            strip_all(strip_all(m.project, code_host_prefix), model_host_prefix));
        Acknowledgement a;
        a.model_id = m.id;
        a.title = m.kind == models::ModelKind::translate
                      ? std::string(l10n::settings_texts().translation_models)
                      : (title_of ? title_of(m.id) : m.name);
        a.description = l10n::fill_placeholders(l10n::settings_texts().project_licence,
                                                {{"project", project}, {"licence", joined}});
        a.address = m.project;
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace shell::settings
