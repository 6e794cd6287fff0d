/*
 * Makes a nameless temporary file in the first folder that accepts one, then moves blocks to and
 * from it at explicit offsets. ScratchFile::open and folder_for walk the same candidate list, but
 * only open creates missing folders. The resulting object owns the descriptor, and as the file
 * keeps no name, closing that descriptor is what frees its disk space.
 */
#include "raster/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/files.h"

namespace raster {

namespace {

common::Result<int> open_in(const std::filesystem::path& folder, bool create) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (!create) return common::err(std::string(std::strerror(ENOENT)));
        auto made = common::create_folders(folder, 0700);
        if (!made.ok()) return common::err(made.error());
    }
    int fd = -1;
#ifdef O_TMPFILE
    // The path here names the folder, not a file. A kernel that does not know O_TMPFILE sees an
    // attempt to open a directory for writing, hence EISDIR among the errors that lead to the
    // fallback.
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // File systems without unnamed files fall back to a name that is unlinked at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return common::err(std::string(std::strerror(errno)));
#endif
    std::string tmpl = (folder / ".tmpXXXXXX").string();
    // mkostemp overwrites the six X characters in place, so it needs a writable copy that ends in
    // a null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return common::err(std::string(std::strerror(errno)));
    ::fchmod(fd, 0600);
    ::unlink(buf.data());
    return fd;
}

}  // namespace

namespace {

// Where a scratch file may go, in order, each with whether it is made when missing: a given
// folder and the cache folders are; $TMPDIR and /tmp are only used.
std::vector<std::pair<std::filesystem::path, bool>> candidates_for(
    const std::optional<std::filesystem::path>& folder) {
    std::vector<std::pair<std::filesystem::path, bool>> candidates;
    // A given folder is the sole candidate, so a failure there is reported instead of the file
    // landing somewhere else.
    if (folder) {
        candidates.emplace_back(*folder, true);
    } else {
        if (const char* t = std::getenv("TMPDIR"); t && *t) candidates.emplace_back(t, false);
        if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c)
            candidates.emplace_back(c, true);
        if (const char* h = std::getenv("HOME"); h && *h)
            candidates.emplace_back(std::filesystem::path(h) / ".cache", true);
        // Added unconditionally, so the list is never empty, which folder_for's back() relies on.
        candidates.emplace_back("/tmp", false);
    }
    return candidates;
}

}  // namespace

common::Result<std::unique_ptr<ScratchFile>> ScratchFile::open(
    const std::optional<std::filesystem::path>& folder) {
    std::string last = "no folder for the scratch file";
    for (const auto& [c, create] : candidates_for(folder)) {
        auto fd = open_in(c, create);
        if (fd.ok()) return std::unique_ptr<ScratchFile>(new ScratchFile(*fd, c));
        // Each failure replaces the one before: the caller sees the error of the last candidate
        // tried.
        last = fd.error();
    }
    return common::err(last);
}

std::filesystem::path ScratchFile::folder_for(const std::optional<std::filesystem::path>& folder) {
    const auto candidates = candidates_for(folder);
    std::error_code ec;
    for (const auto& [c, create] : candidates)
        if (std::filesystem::is_directory(c, ec)) return c;
    return candidates.back().first;
}

ScratchFile::~ScratchFile() {
    ::close(fd_);
}

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped: of 10000
// bytes with 4096 taken, 5904 remain at offset + 4096. After a false return, part of the data may
// already be written.
bool ScratchFile::write_at(std::uint64_t offset, const std::uint8_t* data, std::uint64_t length) {
    while (length > 0) {
        ssize_t n = ::pwrite(fd_, data, length, off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress without an error would otherwise repeat forever.
        if (n == 0) return false;
        data += n;
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    return true;
}

// On failure the front of `data` may already be overwritten.
bool ScratchFile::read_at(std::uint64_t offset, std::uint8_t* data, std::uint64_t length) {
    while (length > 0) {
        ssize_t n = ::pread(fd_, data, length, off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;  // early end of file
        data += n;
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    return true;
}

bool ScratchFile::truncate(std::uint64_t length) {
    return ::ftruncate(fd_, off_t(length)) == 0;
}

// A failed fstat gives 0, the same as an empty file.
std::uint64_t ScratchFile::length() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return std::uint64_t(st.st_size);
}

}  // namespace raster
