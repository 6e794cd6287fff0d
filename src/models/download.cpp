/*
 * Brings the missing files of a model, and of the model it needs, into the models folder.
 * download_model_files builds the work list and takes the files one at a time; fetch_one streams
 * each into a partial file while hashing it, and the file is renamed to its final place after its
 * size and checksum match. The job is shared throughout: it carries the cancel request in and the
 * progress out. The first failure ends the call, and files already in place stay there.
 */
#include "models/download.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/files.h"
#include "models/detail/fs_util.h"
#include "models/verify.h"
#include "shell/update/download_error.h"

namespace models {
namespace fs = std::filesystem;
using shell::update::UpdateError;

namespace {

// Progress and cancellation are handled once per piece, so this bounds the work between two
// checks. A body block of 150000 bytes is taken as 65536, 65536 and 18928.
constexpr std::size_t piece_bytes = 65536;

// Why one file failed; turned into the call's error at the end.
struct PairFailure {
    enum class Kind { not_https, status, network, file, size, checksum, cancelled } kind;
    std::string text;
    // Set for Kind::status alone; text is likewise filled just for the network and file kinds.
    std::uint16_t status = 0;
};

ModelError to_error(const PairFailure& f, const ModelFile& file) {
    switch (f.kind) {
        case PairFailure::Kind::not_https:
            return ModelError::download(UpdateError::not_https().display());
        case PairFailure::Kind::status:
            return ModelError::download(UpdateError::http_status(f.status).display());
        case PairFailure::Kind::network:
            return ModelError::download(UpdateError::network(f.text).display());
        case PairFailure::Kind::file:
            return ModelError::download(UpdateError::file(f.text).display());
        // A wrong size and a wrong checksum mean the same to the caller: the content is not the
        // file the manifest describes.
        case PairFailure::Kind::size:
        case PairFailure::Kind::checksum:
            return ModelError::damaged(file.name);
        case PairFailure::Kind::cancelled:
            return ModelError::cancelled();
    }
    return ModelError::download(f.text);
}

// Writes all of `data`, repeating interrupted writes.
std::optional<std::string> write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno_text(errno);
        // Without this, a write that accepts nothing would repeat forever, as n would not shrink.
        if (w == 0) return "failed to write whole buffer";
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return std::nullopt;
}

// Both pointers are borrowed from the caller's model or catalogue, which must stay unchanged
// during the download. The model is kept because its name and version form the address and the
// paths.
struct Pair {
    const Model* model;
    const ModelFile* file;
};

// One file: the transfer into its partial file, the checks, the flush. The partial file is
// deleted on every failure.
std::optional<PairFailure> fetch_one(const fs::path& partial, const std::string& address,
                                     const ModelFile& file, const shell::update::HttpAgent& agent,
                                     Job& job, JobEventSender& events, std::uint64_t finished,
                                     float total) {
    using Kind = PairFailure::Kind;
    // The file is opened at the first body data, so a request that fails before then creates
    // nothing on disk.
    int fd = -1;
    std::uint64_t received = 0;
    // Set inside the body callback, this outlives the transfer and takes precedence over what the
    // agent reports afterwards, so the real reason is not replaced by a general transfer error.
    std::optional<PairFailure> failure;
    crypto_hash_sha256_state sha;
    crypto_hash_sha256_init(&sha);

    shell::update::HttpRequest request;
    request.on_body = [&](std::string_view data) {
        if (failure) return false;
        if (fd < 0) {
            // Create-new: a file of this name that appeared meanwhile is not ours to write into.
            fd =
                ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                failure = PairFailure{Kind::file, errno_text(errno)};
                return false;
            }
        }
        while (!data.empty()) {
            std::string_view piece = data.substr(0, piece_bytes);
            data.remove_prefix(piece.size());
            received += piece.size();
            // The check comes before the write, so a server that sends too much cannot fill the
            // disk: with a size of 100, the piece that brings the count to 101 is refused whole.
            if (received > file.size) {
                failure = PairFailure{Kind::size, {}};
                return false;
            }
            // The hash covers the same bytes in the same order as the writes, so the file need not
            // be read again for the check.
            crypto_hash_sha256_update(&sha, reinterpret_cast<const unsigned char*>(piece.data()),
                                      piece.size());
            if (auto e = write_all(fd, piece.data(), piece.size())) {
                failure = PairFailure{Kind::file, *e};
                return false;
            }
            // The fraction covers the whole call: with 300 bytes finished, 100 received and a
            // total of 800, it is 0.5.
            set_job_progress(job, events, static_cast<float>(finished + received) / total);
            if (job.cancel_requested()) {
                failure = PairFailure{Kind::cancelled, {}};
                return false;
            }
        }
        return true;
    };
    // Also asked while the server is silent, so a cancel never waits for the next piece.
    request.cancelled = [&] { return job.cancel_requested(); };

    auto response = agent.get(address, request);
    if (!failure) {
        if (!response.ok()) {
            const auto& e = response.error();
            // A cancel noticed by the agent comes back as an error of the transfer, and is kept
            // apart so that it is not shown as a network failure.
            if (e.kind == shell::update::HttpErrorKind::Cancelled)
                failure = PairFailure{Kind::cancelled, {}};
            else
                failure = PairFailure{Kind::network, e.text};
        } else if (response->status != 200) {
            // Any status but 200 fails, even other success codes, since the body must be the
            // complete file.
            failure = PairFailure{Kind::status, {}, response->status};
        } else if (received != file.size) {
            // Just a short body gets this far, because the callback already stops one that is too
            // long.
            failure = PairFailure{Kind::size, {}};
        } else {
            unsigned char digest[crypto_hash_sha256_BYTES];
            crypto_hash_sha256_final(&sha, digest);
            // The text comparison is exact, so letter case matters. After a match, fsync puts the
            // content on disk before the caller renames the file.
            if (hex_digest(digest) != file.sha256)
                failure = PairFailure{Kind::checksum, {}};
            else if (::fsync(fd) != 0)
                failure = PairFailure{Kind::file, errno_text(errno)};
        }
    }
    if (fd >= 0) ::close(fd);
    if (failure) ::unlink(partial.c_str());
    return failure;
}

}  // namespace

// The process id keeps two processes apart when they fetch the same file. Model m, version 2, file
// a.bin and process 4321 give m-2-a.bin.4321.part. Staying under the models folder lets the later
// step be a plain rename, which cannot cross file systems.
fs::path partial_file_path(const fs::path& folder, const Model& model, const ModelFile& file) {
    return folder / ".partial" /
           (model.name + "-" + model.version + "-" + file.name + "." + std::to_string(::getpid()) +
            ".part");
}

// The parts are joined as they are, without escaping, so base_url should not end in a slash. The
// order of name, version and file mirrors the folders on disk.
std::string model_file_address(std::string_view base_url, const Model& model,
                               const ModelFile& file) {
    return std::string(base_url) + "/" + model.name + "/" + model.version + "/" + file.name;
}

common::Status<ModelError> download_model_files(const fs::path& folder, std::string_view base_url,
                                                const Model& model,
                                                const std::vector<Model>& catalogue,
                                                const shell::update::HttpAgent& agent, Job& job,
                                                JobEventSender& events) {
    std::vector<Pair> work;
    // The needed model's files go first, so an interrupted download does not leave the model in
    // place without them. An empty catalogue or an unknown id adds nothing here.
    if (model.needs && !catalogue.empty())
        if (const Model* needed = find_catalogue_model(catalogue, *model.needs))
            for (const ModelFile* f : model_files_for_this_computer(needed->files))
                work.push_back({needed, f});
    // This refusal comes before any folder is created or any request is sent.
    if (!model.is_for_this_computer(catalogue))
        return common::err(ModelError::not_for_this_computer(model.id));
    for (const ModelFile* f : model_files_for_this_computer(model.files))
        work.push_back({&model, f});
    // Files already present are dropped before the total is summed, so a repeated call resumes
    // with the missing files and its progress counts those alone.
    std::erase_if(work,
                  [&](const Pair& p) { return model_file_present(folder, *p.model, *p.file); });

    std::uint64_t sum = 0;
    for (const Pair& p : work) sum += p.file->size;
    // The 1 avoids a division by zero when the sizes add up to nothing.
    const float total = static_cast<float>(sum == 0 ? 1 : sum);

    const fs::path partial_folder = folder / ".partial";
    if (auto made = common::create_folders(partial_folder); !made)
        return common::err(ModelError::io(made.error()));
    if (work.empty()) {
        set_job_progress(job, events, 1.0f);
        return common::ok();
    }

    std::uint64_t finished = 0;
    for (const Pair& p : work) {
        if (job.cancel_requested()) return common::err(ModelError::cancelled());
        // A leftover with the same name is removed first, because fetch_one creates the file
        // exclusively and would fail on it.
        const fs::path partial = partial_file_path(folder, *p.model, *p.file);
        ::unlink(partial.c_str());
        const std::string address = model_file_address(base_url, *p.model, *p.file);
        // The address is checked before the agent is asked, with the agent's own setting for local
        // addresses.
        if (!shell::update::url_allowed(agent.allow_local(), address))
            return common::err(to_error({PairFailure::Kind::not_https, {}}, *p.file));
        if (auto failure =
                fetch_one(partial, address, *p.file, agent, job, events, finished, total))
            return common::err(to_error(*failure, *p.file));

        const fs::path model_folder = folder / p.model->name / p.model->version;
        if (auto made = common::create_folders(model_folder); !made)
            return common::err(ModelError::io(made.error()));
        const fs::path final_path = model_folder / p.file->name;
        ::unlink(final_path.c_str());
        // The checked file appears under its final name in one step, so readers do not see it half
        // written. The folder is synced afterwards to make the new name durable; a failure of that
        // sync does not fail the download.
        if (::rename(partial.c_str(), final_path.c_str()) != 0)
            return common::err(ModelError::io(errno_text(errno)));
        (void)common::sync_folder(model_folder);
        // This must follow the rename, because until then the final path does not hold the content
        // that was just checked.
        remember_verified_file(final_path, p.file->sha256);
        // The manifest size equals the bytes received, as fetch_one accepts no other count.
        finished += p.file->size;
    }
    // Reports exactly 1, whatever rounding the float division left in the last piece's progress.
    set_job_progress(job, events, 1.0f);
    return common::ok();
}

}  // namespace models
