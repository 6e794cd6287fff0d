#pragma once
// The desktop's own list of recently used files: the freedesktop "recently-used.xbel" in
// $XDG_DATA_HOME, which file managers and open dialogs show.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace shell {

// "file://" and the absolute path with every byte outside the URI's unreserved set and "/"
// percent-encoded.
std::string file_uri(const std::filesystem::path& absolute);

// The list text after recording a use of `uri` by this program at `now`: an existing entry gets
// new modified and visited times, a new one is added before the end. None when `existing` is
// not a list this code can edit safely (it is then left alone).
std::optional<std::string> xbel_with_use(std::optional<std::string_view> existing,
                                         std::string_view uri, std::string_view mime_type,
                                         std::chrono::system_clock::time_point now);

// Records `path` (made absolute) in the desktop's list under `xdg_data_home`; the file is
// replaced atomically. A list that cannot be read or edited safely is left unchanged.
common::Status<> add_to_system_recent_files(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& xdg_data_home);

// $XDG_DATA_HOME when absolute, else ~/.local/share; none without either.
std::optional<std::filesystem::path> xdg_data_home();

}  // namespace shell
