/*
 * Sorts dropped files by extension alone, without looking at their content. Each path is lowered
 * to an extension, checked against the openable list, then opened as a document or placed as a
 * layer; a path that fails the check gets a notice and the loop goes on.
 */
#include "corvel_app/editor/commands/file_drop.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "l10n/chrome_texts.h"

namespace corvel_app::editor {

std::optional<std::string> dropped_extension(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (text.size() >= 2 && text.ends_with("..")) return std::nullopt;
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    // "Shot.Final.PNG" gives "png" and ".psd" gives none. "photo." gives an empty extension, which
    // matches nothing in the openable list.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    // Every openable extension is ASCII, so lowering the ASCII letters decides the match.
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

void files_dropped(DocumentEditing& editing, FilesPart& files,
                   const std::vector<std::filesystem::path>& paths) {
    static constexpr std::array<std::string_view, 15> openable{
        "jpeg", "tiff", "webp", "heic", "heif", "psd", "psb", "png",
        "jpg",  "tif",  "gif",  "bmp",  "tga",  "exr", "hdr"};
    for (const std::filesystem::path& p : paths) {
        const std::optional<std::string> ext = p.empty() ? std::nullopt : dropped_extension(p);
        if (!ext || std::find(openable.begin(), openable.end(), *ext) == openable.end()) {
            editing.notice({std::string(l10n::chrome().cannot_open_here), true, {}, {}});
            continue;
        }
        // The shown tab is looked up again for each path, not once for the whole drop.
        if (editing.current_tab() && *ext != "psd" && *ext != "psb")
            files.place_picture_file(p);
        else
            files.open_document_file(p);
    }
}

}  // namespace corvel_app::editor
