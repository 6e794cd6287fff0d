#pragma once
// Removal of leftover update folders: "<short name>-update-" and 16 hexadecimal digits, in the
// user's own temporary folder, at least 600 seconds old.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace shell::update {

inline constexpr std::chrono::seconds leftover_min_age{600};

// The user's own temporary folder: $TMPDIR, else $XDG_RUNTIME_DIR, each only when it is an
// absolute path to a real folder (not a link) owned by this user that nobody else may write
// to. A shared folder such as /tmp is never used: anyone could plant a matching name there.
std::optional<std::filesystem::path> user_temp_folder();

// "<prefix>" followed by exactly 16 of 0-9, a-f, A-F.
bool is_leftover_update_name(std::string_view name, std::string_view prefix);

// Deletes every leftover update folder in `folder`: a matching name, a real folder (links are
// neither followed nor deleted) owned by this user, last modified at least leftover_min_age
// before `now` and not after it. The deletion never follows a link inside either. Failures are
// skipped. Returns how many folders went.
std::size_t remove_old_update_files_in(const std::filesystem::path& folder, std::string_view prefix,
                                       std::chrono::system_clock::time_point now);

// The start-up clean-up: user_temp_folder(), the application's short name, the system clock.
// Logs nothing, reports nothing.
void remove_old_update_files();

}  // namespace shell::update
