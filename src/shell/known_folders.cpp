/*
 * Works out the path of the Pictures or Documents folder. The environment gives the home and
 * configuration folders, the text of user-dirs.dirs is scanned line by line for the wanted key,
 * and a fixed name below the home folder serves when that file gives no answer.
 */
#include "shell/known_folders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/file_helpers.h"

namespace shell {
namespace fs = std::filesystem;
namespace {

// The desktop writes a few hundred bytes; a bigger file is not its list.
constexpr std::uint64_t user_dirs_read_limit = 1 << 20;

std::optional<fs::path> absolute_env(const char* name) {
    const char* v = std::getenv(name);
    // An empty value fails the second test as well, because its first character is the terminating
    // null, so it counts as unset.
    if (!v || v[0] != '/') return std::nullopt;
    return fs::path(v);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<fs::path> user_dir_in(std::string_view text, std::string_view key,
                                    const fs::path& home) {
    std::optional<fs::path> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        std::size_t i = 0;
        while (i < line.size() && is_blank(line[i])) ++i;
        // This compares a prefix only. A longer key that starts with the wanted one passes here
        // and is rejected below, where an equals sign must follow.
        if (line.substr(i, key.size()) != key) continue;
        i += key.size();
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size() || line[i] != '"') continue;
        ++i;
        bool relative = false;
        if (line.substr(i, 6) == "$HOME/") {
            relative = true;
            // Skips the slash too, which keeps the value relative; appending a value with a
            // leading slash would replace the home path.
            i += 6;
        } else if (i >= line.size() || line[i] != '/') {
            continue;
        }
        std::string value;
        while (i < line.size() && line[i] != '"') {
            // Stepping over the backslash keeps an escaped quote from ending the value: a\"b is
            // read as a"b. A backslash that is the line's last character is kept.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i++];
        }
        if (relative) {
            fs::path p = home;
            // The value "$HOME/" leaves nothing to append. Appending an empty path would add a
            // trailing slash to the home folder.
            if (!value.empty()) p /= value;
            found = p;
        } else {
            found = fs::path(value);
        }
    }
    return found;
}

std::optional<fs::path> known_folder(KnownFolder which) {
    const std::optional<fs::path> home = absolute_env("HOME");
    if (!home) return std::nullopt;
    const bool pictures = which == KnownFolder::pictures;
    const fs::path config = absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config");
    if (auto text = read_text_limited(config / "user-dirs.dirs", user_dirs_read_limit)) {
        if (auto dir =
                user_dir_in(*text, pictures ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR", *home))
            return dir;
    }
    return *home / (pictures ? "Pictures" : "Documents");
}

}  // namespace shell
