/*
 * Keeps the autosave journal of each tab under one recovery folder, passing the work to the
 * document, file task and shell functions. Failures to open a folder or to write an entry record
 * are logged here; the outcome of a journal write goes back to the caller instead.
 */
#include "corvel_app/editor/handlers/journal_writer.h"

#include "common/log.h"
#include "corvel_app/file_tasks/file_tasks.h"

namespace corvel_app::editor::handlers {

std::optional<document::ChunkSet> FolderJournalWriter::open_folder(std::uint32_t tab_id) {
    auto set = document::open_journal_chunk_set(own_folder_, tab_id);
    if (!set) {
        common::log_debug("corvel_app::editor",
                          "the autosave journal folder could not be opened: " + set.error());
        return std::nullopt;
    }
    return std::move(*set);
}

// Takes the job apart by moving its document, selection and folder into the task, so the caller
// goes on with the target and outcome in the answer.
tasks::JournalWritten FolderJournalWriter::write(tasks::JournalJob job) {
    corvel_app::file_tasks::JournalSnapshot snapshot{std::move(job.document), job.active_layer,
                                                     std::move(job.selection)};
    auto result =
        corvel_app::file_tasks::write_journal_task(std::move(snapshot), std::move(job.folder));
    return tasks::JournalWritten{std::move(result.target), std::move(result.written)};
}

void FolderJournalWriter::write_entry_info(std::uint32_t tab_id, const shell::JournalInfo& info) {
    if (auto written = shell::write_journal_entry_info(own_folder_, tab_id, info); !written)
        common::log_warn("corvel_app::editor",
                         "the autosave entry record could not be written: " + written.error());
}

void FolderJournalWriter::remove_entry(std::uint32_t tab_id) {
    shell::remove_journal_entry(own_folder_, tab_id);
}

}  // namespace corvel_app::editor::handlers
