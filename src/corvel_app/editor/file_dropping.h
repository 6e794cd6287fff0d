#pragma once
// What files dropped on the window need of the hub: whether a picture is open, the two roads a
// dropped picture takes (opened as a document, or placed as a layer of the shown one) and the
// toasts. The editor implements it; the drop takes this instead of the whole editor. UI thread
// only.
#include <filesystem>

#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class FileDropping {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // Opens the file as a document of its own (editor/files.h: open_document_file).
    virtual void open_file(const std::filesystem::path& path) = 0;
    // Places the picture file as a layer of the shown document (editor/files.h).
    virtual void place_file(const std::filesystem::path& path) = 0;
    virtual void notice(ToastRequest toast) = 0;

    virtual ~FileDropping() = default;
};

}  // namespace corvel_app::editor
