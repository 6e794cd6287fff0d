/*
 * Runs the editor's reading, saving, exporting, placing, journal recovery and folder runs off the
 * calling thread. A method moves its inputs into a closure for the executor's background, the
 * matching task function does the work there, and a second closure carries the result to the
 * foreground, where `done` receives it, failure or success. Documents and results travel behind
 * shared pointers, so handing a closure on copies a pointer and not a picture. The two target
 * methods stand apart: they answer directly on the caller's thread.
 */
#include "corvel_app/editor/handlers/task_files.h"

#include <system_error>

#include "common/log.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/document/recovery.h"
#include "corvel_app/editor/handlers/place_task.h"
#include "corvel_app/editor/handlers/save_messages.h"
#include "corvel_app/file_tasks/export_tasks.h"
#include "corvel_app/file_tasks/file_tasks.h"

namespace corvel_app::editor::handlers {
namespace fs = std::filesystem;
using corvel_app::file_tasks::ExportFailure;

void BackgroundFileTasks::read_document(fs::path path, std::function<void(OpenOutcome)> done) {
    // The job captures this pointer and its own share of the pool, never `this`. It can therefore
    // outlast the BackgroundFileTasks object, but not the executor, which it still needs for the
    // hand-over.
    tasks::StepExecutor* executor = &executor_;
    executor_.background([executor, pool = pool_, path = std::move(path), done = std::move(done)] {
        auto read = corvel_app::file_tasks::read_document_file(path, pool);
        // Shared, so the hand-over to the UI thread copies no document.
        auto outcome = std::make_shared<OpenOutcome>(
            read ? OpenOutcome(OpenedFile{std::move(read->document), read->active_layer,
                                          read->save_as_required})
                 : OpenOutcome(common::err(std::move(read).error())));
        // The closure is not mutable, so its captures are const, but what `outcome` points to is
        // not; that is what lets the result be moved out. The move empties it, so this closure is
        // good for one call only.
        executor->foreground([done, outcome] { done(std::move(*outcome)); });
    });
}

void BackgroundFileTasks::save_document(raster::Document document, fs::path target,
                                        bool backup_on_save,
                                        std::function<void(SaveOutcome)> done) {
    tasks::StepExecutor* executor = &executor_;
    // Behind a pointer the document can still be moved out inside the non-mutable job. Captured by
    // value it would be const there, and std::move would quietly make a copy.
    auto doc = std::make_shared<raster::Document>(std::move(document));
    executor_.background([executor, doc, target = std::move(target), backup_on_save,
                          done = std::move(done)] {
        auto report = std::make_shared<corvel_app::file_tasks::SaveReport>(
            corvel_app::file_tasks::save_document_file(std::move(*doc), target, backup_on_save));
        // The log keeps the technical account; the user reads the words of their language,
        // chosen on the UI thread where the language lives.
        if (report->failure)
            common::log_warn("corvel_app::editor",
                             "save of " + target.string() + ": " + report->failure->text);
        // `target` is captured by copy because the job's own closure may be gone by the time this
        // one runs.
        executor->foreground([done, report, target] { done(save_outcome(*report, target)); });
    });
}

namespace {

// The error_code overload keeps a failed lookup from throwing through the target methods. The code
// itself is dropped, so the caller gets a plain yes or no.
bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

SaveTarget BackgroundFileTasks::save_target(const fs::path& chosen, bool replace_confirmed) {
    // No format is given here, while `export_target` passes the chosen one. The existence check
    // goes in as a function, so any lookup happens during this call, on the caller's thread.
    auto t =
        corvel_app::file_tasks::final_target(chosen, std::nullopt, replace_confirmed, file_exists);
    return SaveTarget{std::move(t.path), t.ask_replace};
}

SaveTarget BackgroundFileTasks::export_target(const fs::path& chosen,
                                              picture_io::ExportFormat format,
                                              bool replace_confirmed) {
    auto t = corvel_app::file_tasks::final_target(chosen, format, replace_confirmed, file_exists);
    return SaveTarget{std::move(t.path), t.ask_replace};
}

void BackgroundFileTasks::run_folder(std::vector<actions::Step> steps, fs::path pictures,
                                     fs::path results, ExportOptions options,
                                     std::function<void(actions::FolderRunResult)> done) {
    tasks::StepExecutor* executor = &executor_;
    auto input = std::make_shared<actions::FolderRunInput>(
        actions::FolderRunInput{std::move(steps), std::move(pictures), std::move(results)});
    // The braces fill the settings by position, not by name: scale, background, quality, format. A
    // change to the order of ExportSettings has to be followed here and in `export_document`.
    const corvel_app::encode::ExportSettings settings{options.scale, options.background,
                                                      options.quality, options.format};
    executor_.background([executor, pool = pool_, input, settings, done = std::move(done)] {
        // Services and operations are built inside the job and live for one run, so two folder
        // runs share nothing through them except the tile pool.
        corvel_app::file_tasks::DocumentFolderRunServices io(pool, settings);
        actions::ImageOperations ops;
        auto result =
            std::make_shared<actions::FolderRunResult>(actions::batch_task(*input, io, ops));
        executor->foreground([done, result] { done(std::move(*result)); });
    });
}

void BackgroundFileTasks::export_document(raster::Document document, fs::path target,
                                          ExportOptions options,
                                          std::function<void(ExportOutcome)> done) {
    tasks::StepExecutor* executor = &executor_;
    auto doc = std::make_shared<raster::Document>(std::move(document));
    const corvel_app::encode::ExportSettings settings{options.scale, options.background,
                                                      options.quality, options.format};
    executor_.background(
        [executor, doc, target = std::move(target), settings, done = std::move(done)] {
            auto written = std::make_shared<common::Result<std::uint64_t, ExportFailure>>(
                corvel_app::file_tasks::quick_export_task(std::move(*doc), target, settings));
            // Only a failure that carries a file error is logged. Refusals over lost pixels and
            // failures with just a text reach the user through `done` alone.
            if (!*written && written->error().file)
                common::log_warn("corvel_app::editor",
                                 "export to " + target.string() + ": " + written->error().text);
            // The reason is worded on the UI thread, where the language lives.
            executor->foreground([done, written, target] {
                if (*written) return done(ExportOutcome(**written));
                const ExportFailure& f = written->error();
                // The order decides the wording: a lost-pixels refusal is looked at first, then a
                // plain text, and the file error comes last, where `f.file` is known to be set and
                // can be dereferenced.
                if (f.lost) {
                    using R = LostPixelsRefused;
                    return done(
                        common::err(ExportFailureText{lost_pixels_reason(*f.lost, R::export_),
                                                      lost_pixels_reason(*f.lost, R::export_, 0)}));
                }
                // With neither detail set, the task's own text is all there is, so it fills both
                // wordings. The other two branches word the reason twice, the second time with an
                // extra 0.
                if (!f.file) return done(common::err(ExportFailureText{f.text, f.text}));
                done(common::err(ExportFailureText{file_failure_reason(*f.file, target),
                                                   file_failure_reason(*f.file, target, 0)}));
            });
        });
}

void BackgroundFileTasks::place_file(fs::path path, raster::Document target,
                                     std::function<void(PlaceOutcome)> done) {
    tasks::StepExecutor* executor = &executor_;
    auto doc = std::make_shared<raster::Document>(std::move(target));
    executor_.background([executor, doc, path = std::move(path), done = std::move(done)] {
        // The target is only read to build the placed layer. It is emptied right after, before the
        // hand-over, so this copy no longer holds on to its tiles while `done` runs.
        auto outcome = std::make_shared<PlaceOutcome>(placed_layer_from_file(path, *doc));
        *doc = raster::Document{};
        executor->foreground([done, outcome] { done(std::move(*outcome)); });
    });
}

void BackgroundFileTasks::place_bytes(raster::SharedBytes bytes, std::string name,
                                      raster::Document target,
                                      std::function<void(PlaceOutcome)> done) {
    tasks::StepExecutor* executor = &executor_;
    auto doc = std::make_shared<raster::Document>(std::move(target));
    executor_.background(
        [executor, doc, bytes = std::move(bytes), name = std::move(name), done = std::move(done)] {
            auto outcome =
                std::make_shared<PlaceOutcome>(placed_layer_from_bytes(bytes, "", name, *doc));
            *doc = raster::Document{};
            executor->foreground([done, outcome] { done(std::move(*outcome)); });
        });
}

void BackgroundFileTasks::read_journal(fs::path journal_folder, std::string name,
                                       std::function<void(RecoveryOutcome)> done) {
    tasks::StepExecutor* executor = &executor_;
    executor_.background([executor, pool = pool_, journal_folder = std::move(journal_folder),
                          name = std::move(name), done = std::move(done)] {
        auto read = document::read_journal(journal_folder, name, pool);
        // Declared empty because the two branches build it differently; each one fills it, so the
        // hand-over below never sees null.
        std::shared_ptr<RecoveryOutcome> outcome;
        if (read) {
            outcome = std::make_shared<RecoveryOutcome>(
                RecoveredFile{std::move(read->state.document), read->state.active,
                              std::move(read->state.selection), std::move(read->name)});
        } else {
            // The journal's error kinds are folded into two for display: OverLimit becomes
            // too_large, and every other kind becomes damaged. The exact cause survives only in
            // the message stored beside it.
            picture_io::PictureOpenError shown;
            shown.kind = read.error().kind == shell::JournalError::Kind::OverLimit
                             ? picture_io::PictureOpenError::Kind::too_large
                             : picture_io::PictureOpenError::Kind::damaged;
            outcome = std::make_shared<RecoveryOutcome>(
                common::err(RecoveryFailure{shown, read.error().message()}));
        }
        executor->foreground([done, outcome] { done(std::move(*outcome)); });
    });
}

}  // namespace corvel_app::editor::handlers
