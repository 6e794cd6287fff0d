/*
 * Locates the models folder and tidies it. Applications share the folder by each leaving a list of
 * the name/version lines they need. Housekeeping writes its own list first, merges the lines of
 * the other young lists into one set, then deletes old partial files and the version folders
 * missing from that set. The set has to be complete before the first version folder goes, or a
 * version another application still uses would be lost.
 */
#include "models/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "common/files.h"
#include "models/detail/fs_util.h"
#include "models/detail/text_util.h"
#include "shell/app_record.h"

namespace models {
namespace fs = std::filesystem;
namespace {

struct Entry {
    std::string name;
    struct stat st;
};

// The entries of a folder with their own metadata (links not followed); unreadable ones skipped.
std::vector<Entry> list_folder(const fs::path& folder) {
    std::vector<Entry> out;
    // O_NOFOLLOW makes the open fail when the folder itself is a link, so the caller gets an empty
    // list and deletes nothing behind it.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return out;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // fdopendir takes over the descriptor only when it succeeds; after that closedir closes
        // it.
        close(fd);
        return out;
    }
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        Entry e;
        e.name = d->d_name;
        if (fstatat(dirfd(dir), d->d_name, &e.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        out.push_back(std::move(e));
    }
    closedir(dir);
    return out;
}

// Age of an entry, or none when its time lies in the future.
std::optional<std::chrono::nanoseconds> age_of(const struct stat& st,
                                               std::chrono::system_clock::time_point now) {
    auto mtime = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // Callers delete only what has an age, so an entry dated ahead of the clock is kept.
    if (mtime > now) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - mtime);
}

// Reads a small regular file; a link, a FIFO or a device is never opened for reading.
std::optional<std::string> read_small_file(const fs::path& path, std::uintmax_t limit) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type and size are
    // then checked on the open descriptor, so they belong to the very file that is read, even if
    // the path is replaced meanwhile.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> out;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) <= limit) {
        std::string text;
        char buf[16384];
        bool good = true;
        while (true) {
            ssize_t n = read(fd, buf, sizeof buf);
            // A signal may interrupt the read before any byte arrives; that is no failure, so it
            // is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                good = false;
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            if (text.size() > limit) {
                good = false;  // grew while being read
                break;
            }
        }
        if (good) out = std::move(text);
    }
    close(fd);
    return out;
}

}  // namespace

std::optional<fs::path> model_store_dir(std::string_view app_identity) {
    // An identity without a dot is used whole: "abc" gives "abc.models".
    std::size_t dot = app_identity.rfind('.');
    std::string_view prefix =
        dot == std::string_view::npos ? app_identity : app_identity.substr(0, dot);
    fs::path base;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty or relative value counts as unset, so the result does not depend on the working
    // directory.
    if (data_home && data_home[0] == '/') {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::nullopt;
        base = fs::path(home) / ".local" / "share";
    }
    return base / (std::string(prefix) + ".models");
}

std::optional<fs::path> model_store_dir() {
    return model_store_dir(shell::app().identity);
}

void models_folder_housekeeping() {
    if (auto folder = model_store_dir()) models_folder_housekeeping(*folder, shell::app().identity);
}

std::string catalogue_file_stem(std::string_view app_identity) {
    std::string out;
    std::size_t count = 0;
    // i counts bytes while count counts characters, so the limit of 96 holds for characters of any
    // length.
    for (std::size_t i = 0; i < app_identity.size() && count < 96; ++count) {
        unsigned char c = static_cast<unsigned char>(app_identity[i]);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
        out += keep ? static_cast<char>(c) : '_';
        // One character of any length counts once: skip the continuation bytes.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
        // The step comes from the lead byte alone: "é" (C3 A9) moves on by 2 and leaves a single
        // "_". A sequence cut off at the end may carry i past the size, which the loop condition
        // handles.
        i += len;
    }
    return out;
}

std::string catalogue_text(const std::vector<Model>& models) {
    std::string out;
    for (const Model& m : models) out += m.name + "/" + m.version + "\n";
    return out;
}

std::vector<std::string> catalogue_lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Only a carriage return before a line feed is dropped: "a\r\nb\r" gives "a" and "b\r".
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.emplace_back(line);
        if (nl == std::string_view::npos) break;
        // A text that ends in a line feed is empty after this, so "a\n" yields one line and no
        // empty one after it.
        text.remove_prefix(nl + 1);
    }
    return out;
}

void models_folder_housekeeping(const fs::path& folder, std::string_view app_identity) {
    models_folder_housekeeping(folder, app_identity, model_catalogue().models,
                               std::chrono::system_clock::now());
}

void models_folder_housekeeping(const fs::path& folder, std::string_view app_identity,
                                const std::vector<Model>& catalogue,
                                std::chrono::system_clock::time_point now) {
    // 1. Own catalogue: its modification time tells the others that this application lives.
    const fs::path catalogues = folder / ".catalogues";
    const std::string own_text = catalogue_text(catalogue);
    if (common::create_folders(catalogues).ok())
        (void)common::write_file_atomically(
            catalogues / (catalogue_file_stem(app_identity) + ".txt"), own_text);

    // 2. and 3. Every young catalogue protects the versions it lists; stale ones go.
    std::set<std::string> listed;
    // Taken from memory rather than from the file, so this application's versions stay protected
    // even when writing its list failed.
    for (auto& l : catalogue_lines(own_text)) listed.insert(std::move(l));
    for (const Entry& e : list_folder(catalogues)) {
        const fs::path path = catalogues / e.name;
        auto age = age_of(e.st, now);
        // Age is tested before type and size, so a stale list is deleted even when it is too large
        // to be read. A stale entry of another type stays but protects nothing.
        if (age && *age > catalogue_max_age) {
            if (S_ISREG(e.st.st_mode)) (void)unlink(path.c_str());
            continue;
        }
        if (!S_ISREG(e.st.st_mode) ||
            static_cast<std::uintmax_t>(e.st.st_size) > catalogue_max_bytes)
            continue;
        auto text = read_small_file(path, catalogue_max_bytes);
        if (!text || !valid_utf8(*text)) continue;
        for (auto& l : catalogue_lines(*text)) listed.insert(std::move(l));
    }

    // 4. Leftover downloads.
    const fs::path partial = folder / ".partial";
    for (const Entry& e : list_folder(partial)) {
        auto age = age_of(e.st, now);
        // Writing renews the modification time, so a partial file that another process is still
        // filling stays young and is kept.
        if (age && *age > partial_max_age && S_ISREG(e.st.st_mode))
            (void)unlink((partial / e.name).c_str());
    }

    // 5. Version folders of our models that nobody lists any more.
    for (const Model& m : catalogue) {
        // Only folders of models in the given catalogue are looked into; those of other models are
        // left alone.
        const fs::path model_folder = folder / m.name;
        for (const Entry& e : list_folder(model_folder)) {
            // The metadata is that of the entry itself, so a link to a folder is not a directory
            // here and stays. A name that is not UTF-8 stays too.
            if (!S_ISDIR(e.st.st_mode) || !valid_utf8(e.name)) continue;
            if (listed.count(m.name + "/" + e.name)) continue;
            (void)remove_tree(model_folder / e.name);
        }
    }
}

}  // namespace models
