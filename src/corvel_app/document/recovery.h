#pragma once
// Keeping a document for recovery and reading it back: the container plus its entry record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "corvel_app/document/journal.h"
#include "records/document_json.h"

namespace corvel_app::document {

struct JournalEntry {
    std::uint32_t id = 0;                 // the tab's id: "<id>.journal" and "<id>.json"
    std::string name;                     // the tab's name
    std::optional<std::string> original;  // the file it came from, if any
};

// Writes the document's container into "<id>.journal" of `own_folder`, then its entry record.
// Both are part of the outcome: an entry whose record could not be written is not kept safe.
JournalResult<WriteStats> journal_document(ChunkSet& set, const std::filesystem::path& own_folder,
                                           const JournalEntry& entry, const raster::Document& doc,
                                           std::optional<std::uint32_t> active,
                                           const raster::TiledImage* selection);

struct RecoveredDocument {
    records::DocumentState state;
    std::string name;  // "{name} (recovered)" in the current language
};

// Reads a journal folder back into a document; every failure is a journal error for the log.
JournalResult<RecoveredDocument> read_journal(const std::filesystem::path& journal_folder,
                                              std::string_view name,
                                              const std::shared_ptr<raster::TilePool>& pool);

}  // namespace corvel_app::document
