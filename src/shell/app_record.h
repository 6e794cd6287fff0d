#pragma once
// The program's identity, set once at start and read everywhere, and the per-user data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct AppRecord {
    std::string_view codename;
    std::string_view display_name;
    // Reverse-domain identifier; names the data folder, so it never changes between versions.
    std::string_view identity;
    std::string_view web_address;
    std::string_view short_name;
    std::string_view short_name_2;
    std::string_view logo_svg;
    // Texts the program builds at run time and keeps hidden; this build has none.
    std::optional<std::string> (*hidden_text_1)();
    std::optional<std::string> (*hidden_text_2)();
};

// This program's record.
const AppRecord& lumara_app_record();

// Stores the record once; later calls leave the first one in place.
void set_app(const AppRecord& record);
// The stored record; asking before set_app ends the process.
const AppRecord& app();
bool app_is_set();

// $XDG_DATA_HOME (or ~/.local/share) joined with the identity string; none when neither an
// absolute XDG_DATA_HOME nor HOME is known. Only computes the path.
std::optional<std::filesystem::path> app_data_dir();

// Mode of the data folder and of every folder the program makes inside it: the user's only.
inline constexpr int data_folder_mode = 0700;

// Creates `folder` (inside the data folder) and its missing parents with data_folder_mode.
bool create_data_folders(const std::filesystem::path& folder);

}  // namespace shell
