/*
 * Carries a document to its journal folder and back. Saving turns it into a state of JSON and
 * chunks, writes that, then records the entry's name, origin and time; loading reads and checks
 * the state, then rebuilds the document in the caller's tile pool.
 */
#include "corvel_app/document/recovery.h"

#include "l10n/recovery_texts.h"
#include "shell/journal_entries.h"

namespace corvel_app::document {

using common::err;

JournalResult<WriteStats> journal_document(ChunkSet& set, const std::filesystem::path& own_folder,
                                           const JournalEntry& entry, const raster::Document& doc,
                                           std::optional<std::uint32_t> active,
                                           const raster::TiledImage* selection) {
    auto json = records::write_document_json(doc, active, selection);
    if (!json) return err(JournalError::damaged(json.error()));
    JournalState state;
    state.document = std::move(json->document);
    state.chunks = std::move(json->chunks);
    auto stats = write_journal(set, state);
    // Leaves before the entry record is touched, so a failed journal write doesn't give the entry
    // a new time.
    if (!stats) return stats;
    shell::JournalInfo info{entry.name, entry.original, unix_now()};
    auto written = shell::write_journal_entry_info(own_folder, entry.id, info);
    // The journal itself is already written here, yet the caller gets an error and no stats.
    if (!written)
        return err(JournalError::io("the entry record could not be written: " + written.error()));
    return stats;
}

JournalResult<RecoveredDocument> read_journal(const std::filesystem::path& journal_folder,
                                              std::string_view name,
                                              const std::shared_ptr<raster::TilePool>& pool) {
    // Passes no limits, so the defaults of JournalLimits apply.
    auto state = read_journal_state(journal_folder);
    if (!state) return err(std::move(state).error());
    auto doc = records::read_document_json(state->document, state->chunks, pool);
    if (!doc) return err(JournalError::damaged(doc.error()));
    RecoveredDocument out{std::move(*doc), l10n::fill_placeholders(l10n::recovery().recovered_name,
                                                                   {{"name", name}})};
    return out;
}

}  // namespace corvel_app::document
