#pragma once
// The autosave journal's writer on this instance's recovery folder: one "<id>.journal" container
// folder and one "<id>.json" record per tab.
#include <filesystem>

#include "corvel_app/editor/tasks/autosave.h"

namespace corvel_app::editor::handlers {

class FolderJournalWriter final : public tasks::JournalWriter {
  public:
    explicit FolderJournalWriter(std::filesystem::path own_folder)
        : own_folder_(std::move(own_folder)) {}

    std::optional<document::ChunkSet> open_folder(std::uint32_t tab_id) override;
    tasks::JournalWritten write(tasks::JournalJob job) override;
    void write_entry_info(std::uint32_t tab_id, const shell::JournalInfo& info) override;
    void remove_entry(std::uint32_t tab_id) override;

  private:
    std::filesystem::path own_folder_;
};

}  // namespace corvel_app::editor::handlers
