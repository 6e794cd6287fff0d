#include "corvel_app/file_tasks/file_tasks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/files.h"
#include "corvel_app/file_tasks/file_bytes.h"
#include "picture_io/open/open.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "records/document_json.h"
#include "shell/file_helpers.h"

namespace corvel_app::file_tasks {
namespace fs = std::filesystem;

namespace {

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::optional<std::string> lower_extension(const fs::path& p) {
    auto ext = shell::file_extension(p);
    if (!ext) return std::nullopt;
    return lower_ascii(*ext);
}

}  // namespace

SaveReport save_document_file(raster::Document doc, fs::path target, bool backup_on_save) {
    using Step = SaveFailure::Step;
    SaveReport report;
    const auto fail = [&](Step step, common::FileFailure file, raster::ImageWriteError picture,
                          std::string text) {
        report.failure = SaveFailure{step, std::move(file), std::move(picture), std::move(text)};
        return std::move(report);
    };
    const auto file_failed = [&](common::FileFailure f) {
        std::string text = f.text;
        return fail(Step::file, std::move(f), {}, std::move(text));
    };
    auto replacement = common::FileReplacement::begin(target, {.noted = true});
    if (!replacement) return file_failed(std::move(replacement).error());
    {
        // The disk takes each megabyte as it is written: the flush at commit waits for the tail.
        psd::PsdReplacementSink sink(*replacement);
        auto written = psd::write_psd_document(doc, sink);
        if (written) written = sink.flush();
        if (!written) {
            // A refused write of the file is the disk's doing, anything else the picture's.
            if (sink.file_failed()) return file_failed(replacement->failure());
            std::string text = written.error().message();
            return fail(Step::picture, {}, std::move(written).error(), std::move(text));
        }
    }
    if (replacement->target_existed() && backup_on_save) {
        const fs::path backup = shell::backup_file_path(replacement->target());
        std::error_code ec;
        fs::copy_file(replacement->target(), backup, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return fail(
                Step::backup, {common::FileFailure::Kind::system, ec.value(), {}}, {},
                "the backup copy " + backup.string() + " could not be made: " + ec.message());
    }
    // A file moved or deleted while the save ran is not silently recreated.
    auto committed = replacement->commit(/*refuse_vanished_target=*/true);
    if (!committed) return file_failed(replacement->failure());
    report.hard_link_split = replacement->splits_hard_link();
    report.ownership_lost = replacement->ownership_lost();
    return report;
}

std::optional<std::string> save_document_task(raster::Document doc, fs::path target,
                                              bool backup_on_save) {
    SaveReport report = save_document_file(std::move(doc), std::move(target), backup_on_save);
    if (report.failure) return std::move(report.failure->text);
    return std::nullopt;
}

common::Result<OpenedDocument, picture_io::PictureOpenError> read_document_file(
    const fs::path& path, std::shared_ptr<raster::TilePool> pool) {
    using Kind = picture_io::PictureOpenError::Kind;
    const auto error = [](Kind k, std::string detail = {}) {
        picture_io::PictureOpenError e;
        e.kind = k;
        e.detail = std::move(detail);
        return e;
    };
    const auto fail = [&](Kind k, std::string detail = {}) {
        return common::err(error(k, std::move(detail)));
    };
    const std::optional<std::string> ext = lower_extension(path);
    if (!ext || std::find(shell::openable_extensions.begin(), shell::openable_extensions.end(),
                          *ext) == shell::openable_extensions.end())
        return fail(Kind::unsupported);

    // Only plain files are read: a pipe or a device named like a picture would never end.
    const auto check = [&](const struct stat& st) -> std::optional<picture_io::PictureOpenError> {
        if (S_ISDIR(st.st_mode)) return error(Kind::unreadable, std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode)) return error(Kind::unreadable, "not a regular file");
        if (std::uint64_t(st.st_size) > max_openable_file_bytes) return error(Kind::too_large);
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(Kind::unreadable, std::strerror(errno));
    if (auto e = check(st)) return common::err(std::move(*e));

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(Kind::unreadable, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Again, of the file actually opened.
    if (::fstat(fd, &st) != 0) return fail(Kind::unreadable, std::strerror(errno));
    if (auto e = check(st)) return common::err(std::move(*e));
    // The file is read in one piece.
    std::optional<FileBytes> bytes =
        FileBytes::with_room(std::size_t(st.st_size > 0 ? st.st_size : 0));
    if (!bytes) return fail(Kind::too_large);
    auto read = read_in_pieces(fd, bytes->free_room(), bytes->room());
    if (!read) return fail(Kind::unreadable, std::strerror(read.error()));
    bytes->keep(*read);  // shorter than its size said: what is there is the file
    // A file that grew meanwhile is read on in small steps, never past the limit.
    for (off_t at = off_t(bytes->size());;) {
        std::uint8_t more[65536];
        ssize_t n = ::pread(fd, more, sizeof more, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Kind::unreadable, std::strerror(errno));
        if (n == 0) break;
        if (bytes->size() + std::size_t(n) > max_openable_file_bytes) return fail(Kind::too_large);
        if (!bytes->append(more, std::size_t(n))) return fail(Kind::too_large);
        at += n;
    }

    try {
        // The pages of the layers already decoded go back to the system while the rest decode,
        // so a layered file and its layers are not both held.
        const auto give_back = [&bytes](std::span<const std::uint8_t> done) {
            bytes->give_back(done);
        };
        auto doc = picture_io::open::decode_picture_bytes(
            bytes->bytes(), *ext, std::move(pool), raster::DecodeLimits::opening(), give_back);
        if (!doc) return common::err(std::move(doc).error());
        bytes.reset();

        OpenedDocument out{std::move(*doc), path.filename().string(), path, std::nullopt,
                           *ext != "psd" && *ext != "psb"};
        if (!out.document.layers.empty()) out.active_layer = out.document.layers.back().id;
        return out;
    } catch (const std::bad_alloc&) {
        return fail(Kind::too_large);
    }
}

JournalTaskResult write_journal_task(JournalSnapshot snapshot,
                                     corvel_app::document::ChunkSet target) {
    using corvel_app::document::JournalError;
    corvel_app::document::JournalState state;
    corvel_app::document::WriteStats spilled;
    {
        // The tiles go to their files as they are made, so that the journal of a picture larger
        // than the memory setting never holds the whole picture's bytes.
        corvel_app::document::JournalChunkWriter writer(target);
        auto json = records::write_document_json(
            snapshot.document, snapshot.active_layer,
            snapshot.selection ? &*snapshot.selection : nullptr,
            [&writer](const records::ChunkId& id, records::Chunk& chunk) { writer(id, chunk); });
        snapshot = JournalSnapshot{};  // the tiles are not needed past this point
        if (!json) return {std::move(target), common::err(JournalError::damaged(json.error()))};
        state.document = std::move(json->document);
        state.chunks = std::move(json->chunks);
        spilled = writer.stats();
    }
    auto written = corvel_app::document::write_journal(target, state, spilled);
    return {std::move(target), std::move(written)};
}

FinalTarget final_target(const fs::path& chosen,
                         std::optional<picture_io::ExportFormat> export_format,
                         bool replace_confirmed,
                         const std::function<bool(const fs::path&)>& exists) {
    const std::optional<std::string> ext = lower_extension(chosen);
    bool fits = false;
    std::string wanted = "psd";
    if (!export_format) {
        fits = ext && (*ext == "psd" || *ext == "psb");
    } else {
        fits = ext && picture_io::parse_export_format(*ext) == export_format;
        wanted = std::string(picture_io::extension(*export_format));
    }
    FinalTarget out{chosen, false};
    if (!fits) {
        // shell::file_stem keeps a name whose only dot leads (".photo") whole, as the
        // extension rule does, so ".photo" becomes ".photo.psd".
        fs::path name = shell::file_stem(chosen) + "." + wanted;
        out.path = chosen.parent_path() / name;
    }
    const bool already_agreed = replace_confirmed && out.path == chosen;
    out.ask_replace = !already_agreed && exists(out.path);
    return out;
}

}  // namespace corvel_app::file_tasks
