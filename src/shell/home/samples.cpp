/*
 * Copies a built-in sample picture into a folder beside earlier copies, and finds such a copy
 * again later. The copying reduces the given name to its last component, splits it into stem and
 * extension, and tries numbered candidates up to 999 until one can be created: a single file or,
 * when the sample has companions, a folder for them all. The search splits names by the same rule,
 * so it recognises the numbered file names that the copying produces.
 */
#include "shell/home/samples.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/utf8.h"
#include "shell/app_record.h"

namespace fs = std::filesystem;

namespace shell::home {
namespace {

std::string system_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

std::string system_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

// Writes everything; on failure the error number, with the file already closed.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
    // One write may take fewer bytes than asked, so done marks where the next call resumes. An
    // empty span skips the loop and leaves an empty file.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The error is kept before close, which may set errno itself. A write of zero bytes
            // sets no errno, so EIO stands in for it.
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            return e;
        }
        done += std::size_t(n);
    }
    // Some file systems report a failed write no earlier than close, so its result counts as part
    // of the writing.
    if (::close(fd) != 0) return errno;
    return 0;
}

common::Status<> write_file(const fs::path& path, std::span<const std::uint8_t> bytes, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0) return common::err(system_text(errno));
    if (int e = write_all(fd, bytes)) {
        ::unlink(path.c_str());
        return common::err(system_text(e));
    }
    return common::Ok{};
}

std::string sample_file_name(std::string_view name) {
    // "a/b.jpg" gives "b.jpg"; a name ending in "/" gives an empty string, which the callers
    // reject.
    return fs::path(std::string(name)).filename().string();
}

std::string candidate(const std::string& stem, int i, const std::optional<std::string>& ext) {
    std::string name = i == 1 ? stem : stem + " " + std::to_string(i);
    if (ext) name += "." + *ext;
    return name;
}

}  // namespace

std::optional<fs::path> samples_folder_path() {
    if (!app_is_set()) return std::nullopt;
    std::optional<fs::path> data = app_data_dir();
    if (!data) return std::nullopt;
    return *data / "samples";
}

StemAndExtension split_file_name(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // "a.tar.gz" splits into "a.tar" and "gz". "name." gets an empty extension, which differs from
    // none: candidate() then puts the dot back.
    if (name == ".." || dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

common::Result<fs::path> copy_sample_to_samples_dir(const SamplePicture& sample,
                                                    const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return common::err(system_text(ec));
    const std::string name = sample_file_name(sample.file_name);
    if (name.empty()) return common::err("a sample needs a file name");
    StemAndExtension parts = split_file_name(name);
    if (!common::is_valid_utf8(parts.stem)) parts.stem = "Sample";
    if (parts.extension && !common::is_valid_utf8(*parts.extension)) parts.extension.reset();

    if (sample.companions.empty()) {
        for (int i = 1; i <= 999; ++i) {
            const fs::path path = folder / candidate(parts.stem, i, parts.extension);
            // O_EXCL makes the test for a free name and the creation one step, so a file that
            // appears in between is not overwritten. EEXIST alone leads on to the next number.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return common::err(system_text(errno));
            }
            if (int e = write_all(fd, sample.contents)) {
                ::unlink(path.c_str());
                return common::err(system_text(e));
            }
            return path;
        }
        return common::err("no free name for the sample");
    }

    for (int i = 1; i <= 999; ++i) {
        const fs::path dir = folder / candidate(parts.stem, i, std::nullopt);
        // For a folder that already exists the call answers false without setting ec, so the
        // return value is what tells whether this folder is new.
        if (!fs::create_directory(dir, ec) || ec) continue;
        for (const SampleFile& c : sample.companions) {
            const std::string cname = sample_file_name(c.file_name);
            if (cname.empty()) return common::err("a companion needs a file name");
            LUMARA_TRY(write_file(dir / cname, c.contents, O_CREAT | O_TRUNC));
        }
        // The sample comes after its companions, so once a file stands under its name they are
        // already beside it.
        LUMARA_TRY(write_file(dir / name, sample.contents, O_CREAT | O_TRUNC));
        return dir / name;
    }
    return common::err("no free name for the sample");
}

std::optional<fs::path> find_file_by_stem_prefix(std::string_view stem,
                                                 const std::optional<std::string>& extension,
                                                 const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the answer repeatable. The order is by
    // bytes, not by number: "Portrait 10.jpg" comes before "Portrait 2.jpg", and both before
    // "Portrait.jpg", because a space sorts before a dot.
    std::sort(names.begin(), names.end());
    for (const fs::path& p : names) {
        const std::string file = p.filename().string();
        if (!common::is_valid_utf8(file)) continue;
        StemAndExtension parts = split_file_name(file);
        if (parts.extension != extension) continue;
        std::string_view s = parts.stem;
        if (!s.starts_with(stem)) continue;
        std::string_view rest = s.substr(stem.size());
        if (rest.empty()) return p;
        // For the stem "Portrait", "Portrait 2" leaves " 2" and matches, while "Portraits" leaves
        // "s" and "Portrait " leaves a lone space, and neither does.
        if (rest.size() >= 2 && rest[0] == ' ' &&
            std::all_of(rest.begin() + 1, rest.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace shell::home
