#pragma once
// Files dropped on the editor: pictures open or are placed by their extension.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/files.h"

namespace corvel_app::editor {

// The lower-cased part of the file name after its last "."; none when there is none, when the
// name starts with its only "." or when the path ends in "..".
std::optional<std::string> dropped_extension(const std::filesystem::path& path);

// Each path in order: with a picture open, PSD and PSB open as documents and the other
// pictures are placed as layers; with none, every picture opens. An empty path stands for a
// file that cannot be opened (a remote address, a name with NUL): it gets the notice that
// this kind of file cannot be opened, and the others are still handled.
void files_dropped(DocumentEditing& editing, FilesPart& files,
                   const std::vector<std::filesystem::path>& paths);

}  // namespace corvel_app::editor
