#pragma once
// The editor's whole-file work, each a plain function that runs to its end on the calling
// thread on a private snapshot: saving as PSD or PSB, reading a picture file into a new tab's
// content, and writing a tab's autosave journal. The editor runs them in the background and
// applies their one result on the UI thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/result.h"
#include "corvel_app/document/journal.h"
#include "picture_io/export.h"
#include "picture_io/open_error.h"
#include "raster/document.h"

namespace corvel_app::file_tasks {

// Writes `doc` as PSD (PSB when a side is over 30000) to `target`: through an exclusive
// temporary ".XXXXXX.tmp" beside the file the target's links lead to, flushed and moved over
// it. With `backup_on_save` an existing target is first copied to its backup path
// (photo.psd -> photo.bak.psd). On any failure the temporary is gone and the target is as it
// was. Nothing on success, else the error's display text.
std::optional<std::string> save_document_task(raster::Document doc, std::filesystem::path target,
                                              bool backup_on_save);

// Why a save failed, for the words the user reads.
struct SaveFailure {
    enum class Step : std::uint8_t {
        file,     // the file could not be written: `file` says why
        backup,   // the backup copy of the former file could not be made: `file.errnum`
        picture,  // the document cannot be written as PSD or PSB: `picture` says why
    };
    Step step = Step::file;
    common::FileFailure file;
    raster::ImageWriteError picture;
    std::string text;  // the technical text, as `save_document_task` gives it: for the log
};

struct SaveReport {
    std::optional<SaveFailure> failure;  // none: written
    // Written, but the former file had other names (hard links), which keep its old content.
    bool hard_link_split = false;
    // Written, but the former file's owner or group could not be given to the new one.
    bool ownership_lost = false;
};

// `save_document_task` with what the user is told about it. The temporary is noted in the
// process's ledger of temporaries while it exists.
SaveReport save_document_file(raster::Document doc, std::filesystem::path target,
                              bool backup_on_save);

// What a new tab is made of after a file was read.
struct OpenedDocument {
    raster::Document document;
    std::string name;  // the file name with its extension, as the tab shows it
    std::filesystem::path path;
    std::optional<std::uint32_t> active_layer;  // the topmost top-level layer
    bool save_as_required = true;               // only PSD and PSB files are saved in place
};

inline constexpr std::uint64_t max_openable_file_bytes = 4'294'967'296ull;

// Openable extensions only (any case); files over 4 GiB are too large; read failures carry
// the system's text. The document's tiles go into `pool`.
common::Result<OpenedDocument, picture_io::PictureOpenError> read_document_file(
    const std::filesystem::path& path, std::shared_ptr<raster::TilePool> pool);

inline common::Result<OpenedDocument, picture_io::PictureOpenError> read_document_task(
    std::filesystem::path path, std::shared_ptr<raster::TilePool> pool) {
    return read_document_file(path, std::move(pool));
}

// One history step as the journal keeps it.
struct JournalSnapshot {
    raster::Document document;
    std::optional<std::uint32_t> active_layer;
    std::optional<raster::TiledImage> selection;
};

struct JournalTaskResult {
    corvel_app::document::ChunkSet target;  // handed back for the next write
    corvel_app::document::JournalResult<corvel_app::document::WriteStats> written;
};

// The snapshot is dropped once its records are made, before the chunk files are written.
JournalTaskResult write_journal_task(JournalSnapshot snapshot,
                                     corvel_app::document::ChunkSet target);

// Where a Save As or an export finally writes, and whether the user must still be asked about
// replacing a file there. The file dialog asked only about the path it returned; when the
// extension is corrected afterwards the corrected path is another file that may exist.
struct FinalTarget {
    std::filesystem::path path;
    bool ask_replace = false;
};

// `export_format` none: saving the document, where "psd" and "psb" (any case) stand and
// anything else becomes "psd"; otherwise a path whose extension names another format gets the
// format's extension. A missing extension is added, a wrong one replaced. `replace_confirmed`:
// the user agreed to replace `chosen` itself. `exists` tells whether a file is at a path.
FinalTarget final_target(const std::filesystem::path& chosen,
                         std::optional<picture_io::ExportFormat> export_format,
                         bool replace_confirmed,
                         const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace corvel_app::file_tasks
