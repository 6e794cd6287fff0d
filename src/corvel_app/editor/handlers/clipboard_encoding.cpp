#include "corvel_app/editor/handlers/clipboard_encoding.h"

#include "psd/export/encode.h"

namespace corvel_app::editor::handlers {

void install_clipboard_encoder(Editor& editor) {
    editor.hooks().encode_clipboard_png =
        [](const raster::Document& doc) -> std::optional<std::vector<std::uint8_t>> {
        psd::ExportSettings settings;
        settings.format = picture_io::ExportFormat::png;
        settings.quality = 85;
        settings.scale = 1.0f;
        auto bytes = psd::encode_document_file(doc, settings);
        if (!bytes) return std::nullopt;
        return std::move(bytes).value();
    };
}

}  // namespace corvel_app::editor::handlers
