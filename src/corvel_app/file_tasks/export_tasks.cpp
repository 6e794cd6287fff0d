#include "corvel_app/file_tasks/export_tasks.h"

#include <chrono>
#include <string>

#include "common/files.h"
#include "common/log.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "picture_io/export.h"

namespace corvel_app::file_tasks {

std::optional<std::uint64_t> export_size_task(raster::Document doc,
                                              corvel_app::encode::ExportSettings settings) {
    auto bytes = corvel_app::encode::encode_document_file(doc, settings);
    if (!bytes) return std::nullopt;
    return std::uint64_t(bytes->size());
}

common::Result<std::uint64_t, ExportFailure> quick_export_task(
    raster::Document doc, std::filesystem::path target,
    corvel_app::encode::ExportSettings settings) {
    const auto started = std::chrono::steady_clock::now();
    auto bytes = corvel_app::encode::encode_document_file(doc, settings);
    if (!bytes) return common::err(ExportFailure{std::nullopt, std::move(bytes).error()});
    const auto encoded = std::chrono::steady_clock::now();
    doc = raster::Document{};  // only the bytes are needed from here on
    const auto refused = [](common::FileFailure f) {
        std::string text = f.text;
        return common::err(ExportFailure{std::move(f), std::move(text)});
    };
    auto replacement = common::FileReplacement::begin(target, common::ReplacementOptions{});
    if (!replacement) return refused(std::move(replacement).error());
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!replacement->write(view) || !replacement->commit()) return refused(replacement->failure());
    // Where an export's time goes, for the log's reader: the encoding, then the file's write.
    const auto ms = [](auto from, auto to) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    common::log_debug("corvel_app::file_tasks", "export of " + target.string() + ": encoded in " +
                                                    ms(started, encoded) + " ms, written in " +
                                                    ms(encoded, std::chrono::steady_clock::now()) +
                                                    " ms");
    return std::uint64_t(bytes->size());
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
