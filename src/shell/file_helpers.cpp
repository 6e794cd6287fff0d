#include "shell/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "common/files.h"
#include "common/utf8.h"

namespace shell {
namespace fs = std::filesystem;

std::optional<std::string> file_extension(const fs::path& p) {
    std::string name = p.filename().string();
    if (name.empty() || name == "..") return std::nullopt;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

std::string file_stem(const fs::path& p) {
    std::string name = p.filename().string();
    auto ext = file_extension(p);
    if (!ext) return name;
    return name.substr(0, name.size() - ext->size() - 1);
}

fs::path backup_file_path(const fs::path& p) {
    std::string stem = common::utf8_lossy(file_stem(p));
    auto ext = file_extension(p);
    std::string name = ext ? stem + ".bak." + *ext : stem + ".bak";
    return p.parent_path() / name;
}

namespace {

// Only a plain file has an end: a pipe, a terminal or a device such as /dev/zero would block the
// open or feed the read forever.
std::optional<JournalError> refuse_irregular(const fs::path& p, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return JournalError::io(p.string() + " is not a regular file");
}

// Grows `buf` to `size` bytes taking exactly that much memory, never the doubling a vector's
// growth may ask for.
template <class Buffer>
bool grow_exactly(Buffer& buf, std::uint64_t size) {
    try {
        if (size > buf.capacity()) buf.reserve(std::size_t(size));
        buf.resize(std::size_t(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

template <class Buffer>
common::Result<Buffer, JournalError> read_limited(const fs::path& p, std::uint64_t limit) {
    auto sys = [&](std::string_view what, int e) {
        return common::err(JournalError::io(
            common::system_error_text(std::string(what) + " " + p.string(), e), e));
    };
    // Looked at before the open, which a pipe without a writer would block and a device may
    // answer with side effects; looked at again once open, since the name may have changed hands.
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return sys("open", errno);
    if (auto e = refuse_irregular(p, st)) return common::err(std::move(*e));
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return sys("open", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) return sys("read the size of", errno);
    if (auto e = refuse_irregular(p, st)) return common::err(std::move(*e));
    std::uint64_t size = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    if (size > limit)
        return common::err(
            JournalError::over_limit(p.string() + " is " + std::to_string(size) + " bytes"));
    Buffer buf;
    if (!grow_exactly(buf, size))
        return common::err(JournalError::over_limit("does not fit in memory"));
    // The size was only a hint: the file may have shrunk or grown since fstat.
    const std::uint64_t cap = limit + 1;
    std::uint64_t have = 0;
    for (;;) {
        if (have == buf.size()) {
            if (have >= cap) break;
            std::uint64_t grow =
                std::min<std::uint64_t>(cap - have, std::max<std::uint64_t>(have, 4096));
            if (!grow_exactly(buf, have + grow))
                return common::err(JournalError::over_limit("does not fit in memory"));
        }
        ssize_t n = ::read(fd, reinterpret_cast<char*>(buf.data()) + have, buf.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return sys("read", errno);
        }
        if (n == 0) break;
        have += std::uint64_t(n);
    }
    if (have > limit) return common::err(JournalError::over_limit(p.string() + " grew while read"));
    buf.resize(have);
    return buf;
}

}  // namespace

common::Result<std::vector<std::uint8_t>, JournalError> read_file_limited(const fs::path& p,
                                                                          std::uint64_t limit) {
    return read_limited<std::vector<std::uint8_t>>(p, limit);
}

common::Result<std::string, JournalError> read_text_limited(const fs::path& p,
                                                            std::uint64_t limit) {
    return read_limited<std::string>(p, limit);
}

bool is_openable_image_path(const fs::path& p) {
    auto ext = file_extension(p);
    if (!ext || !common::is_valid_utf8(*ext)) return false;
    for (std::string_view e : openable_extensions) {
        if (e.size() != ext->size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < e.size() && same; ++i) {
            char c = (*ext)[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            same = c == e[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace shell
