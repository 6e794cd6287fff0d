/*
 * Runs an action's steps over the pictures of one folder and writes the results as new files into
 * another. batch_task checks both folders, collects and sorts the names, then takes each picture
 * through opening, steps, encoding and writing; a picture that fails at one of these is recorded
 * with the reason and the run goes on. Files are written through a temporary that takes its final
 * name only when complete. folder_run_report turns the collected outcome into the text for the
 * user.
 */
#include "corvel_app/actions/folder_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "corvel_app/actions/store.h"
#include "l10n/actions_texts.h"

namespace corvel_app::actions {
namespace fs = std::filesystem;
using common::err;

// Only the part after the last full stop counts: "a.psd.PNG" passes as png, "a.png.txt" does not.
bool is_picture_name(std::string_view name) {
    auto dot = name.rfind('.');
    // No full stop, a leading one alone (".png"), or nothing after it: no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
    std::string ext(name.substr(dot + 1));
    // The accepted extensions are ASCII, and no other character lower-cases to an ASCII letter
    // they use, so ASCII case mapping decides the same as full Unicode mapping.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    static constexpr std::string_view accepted[] = {"psd", "psb",  "png",  "jpg",  "jpeg",
                                                    "tif", "tiff", "gif",  "bmp",  "tga",
                                                    "exr", "hdr",  "webp", "heic", "heif"};
    return std::find(std::begin(accepted), std::end(accepted), ext) != std::end(accepted);
}

common::Result<PictureListing> PictureListing::open(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return err(common::system_error_text("listing " + folder.string(), ec.value()));
    return PictureListing(std::move(it));
}

// Between calls the iterator stands on the first entry not yet looked at. An error midway gives
// none, just as the end of the folder does.
std::optional<fs::path> PictureListing::next() {
    std::error_code ec;
    for (; it_ != fs::directory_iterator(); it_.increment(ec)) {
        if (ec) return std::nullopt;
        fs::path p = it_->path();
        if (is_picture_name(p.filename().native())) {
            // Steps on before returning, so the next call does not yield this entry again. If the
            // step fails, the path in hand is still returned and the listing ends with the next
            // call.
            it_.increment(ec);
            if (ec) it_ = fs::directory_iterator();
            return p;
        }
    }
    return std::nullopt;
}

// With "cat.png" and "cat (2).png" present, stem "cat" gives "cat (3).png". The name is not
// reserved: another writer can take it before the caller creates the file, so the creation has to
// be the judge.
fs::path free_result_name(const fs::path& folder, std::string_view stem, std::string_view ext) {
    std::error_code ec;
    for (std::uint64_t n = 1;; ++n) {
        std::string name(stem);
        if (n > 1) name += " (" + std::to_string(n) + ")";
        name += ".";
        name += ext;
        fs::path p = folder / name;
        // symlink_status looks at the link itself, so a link that points nowhere still counts as a
        // taken name.
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
}

// On failure after the temporary is created, it is removed again. Empty `bytes` are fine and give
// an empty file.
common::Status<> create_file_without_replacing(const fs::path& target, std::string_view bytes) {
    const fs::path folder = target.parent_path();
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // In the target's own folder, so that the later rename stays within one directory and
        // needs no copying.
        temporary = folder / ("." + LUMARA_TRY(common::random_name(6)) + ".tmp");
        // O_EXCL makes the open fail if the name exists, so no other file is truncated. Only that
        // case (EEXIST) draws a new name; other errors end the attempt at once.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return err(common::system_error_text("creating a temporary file", errno));
    }
    if (fd < 0) return err("no free temporary name");
    auto fail = [&](std::string what) -> common::Status<> {
        // Saved first, because close and unlink may overwrite errno.
        int e = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return err(common::system_error_text(what, e));
    };
    // write may take fewer bytes than asked, so the loop goes on from `off`; a signal's
    // interruption is simply tried again.
    for (std::size_t off = 0; off < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop would never advance.
        if (n <= 0) return fail("writing " + target.filename().string());
        off += std::size_t(n);
    }
    // Flushed before the rename, so that after a crash the final name does not stand for contents
    // that never reached the disk.
    if (::fsync(fd) != 0) return fail("flushing " + target.filename().string());
    ::close(fd);
    auto moved = rename_without_replacing(temporary, target);
    if (!moved.ok()) {
        ::unlink(temporary.c_str());
        return moved;
    }
    (void)common::sync_folder(folder);
    // Success even if syncing the folder failed, since the file already has its name. Were that an
    // error, batch_task would find the target present, think the name taken and write the picture
    // again under the next one.
    return common::ok();
}

// Folder errors end the run with `failed` before a picture is touched; later errors cost only the
// picture concerned. `done` therefore equals the size of `written`.
FolderRunResult batch_task(const FolderRunInput& input, FolderRunServices& io,
                           StepOperations& ops) {
    FolderRunResult r;
    std::error_code ec1, ec2;
    // canonical fails on a path that does not exist, so both folders must be there beforehand; the
    // results folder is not created.
    fs::path pictures = fs::canonical(input.pictures, ec1);
    fs::path results = fs::canonical(input.results, ec2);
    if (ec1 || ec2 || !fs::is_directory(pictures) || !fs::is_directory(results)) {
        r.failed = true;
        r.reason = 1;
        return r;
    }
    // The same folder by another path (a link, a bind mount) is the same folder too.
    std::error_code ec3;
    if (pictures == results || fs::equivalent(pictures, results, ec3)) {
        r.failed = true;
        r.reason = 0;
        return r;
    }
    auto listing = PictureListing::open(pictures);
    if (!listing.ok()) {
        r.failed = true;
        r.reason = 1;
        return r;
    }
    // Sorted, as a directory yields its entries in no particular order. The comparison is by
    // bytes, so "B.png" comes before "a.png"; the order also decides which of two pictures with
    // the same stem gets the plain name.
    std::vector<fs::path> files;
    while (auto p = listing->next()) files.push_back(std::move(*p));
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

    for (const fs::path& file : files) {
        SkippedPicture skip;
        skip.name = file.filename().string();
        // Moves `skip` away, so it is called at most once per picture and a `continue` follows.
        auto skipped = [&](SkippedPicture::Why why, std::string detail) {
            skip.why = why;
            skip.detail = std::move(detail);
            r.skipped.push_back(std::move(skip));
        };
        auto opened = io.open_document(file);
        if (!opened.ok()) {
            skipped(SkippedPicture::Why::not_opened, opened.error());
            continue;
        }
        // A freshly read document has no history; it is the run's own copy.
        raster::Document doc = std::move(*opened);
        Colours colours = io.black_and_white(doc);
        // A refusal may come after some steps have already changed `doc`; the document is then
        // dropped, so a half-done result is not written.
        auto applied = apply_recorded_step(doc, std::nullopt, input.steps, colours, ops);
        if (!applied.ok()) {
            // Set before the call, which moves the record into the list.
            skip.refusal = applied.error();
            skipped(SkippedPicture::Why::refused, {});
            continue;
        }
        auto bytes = io.encode(doc);
        if (!bytes.ok()) {
            skipped(SkippedPicture::Why::not_encoded, bytes.error());
            continue;
        }
        // The old extension is dropped: "cat.psd" and "cat.tif" share the stem "cat", and with png
        // results the second becomes "cat (2).png".
        std::string stem = file.stem().string();
        common::Status<> written = err("no free name");
        fs::path target;
        // Another writer may take the free name meanwhile; then the next one is tried.
        for (int attempt = 0; attempt < 100; ++attempt) {
            target = free_result_name(results, stem, io.extension());
            written = create_file_without_replacing(target, *bytes);
            // A failure with nothing at the target (a full disk, say) would repeat under another
            // name, so it ends the loop. Something at the target means the name was taken
            // meanwhile.
            if (written.ok() || !fs::exists(fs::symlink_status(target, ec1))) break;
        }
        if (!written.ok()) {
            skipped(SkippedPicture::Why::not_written, written.error());
            continue;
        }
        r.written.push_back(target);
        ++r.done;
    }
    return r;
}

// The skipped pictures' `detail` stays out of this text. `refusal_text` may be null; a refusal
// then shows an empty reason.
std::string folder_run_report(const FolderRunResult& r,
                              std::string_view (*refusal_text)(EditRefusal)) {
    const auto& t = l10n::actions();
    if (r.failed)
        return std::string(r.reason == 0 ? t.choose_different_folder : t.folder_not_opened);
    std::string out = l10n::fill_placeholders(t.pictures_done, {{"n", std::to_string(r.done)}});
    if (r.skipped.empty()) return out;
    out += "\n";
    out += t.pictures_skipped;
    for (const SkippedPicture& s : r.skipped) {
        std::string why;
        switch (s.why) {
            case SkippedPicture::Why::not_opened:
                why = t.skip_not_opened;
                break;
            case SkippedPicture::Why::refused:
                why = l10n::fill_placeholders(
                    t.skip_refused,
                    {{"reason", s.refusal && refusal_text ? refusal_text(*s.refusal) : ""}});
                break;
            case SkippedPicture::Why::not_encoded:
                why = t.skip_not_encoded;
                break;
            case SkippedPicture::Why::not_written:
                why = t.skip_not_written;
                break;
        }
        out += "\n";
        out += l10n::fill_placeholders(t.skipped_line, {{"name", s.name}, {"reason", why}});
    }
    return out;
}

}  // namespace corvel_app::actions
