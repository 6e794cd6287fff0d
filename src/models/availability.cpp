/*
 * Answers questions about a model from three sources: the catalogue, the models folder and the
 * current language's texts. The installed and supported checks find the model by id and then look
 * only at the files meant for this computer. Titles and download questions first try the id as a
 * translation pair, then look it up in a fixed table that ends in the runtime's texts. The
 * overloads without a catalogue pass in the built-in one.
 */
#include "models/availability.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>

#include "l10n/models_texts.h"
#include "models/folder.h"
#include "models/verify.h"

namespace models {

namespace {

// True for an empty file list too, so callers first check is_for_this_computer(), which refuses a
// model with no files here.
bool files_present(const std::filesystem::path& folder, const Model& model) {
    for (const ModelFile* f : model_files_for_this_computer(model.files))
        if (!model_file_present(folder, model, *f)) return false;
    return true;
}

}  // namespace

bool model_is_installed(const std::vector<Model>& catalogue,
                        const std::optional<std::filesystem::path>& folder, std::string_view id) {
    const Model* m = find_catalogue_model(catalogue, id);
    if (!m || !folder) return false;
    if (!m->is_for_this_computer(catalogue) || !files_present(*folder, *m)) return false;
    // A needed model that the catalogue lacks has already been refused by is_for_this_computer()
    // above, so a failed lookup here needs no branch of its own.
    if (m->needs)
        if (const Model* need = find_catalogue_model(catalogue, *m->needs))
            if (!need->is_for_this_computer(catalogue) || !files_present(*folder, *need))
                return false;
    return true;
}

bool model_is_installed(std::string_view id) {
    return model_is_installed(model_catalogue().models, model_store_dir(), id);
}

bool subject_model_supported_here(const std::vector<Model>& catalogue) {
    const Model* m = find_catalogue_model(catalogue, "subject");
    return m && m->is_for_this_computer(catalogue);
}

bool subject_model_supported_here() {
    return subject_model_supported_here(model_catalogue().models);
}

std::string language_name(std::string_view code) {
    const l10n::ModelsTexts& t = l10n::models_texts();
    if (code == "hu") return std::string(t.language_hu);
    if (code == "ro") return std::string(t.language_ro);
    if (code == "de") return std::string(t.language_de);
    if (code == "fr") return std::string(t.language_fr);
    if (code == "es") return std::string(t.language_es);
    return std::string(t.language_en);
}

std::optional<std::string_view> translation_model_title(std::string_view id,
                                                        std::string_view text_template) {
    constexpr std::string_view prefix = "translate-";
    if (id.size() <= 9 || !id.starts_with(prefix)) return std::nullopt;
    const std::string_view rest = id.substr(prefix.size());
    // The first dash parts the two codes: "translate-en-hu" leaves "en-hu", so from is "en" and to
    // is "hu". Without a second dash the id is not a translation model.
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string text =
        l10n::fill_placeholders(text_template, {{"from", language_name(rest.substr(0, dash))},
                                                {"to", language_name(rest.substr(dash + 1))}});
    // A deque never moves its elements, so the views handed out stay valid.
    static std::mutex lock;
    // Keeps one copy of each distinct text, found by a linear search. language_name() yields only
    // six names per UI language, so a given template adds few entries. The lock covers search and
    // insertion together, so two threads cannot both add the same text.
    static std::deque<std::string> interned;
    std::lock_guard g(lock);
    for (const std::string& s : interned)
        if (s == text) return std::string_view(s);
    return std::string_view(interned.emplace_back(text));
}

namespace {

// Holds pointers to members rather than texts, so one constant table serves every language: the
// caller applies them to the record that is current at that moment.
struct NamedTexts {
    std::string_view id;
    l10n::Text l10n::ModelsTexts::*title;
    l10n::Text l10n::ModelsTexts::*description;
    l10n::Text l10n::ModelsTexts::*question;
};

using T = l10n::ModelsTexts;
constexpr NamedTexts named_models[] = {
    {"speech-base", &T::speech_base_title, &T::speech_base_description, &T::speech_base_question},
    {"speech-small", &T::speech_small_title, &T::speech_small_description,
     &T::speech_small_question},
    {"speech-best", &T::speech_best_title, &T::speech_best_description, &T::speech_best_question},
    {"subject", &T::subject_title, &T::subject_description, &T::subject_question},
    {"people", &T::people_title, &T::people_description, &T::people_question},
    {"assistant", &T::assistant_title, &T::assistant_description, &T::assistant_question},
};
constexpr NamedTexts runtime_texts{"", &T::runtime_title, &T::runtime_description,
                                   &T::runtime_question};

// Falls back to runtime_texts, so the result is always a valid reference and callers need no check
// for an unknown id.
const NamedTexts& named(std::string_view id) {
    for (const NamedTexts& n : named_models)
        if (n.id == id) return n;
    return runtime_texts;
}

}  // namespace

// The translation form is tried first because those ids are not in named_models and would
// otherwise get the runtime's texts. Its title is filled per language pair, while the description
// is the same for every pair.
ModelTitle model_display_title(std::string_view id) {
    const T& t = l10n::models_texts();
    if (auto title = translation_model_title(id, t.translation_title))
        return {std::string(*title), std::string(t.translation_description)};
    const NamedTexts& n = named(id);
    return {std::string(t.*n.title), std::string(t.*n.description)};
}

std::string model_download_question(std::string_view id) {
    const T& t = l10n::models_texts();
    if (auto q = translation_model_title(id, t.translation_question)) return std::string(*q);
    return std::string(t.*named(id).question);
}

std::string format_model_size(std::uint64_t bytes) {
    const T& t = l10n::models_texts();
    if (bytes < 1'000'000'000u) {
        // 1,500,000 bytes round to 2; 400,000 bytes round to 0 and are raised to 1, so a small
        // file is not shown as 0 MB.
        const double n = std::max(1.0, std::round(double(bytes) / 1e6));
        return l10n::fill_placeholders(t.size_mb, {{"n", std::to_string(std::uint64_t(n))}});
    }
    // Tenths of a gigabyte, the exact halfway case going to the even tenth.
    const double tenths = std::nearbyint(double(bytes) / 1e8);
    // Integer division splits the rounded tenths: 1,250,000,000 bytes are 12.5 tenths, which go to
    // 12 and print as 1.2, while 1,350,000,000 are 13.5, go to 14 and print as 1.4.
    const std::uint64_t whole = std::uint64_t(tenths) / 10, tenth = std::uint64_t(tenths) % 10;
    const char point = l10n::current_index() == int(l10n::Language::en) ? '.' : ',';
    const std::string n = std::to_string(whole) + point + std::to_string(tenth);
    return l10n::fill_placeholders(t.size_gb, {{"n", n}});
}

}  // namespace models
