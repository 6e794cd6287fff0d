/*
 * Supplies the editor's clipboard encoder as a lambda without captures: it encodes a document as
 * PNG bytes at scale 1 and answers nullopt when the encoding fails, so no error text reaches the
 * caller.
 */
#include "corvel_app/editor/handlers/clipboard_encoding.h"

#include "corvel_app/encode/encode.h"

namespace corvel_app::editor::handlers {

decltype(EditorHooks::encode_clipboard_png) clipboard_encoder() {
    return [](const raster::Document& doc) -> std::optional<std::vector<std::uint8_t>> {
        corvel_app::encode::ExportSettings settings;
        settings.format = picture_io::ExportFormat::png;
        settings.quality = 85;
        settings.scale = 1.0f;
        auto bytes = corvel_app::encode::encode_document_file(doc, settings);
        if (!bytes) return std::nullopt;
        return std::move(bytes).value();
    };
}

}  // namespace corvel_app::editor::handlers
