#pragma once
// Exports of a snapshot: the size estimate of the export sheet, the quick export, and what a
// folder run reads and writes pictures with.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/result.h"
#include "corvel_app/actions/folder_run.h"
#include "corvel_app/encode/encode.h"
#include "raster/document.h"

namespace corvel_app::file_tasks {

// The length of the encoded file; none when encoding fails.
std::optional<std::uint64_t> export_size_task(raster::Document doc,
                                              corvel_app::encode::ExportSettings settings);

// Why an export was not written: the writer's refusal, which the caller words around the
// user's file (never the hidden temporary), or else the encoder's display text.
struct ExportFailure {
    std::optional<common::FileFailure> file;
    std::string text;  // the encoder's text, or the writer's account for the log
    // Pixels lost to the scratch file refused the picture: worded by the caller too.
    std::optional<raster::ImageWriteError> lost;
};

// Encodes and writes the bytes over `target` atomically (no backup): a JPEG's bytes go to the
// temporary in pieces of `piece_bytes` as the encoder makes them, and the disk takes them
// behind it. The byte count, or why not; a failure of the encoding, of the disk or of its flush
// leaves the target as it was and no temporary.
common::Result<std::uint64_t, ExportFailure> quick_export_task(
    raster::Document doc, std::filesystem::path target, corvel_app::encode::ExportSettings settings,
    std::size_t piece_bytes = picture_io::jpeg_piece_bytes);

// The folder run's services: documents read as the editor opens files, results encoded with
// the run's export settings.
class DocumentFolderRunServices final : public corvel_app::actions::FolderRunServices {
  public:
    DocumentFolderRunServices(std::shared_ptr<raster::TilePool> pool,
                              corvel_app::encode::ExportSettings settings)
        : pool_(std::move(pool)), settings_(settings) {}
    common::Result<raster::Document> open_document(const std::filesystem::path& file) override;
    corvel_app::actions::Colours black_and_white(const raster::Document& doc) override;
    common::Result<std::string> encode(const raster::Document& doc) override;
    std::string_view extension() const override;

  private:
    std::shared_ptr<raster::TilePool> pool_;
    corvel_app::encode::ExportSettings settings_;
};

}  // namespace corvel_app::file_tasks
