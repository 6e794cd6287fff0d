#pragma once
// Short answers about models in the current UI language: whether a model is installed, what it
// is called, what its download asks and how big it is.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/catalogue.h"

namespace models {

// Whether the catalogue has the model, it is made for this computer, and every one of its
// files for this computer, and of the model it needs, is a regular file of the manifest's size
// in `folder`. No digest is computed.
bool model_is_installed(const std::vector<Model>& catalogue,
                        const std::optional<std::filesystem::path>& folder, std::string_view id);
// The same with the built-in catalogue and this program's models folder.
bool model_is_installed(std::string_view id);

// Whether the catalogue's subject model is made for this computer.
bool subject_model_supported_here(const std::vector<Model>& catalogue);
bool subject_model_supported_here();

// "hu", "ro", "de", "fr" and "es" by their names; every other code is English.
std::string language_name(std::string_view code);

// For "translate-<from>-<to>": the template with {from} and {to} filled with language names,
// as a text that lives as long as the process (the same text gives the same storage); none for
// any other id.
std::optional<std::string_view> translation_model_title(std::string_view id,
                                                        std::string_view text_template);

struct ModelTitle {
    std::string title;
    std::string description;
};
// Any id the program does not know by name is shown as the picture model runtime.
ModelTitle model_display_title(std::string_view id);
std::string model_download_question(std::string_view id);

// "{n} MB" below a gigabyte (whole megabytes, halves up, at least 1), else "{n} GB" with one
// decimal (halves to even), a comma for the point in every language but English.
std::string format_model_size(std::uint64_t bytes);

}  // namespace models
