#include "shell/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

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

template <class Buffer>
common::Result<Buffer, JournalError> read_limited(const fs::path& p, std::uint64_t limit) {
    auto sys = [&](std::string_view what, int e) {
        return common::err(JournalError::io(
            common::system_error_text(std::string(what) + " " + p.string(), e), e));
    };
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return sys("open", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return sys("read the size of", errno);
    std::uint64_t size = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    if (size > limit)
        return common::err(
            JournalError::over_limit(p.string() + " is " + std::to_string(size) + " bytes"));
    Buffer buf;
    try {
        buf.resize(size);
    } catch (const std::bad_alloc&) {
        return common::err(JournalError::over_limit("does not fit in memory"));
    } catch (const std::length_error&) {
        return common::err(JournalError::over_limit("does not fit in memory"));
    }
    // The size was only a hint: the file may have shrunk or grown since fstat.
    const std::uint64_t cap = limit + 1;
    std::uint64_t have = 0;
    for (;;) {
        if (have == buf.size()) {
            if (have >= cap) break;
            std::uint64_t grow =
                std::min<std::uint64_t>(cap - have, std::max<std::uint64_t>(have, 4096));
            try {
                buf.resize(have + grow);
            } catch (const std::bad_alloc&) {
                return common::err(JournalError::over_limit("does not fit in memory"));
            }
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
