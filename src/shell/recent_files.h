#pragma once
// The recent documents, most recent first, and their store "recent.json".
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace shell {

inline constexpr std::size_t recent_files_max = 20;

using RecentList = std::vector<std::filesystem::path>;

// Equal when their components are equal one by one: doubled and trailing separators do not
// matter, every character (letter case included) does.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Puts `path` first (canonical when the file system can resolve it, else as given), drops
// every other entry equal to it and keeps at most min(limit, 20) entries.
void recent_files_add(RecentList& list, const std::filesystem::path& path, std::size_t limit);

// Drops every entry equal to `path`.
void recent_files_remove(RecentList& list, const std::filesystem::path& path);

// The stored paths of "recent.json" in stored order; the key "paths" is required.
common::Result<std::vector<std::string>> read_recent_files(std::string_view text);
// The pretty file text; fails when a path is not valid UTF-8 text.
common::Result<std::string> write_recent_files_json(const RecentList& list);

// Writes "recent.json" into the data folder; a failure leaves the previous file.
common::Status<> save_recent_files(const RecentList& list,
                                   const std::optional<std::filesystem::path>& data_folder);

}  // namespace shell
