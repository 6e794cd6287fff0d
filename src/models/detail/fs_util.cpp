/*
 * Deletes a folder tree through open directory descriptors, so that a step below the top acts on
 * the folder actually opened and not on a path resolved again. remove_tree decides what sits at
 * the path, hands an open descriptor to remove_inside, and removes the emptied folder itself last.
 * remove_inside calls itself for subfolders and passes errno values up, which errno_text turns
 * into text.
 */
#include "models/detail/fs_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace models {
namespace {

// Folders nested deeper than this are left in place rather than risk running out of
// descriptors or stack on a hostile tree.
constexpr int max_depth = 64;

int remove_inside(int folder_fd, int depth) {
    if (depth > max_depth) return ELOOP;
    DIR* dir = fdopendir(folder_fd);
    if (!dir) {
        int e = errno;
        close(folder_fd);
        return e;
    }
    // The names are read in full before anything is deleted, because readdir gives no firm promise
    // about entries removed while it is still walking the folder.
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        names.emplace_back(d->d_name);
    }
    int result = 0;
    int fd = dirfd(dir);
    for (const std::string& n : names) {
        struct stat st;
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // The first error is kept and the loop goes on, so as much as possible is removed.
            // ENOENT counts as done: the entry is already gone.
            if (errno != ENOENT && !result) result = errno;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                if (!result) result = errno;
                continue;
            }
            int r = remove_inside(sub, depth + 1);
            if (r && !result) result = r;
            if (unlinkat(fd, n.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !result)
                result = errno;
        } else if (unlinkat(fd, n.c_str(), 0) != 0 && errno != ENOENT && !result) {
            result = errno;
        }
    }
    closedir(dir);
    return result;
}

}  // namespace

std::string errno_text(int errnum) {
    char buf[256];
    // The GNU strerror_r may return its own text and leave buf untouched, so the returned pointer
    // is used.
    return std::string(strerror_r(errnum, buf, sizeof buf));
}

common::Status<> remove_tree(const std::filesystem::path& path, bool* missing) {
    if (missing) *missing = false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        int e = errno;
        if (missing) *missing = e == ENOENT;
        return common::err(errno_text(e));
    }
    if (S_ISLNK(st.st_mode)) {
        if (unlink(path.c_str()) != 0) return common::err(errno_text(errno));
        return common::ok();
    }
    if (!S_ISDIR(st.st_mode)) return common::err(errno_text(ENOTDIR));
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return common::err(errno_text(errno));
    // fdopendir in remove_inside takes over fd, and closedir there closes it, so there is no close
    // here.
    if (int r = remove_inside(fd, 0)) return common::err(errno_text(r));
    if (rmdir(path.c_str()) != 0) return common::err(errno_text(errno));
    return common::ok();
}

}  // namespace models
