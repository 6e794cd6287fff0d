#pragma once
// The editor's file work on the real tasks: a picture file read and decoded, a document written
// as PSD or PSB, each on a background thread of the executor with its result handed back on the
// UI thread.
#include <memory>

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "raster/tile_pool.h"

namespace corvel_app::editor::handlers {

class BackgroundFileTasks final : public FileTasks {
  public:
    // The executor must outlive every task handed to it; opened pictures take their tiles from
    // `pool`.
    BackgroundFileTasks(tasks::StepExecutor& executor, std::shared_ptr<raster::TilePool> pool)
        : executor_(executor), pool_(std::move(pool)) {}

    void read_document(std::filesystem::path path, std::function<void(OpenOutcome)> done) override;
    void save_document(raster::Document document, std::filesystem::path target, bool backup_on_save,
                       std::function<void(SaveOutcome)> done) override;
    SaveTarget save_target(const std::filesystem::path& chosen, bool replace_confirmed) override;
    void place_file(std::filesystem::path path, raster::Document target,
                    std::function<void(PlaceOutcome)> done) override;
    void place_bytes(raster::SharedBytes bytes, std::string name, raster::Document target,
                     std::function<void(PlaceOutcome)> done) override;
    void read_journal(std::filesystem::path journal_folder, std::string name,
                      std::function<void(RecoveryOutcome)> done) override;
    void run_folder(std::vector<actions::Step> steps, std::filesystem::path pictures,
                    std::filesystem::path results, ExportOptions options,
                    std::function<void(actions::FolderRunResult)> done) override;
    SaveTarget export_target(const std::filesystem::path& chosen, picture_io::ExportFormat format,
                             bool replace_confirmed) override;
    void export_document(raster::Document document, std::filesystem::path target,
                         ExportOptions options, std::function<void(ExportOutcome)> done) override;

    const std::shared_ptr<raster::TilePool>& pool() const { return pool_; }

  private:
    tasks::StepExecutor& executor_;
    std::shared_ptr<raster::TilePool> pool_;
};

}  // namespace corvel_app::editor::handlers
