#pragma once
// The user's Pictures and Documents folders, where the open and save dialogs start: the
// desktop's names for them in user-dirs.dirs, else the usual folders in the home folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace shell {

enum class KnownFolder { pictures, documents };

// XDG_PICTURES_DIR or XDG_DOCUMENTS_DIR from user-dirs.dirs in $XDG_CONFIG_HOME (when absolute,
// else ~/.config), else ~/Pictures or ~/Documents. None without an absolute HOME. Only computes
// the path: the folder need not exist.
std::optional<std::filesystem::path> known_folder(KnownFolder which);

// The folder `key` (such as "XDG_PICTURES_DIR") names in the text of a user-dirs.dirs file, read
// as the desktop's own lookup reads it: lines `KEY="$HOME/sub"` or `KEY="/absolute"`, the last
// one wins, a backslash takes the next character as it stands, anything else is skipped. A
// desktop that turned a folder off names the home folder itself, and so does this.
std::optional<std::filesystem::path> user_dir_in(std::string_view text, std::string_view key,
                                                 const std::filesystem::path& home);

}  // namespace shell
