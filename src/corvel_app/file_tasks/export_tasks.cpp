#include "corvel_app/file_tasks/export_tasks.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "common/files.h"
#include "common/log.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "picture_io/export.h"

namespace corvel_app::file_tasks {

std::optional<std::uint64_t> export_size_task(raster::Document doc,
                                              corvel_app::encode::ExportSettings settings) {
    // Only the length is wanted: the bytes are counted as they are made, never held.
    std::uint64_t length = 0;
    auto counted = corvel_app::encode::encode_document_to(doc, settings,
                                                          [&](std::span<const std::uint8_t> piece) {
                                                              length += piece.size();
                                                              return true;
                                                          });
    if (!counted) return std::nullopt;
    return length;
}

common::Result<std::uint64_t, ExportFailure> quick_export_task(
    raster::Document doc, std::filesystem::path target, corvel_app::encode::ExportSettings settings,
    std::size_t piece_bytes) {
    const auto started = std::chrono::steady_clock::now();
    const auto refused = [](common::FileFailure f) {
        std::string text = f.text;
        return common::err(ExportFailure{std::move(f), std::move(text), std::nullopt});
    };
    // The temporary is begun with the first piece, so a picture the encoder refuses before its
    // first byte touches no file; each piece goes to the disk behind the encoder as it is made.
    std::optional<common::FileReplacement> file;
    std::optional<common::FileFailure> file_failed;
    std::uint64_t length = 0;
    const auto write = [&](std::span<const std::uint8_t> piece) {
        if (!file) {
            auto begun = common::FileReplacement::begin(target, common::ReplacementOptions{});
            if (!begun) {
                file_failed = std::move(begun).error();
                return false;
            }
            file.emplace(std::move(begun).value());
        }
        if (!file->write({reinterpret_cast<const char*>(piece.data()), piece.size()})) {
            file_failed = file->failure();
            return false;
        }
        length += piece.size();
        return true;
    };
    auto encoded = corvel_app::encode::encode_document_to(doc, settings, write, piece_bytes);
    // A refused piece stopped the encoding: the file's reason is the one to give.
    if (file_failed) return refused(std::move(*file_failed));
    if (!encoded) {
        corvel_app::encode::EncodeFailure why = std::move(encoded).error();
        return common::err(ExportFailure{std::nullopt, std::move(why.text), std::move(why.lost)});
    }
    const auto encoded_at = std::chrono::steady_clock::now();
    doc = raster::Document{};
    if (!file && !write({})) return refused(std::move(*file_failed));
    if (!file->commit()) return refused(file->failure());
    // Where an export's time goes, for the log's reader: the encoding with the file's write
    // beside it, then the flush that waits for what the disk has not taken yet.
    const auto ms = [](auto from, auto to) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    common::log_debug("corvel_app::file_tasks",
                      "export of " + target.string() + ": encoded and written in " +
                          ms(started, encoded_at) + " ms, flushed in " +
                          ms(encoded_at, std::chrono::steady_clock::now()) + " ms");
    return length;
}

common::Result<raster::Document> DocumentFolderRunServices::open_document(
    const std::filesystem::path& file) {
    auto opened = read_document_file(file, pool_);
    if (!opened) {
        const picture_io::PictureOpenError& e = opened.error();
        return common::err(e.detail.empty() ? picture_io::debug_name(e)
                                            : picture_io::debug_name(e) + ": " + e.detail);
    }
    return std::move(opened->document);
}

corvel_app::actions::Colours DocumentFolderRunServices::black_and_white(
    const raster::Document& doc) {
    return corvel_app::actions::mode_colours(doc, {0, 0, 0}, {1, 1, 1});
}

common::Result<std::string> DocumentFolderRunServices::encode(const raster::Document& doc) {
    auto bytes = corvel_app::encode::encode_document_file(doc, settings_);
    if (!bytes) return common::err(std::move(bytes).error());
    return std::string(bytes->begin(), bytes->end());
}

std::string_view DocumentFolderRunServices::extension() const {
    return picture_io::extension(settings_.format);
}

}  // namespace corvel_app::file_tasks
