#pragma once
// Where the models folder is, its catalogue files, and the housekeeping run once at start-up.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/catalogue.h"

namespace models {

// $XDG_DATA_HOME (else $HOME/.local/share) joined with the identity string cut before its last
// dot and ".models": "com.orvane.corvel" gives ".../com.orvane.models". None when neither
// variable gives an absolute folder. Nothing is created.
std::optional<std::filesystem::path> model_store_dir(std::string_view app_identity);

// The same for this program's identity (the application record must be set).
std::optional<std::filesystem::path> model_store_dir();

// The identity string with every character but ASCII letters, digits, "-" and "." made "_",
// cut after 96 characters.
std::string catalogue_file_stem(std::string_view app_identity);

// One line "name/version\n" per model, in catalogue order.
std::string catalogue_text(const std::vector<Model>& models);

// Lines split at line feeds, one carriage return before each dropped, a last line without a
// line feed kept, none for an empty text.
std::vector<std::string> catalogue_lines(std::string_view text);

inline constexpr std::chrono::seconds catalogue_max_age{10368000};  // 120 days
inline constexpr std::chrono::seconds partial_max_age{86400};       // 1 day
inline constexpr std::uintmax_t catalogue_max_bytes = 65536;

// Writes this application's catalogue file, deletes stale catalogue files and leftover
// partial downloads, and removes version folders of this catalogue's models that no young
// catalogue lists. Errors are ignored; links are never followed or removed.
void models_folder_housekeeping(const std::filesystem::path& folder, std::string_view app_identity);

// For this program: the models folder, when there is one, with this program's identity.
void models_folder_housekeeping();

// The same with the catalogue and the current time given (tests use fake times).
void models_folder_housekeeping(const std::filesystem::path& folder, std::string_view app_identity,
                                const std::vector<Model>& catalogue,
                                std::chrono::system_clock::time_point now);

}  // namespace models
