#pragma once
// The editor's file dialogs: QFileDialog opened with open(), so the event loop runs on while the
// user chooses (the desktop's portal dialog where the platform theme provides one).
#include <QWidget>
#include <functional>

#include "corvel_app/editor/files.h"

namespace corvel_app::editor::qt {

class QtFileDialogs final : public FileDialogs {
  public:
    // `window` is asked for at each dialog, so the dialog follows the window it belongs to.
    explicit QtFileDialogs(std::function<QWidget*()> window) : window_(std::move(window)) {}

    void choose_files_to_open(
        std::function<void(std::vector<std::filesystem::path>)> done) override;
    void choose_save_path(std::optional<std::filesystem::path> start_folder,
                          std::string suggested_name, std::string default_suffix,
                          std::function<void(std::optional<ChosenSavePath>)> done) override;
    void choose_folder(std::string title,
                       std::function<void(std::optional<std::filesystem::path>)> done) override;

  private:
    std::function<QWidget*()> window_;
};

}  // namespace corvel_app::editor::qt
