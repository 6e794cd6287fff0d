/*
 * Checks a model's files on disk against the sizes and SHA-256 checksums in the catalogue, and
 * deletes model folders. A file that matches is recorded under its path and checksum, which spares
 * later checks the hashing. Deleting a folder also drops the records below it, so files downloaded
 * there afterwards are hashed anew. The records are shared by the whole process and guarded by one
 * mutex, which is not held while files are read or removed.
 */
#include "models/verify.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "models/detail/fs_util.h"

namespace models {
namespace fs = std::filesystem;
namespace {

// Each pair is a path and the checksum it matched. When the catalogue names a new checksum for the
// same path, the old pair does not match and the file is hashed again.
struct VerifiedFiles {
    std::mutex lock;
    // Paths in lexically normal form, so "a//b" and "a/./b" are one path.
    std::set<std::pair<std::string, std::string>> pairs;
};

// Allocated and not freed, so code still running during process exit cannot meet a destroyed mutex
// or set.
VerifiedFiles& verified() {
    static VerifiedFiles* v = new VerifiedFiles;  // lives until the process ends
    return *v;
}

// Works on the text alone: symbolic links are not resolved and a relative path is not made
// absolute, so those spellings get separate records.
std::string key_of(const fs::path& p) {
    return p.lexically_normal().string();
}

// True when `p` lies at or below `prefix`, compared component by component.
bool under(const fs::path& p, const fs::path& prefix) {
    // Comparing components rather than characters keeps "/m/ab" from counting as below "/m/a".
    auto pi = p.begin();
    for (auto qi = prefix.begin(); qi != prefix.end(); ++qi, ++pi) {
        if (qi->empty()) continue;  // trailing separator
        if (pi == p.end() || *pi != *qi) return false;
    }
    return true;
}

}  // namespace

// The high half of a byte comes first: 0xa3 gives digits 10 and 3, written "a3". The caller must
// supply 32 readable bytes.
std::string hex_digest(const unsigned char* digest32) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (int i = 0; i < 32; ++i) {
        out[2 * i] = digits[digest32[i] >> 4];
        out[2 * i + 1] = digits[digest32[i] & 15];
    }
    return out;
}

// The descriptor stays open and belongs to the caller; its read position ends up wherever reading
// stopped.
common::Result<std::string, std::string> sha256_of_fd(int fd) {
    std::vector<unsigned char> buf(1 << 20);
    crypto_hash_sha256_state st;
    crypto_hash_sha256_init(&st);
    while (true) {
        ssize_t n = read(fd, buf.data(), buf.size());
        // A signal interrupted the read before it took any bytes, so trying again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return common::err(errno_text(errno));
        if (n == 0) break;
        crypto_hash_sha256_update(&st, buf.data(), static_cast<unsigned long long>(n));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&st, digest);
    return hex_digest(digest);
}

fs::path model_file_path(const fs::path& folder, const Model& model, const ModelFile& file) {
    return folder / model.name / model.version / file.name;
}

bool model_file_present(const fs::path& folder, const Model& model, const ModelFile& file) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link fails the regular-file test below. A
    // failing call, for whatever reason, counts as not present.
    if (lstat(model_file_path(folder, model, file).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == file.size;
}

void remember_verified_file(const fs::path& path, std::string_view sha256) {
    auto& v = verified();
    std::lock_guard g(v.lock);
    v.pairs.emplace(key_of(path), std::string(sha256));
}

bool is_verified_file(const fs::path& path, std::string_view sha256) {
    auto& v = verified();
    std::lock_guard g(v.lock);
    return v.pairs.count({key_of(path), std::string(sha256)}) > 0;
}

// Stops at the first file that fails. Files matched before it stay recorded, so a repeated check
// goes straight past their hashing. A model with no files for this computer is an error, not an
// empty success.
common::Result<std::vector<fs::path>, ModelError> verify_model_files(const fs::path& folder,
                                                                     const Model& model) {
    auto files = model_files_for_this_computer(model.files);
    if (files.empty()) return common::err(ModelError::not_for_this_computer(model.id));
    std::vector<fs::path> out;
    for (const ModelFile* f : files) {
        fs::path path = model_file_path(folder, model, *f);
        if (!model_file_present(folder, model, *f))
            return common::err(ModelError::not_installed(model.id));
        // A recorded pair skips the hashing, but the presence and size test above has still been
        // made.
        if (is_verified_file(path, f->sha256)) {
            out.push_back(std::move(path));
            continue;
        }
        // The checked file is the one opened: a link swapped in after the presence test is
        // refused, and a file of another length is not the file the catalogue names.
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return common::err(ModelError::io(errno_text(errno)));
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_size) != f->size) {
            close(fd);
            return common::err(ModelError::not_installed(model.id));
        }
        auto digest = sha256_of_fd(fd);
        // Closed before the result is looked at, so the failure returns below do not leak the
        // descriptor.
        close(fd);
        if (!digest) return common::err(ModelError::io(digest.error()));
        // A plain text comparison, so the catalogue's checksum has to be in lower-case
        // hexadecimal. This is the error kind on which discard_damaged_model deletes the folder;
        // read errors do not lead there.
        if (*digest != f->sha256) return common::err(ModelError::damaged(f->name));
        remember_verified_file(path, f->sha256);
        out.push_back(std::move(path));
    }
    return out;
}

common::Status<ModelError> delete_model_folder(const fs::path& folder, std::string_view name) {
    // Only a plain name below the models folder: never "..", a nested path or the folder itself.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return common::err(ModelError::io("not a model folder name"));
    const fs::path target = folder / std::string(name);
    // Tells a folder that was not there, which counts as success, from a removal that failed.
    bool missing = false;
    auto removed = remove_tree(target, &missing);
    if (!removed && !missing) return common::err(ModelError::io(removed.error()));
    // The recorded paths are in normal form, so the prefix must be too or nothing would match.
    const fs::path prefix = target.lexically_normal();
    auto& v = verified();
    std::lock_guard g(v.lock);
    // Drops the records of every version under the name. Deleting "a" in "/m" forgets "/m/a/1/x"
    // and keeps "/m/ab/1/x". erase returns the next iterator, so the loop goes on after a removal.
    for (auto it = v.pairs.begin(); it != v.pairs.end();)
        it = under(fs::path(it->first), prefix) ? v.pairs.erase(it) : std::next(it);
    return common::ok();
}

}  // namespace models
