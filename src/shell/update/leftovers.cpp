/*
 * Deletes old folders with the update name pattern from the user's private temporary folder,
 * working relative to open descriptors. remove_old_update_files() finds the folder and passes it
 * to remove_old_update_files_in(), which checks name, type, owner and age of each entry, then has
 * empty_folder() clear the inside, since a folder can be removed only when empty. A failure at one
 * entry leaves that entry in place and the walk continues.
 */
#include "shell/update/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/utf8.h"
#include "shell/app_record.h"

namespace shell::update {
namespace {

// Deeper trees are left alone: each level holds one descriptor open.
constexpr int max_depth = 64;

// lstat() looks at the last path component itself, so a link is refused even when it leads to a
// suitable folder. Mode 0755 passes; 0775 fails on the group write bit.
bool private_folder(const char* path) {
    if (!path || path[0] != '/') return false;
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Empties the folder open as `dir` (which it takes over) without following any link.
bool empty_folder(int dir, int depth) {
    // On success the stream owns `dir`, which stays usable for the calls below until closedir()
    // closes it; on failure it must be closed by hand.
    DIR* d = ::fdopendir(dir);
    if (!d) {
        ::close(dir);
        return false;
    }
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // A folder at the depth limit is not opened; the -1 counts as a failure, so the
            // folders above it stay as well.
            const int sub =
                depth < max_depth
                    ? ::openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1;
            if (sub < 0 || !empty_folder(sub, depth + 1) ||
                ::unlinkat(dir, e->d_name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(dir, e->d_name, 0) != 0) {
            ok = false;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

std::optional<std::filesystem::path> user_temp_folder() {
    for (const char* var : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const char* v = std::getenv(var);
        if (private_folder(v)) return std::filesystem::path(v);
    }
    return std::nullopt;
}

bool is_leftover_update_name(std::string_view name, std::string_view prefix) {
    if (!common::is_valid_utf8(name) || !name.starts_with(prefix) ||
        name.size() != prefix.size() + 16)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::size_t remove_old_update_files_in(const std::filesystem::path& folder, std::string_view prefix,
                                       std::chrono::system_clock::time_point now) {
    const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0) return 0;
    DIR* d = ::fdopendir(top);
    if (!d) {
        ::close(top);
        return 0;
    }
    const auto now_s =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    std::size_t removed = 0;
    while (dirent* e = ::readdir(d)) {
        if (!is_leftover_update_name(e->d_name, prefix)) continue;
        struct stat st {};
        if (::fstatat(top, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // With `now` at 1000, a time of 400 gives an age of 600 and qualifies, 401 gives 599 and
        // does not, and 1001 lies ahead and is skipped.
        if (st.st_mtime > now_s || now_s - st.st_mtime < leftover_min_age.count()) continue;
        // O_NOFOLLOW: a folder swapped for a link since the check is not entered.
        const int dir = ::openat(top, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        // Device and inode must match the entry checked above, so the folder emptied is the one
        // whose owner and age were tested.
        struct stat opened {};
        if (::fstat(dir, &opened) != 0 || opened.st_ino != st.st_ino ||
            opened.st_dev != st.st_dev) {
            ::close(dir);
            continue;
        }
        if (empty_folder(dir, 1) && ::unlinkat(top, e->d_name, AT_REMOVEDIR) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

void remove_old_update_files() {
    const auto folder = user_temp_folder();
    if (!folder) return;
    remove_old_update_files_in(*folder, std::string(app().short_name) + "-update-",
                               std::chrono::system_clock::now());
}

}  // namespace shell::update
