#pragma once
// The folder form of the container: writing a journal chunk by chunk, reading it back within
// fixed limits, and checking that what was read holds together.
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "corvel_app/document/container.h"

namespace corvel_app::document {

// What one journal folder holds: (id, kind) of every chunk file in it.
struct ChunkSet {
    std::filesystem::path folder;
    std::set<std::pair<ChunkId, std::string>> present;
};

struct WriteStats {
    std::uint64_t chunk_files = 0;
    std::uint64_t bytes = 0;
};

// The journal folder of document `id` in `recovery_folder` ("<id>.journal"): creates its
// "chunks" folder and lists the chunk files already there. The error is the warning's detail.
common::Result<ChunkSet> open_journal_chunk_set(const std::filesystem::path& recovery_folder,
                                                std::uint32_t id);
// The same for a journal folder given directly.
common::Result<ChunkSet> open_chunk_set_at(const std::filesystem::path& journal_folder);

// Writes missing chunk files, then "state.json", then removes chunk files the state no longer
// names, so the folder always holds one complete state and every chunk it names. `set` is kept
// in step with the files even when the write fails part way.
JournalResult<WriteStats> write_journal(ChunkSet& set, const JournalState& state);

class FolderLock;

// The chunk files of a journal written while its records are made (a records::ChunkSpill), each
// tile's bytes let go once they are in the folder, so that a journal of a picture larger than
// memory holds one tile at a time. A chunk it cannot write keeps its bytes, and write_journal
// writes it or reports why not. Holds the folder's lock while it lives: let it go before
// write_journal, and hand write_journal its stats.
class JournalChunkWriter {
  public:
    explicit JournalChunkWriter(ChunkSet& set);
    ~JournalChunkWriter();
    JournalChunkWriter(const JournalChunkWriter&) = delete;
    JournalChunkWriter& operator=(const JournalChunkWriter&) = delete;
    void operator()(const ChunkId& id, records::Chunk& chunk);
    const WriteStats& stats() const { return stats_; }

  private:
    ChunkSet& set_;
    std::unique_ptr<FolderLock> lock_;
    WriteStats stats_;
};
// write_journal after a JournalChunkWriter: its stats are counted in.
JournalResult<WriteStats> write_journal(ChunkSet& set, const JournalState& state, WriteStats stats);

// The entries of one container as bytes, before they are checked.
struct ContainerEntries {
    std::optional<std::vector<std::uint8_t>> mimetype;
    std::optional<std::string> manifest;
    std::optional<std::string> document;
    std::optional<std::vector<std::uint8_t>> thumbnail;
    std::map<std::string, std::string> parts;
    records::ChunkSet chunks;
};

// Checks format, versions, manifest against entries and every chunk against its digest.
JournalResult<JournalState> check_journal(ContainerEntries entries);

struct JournalLimits {
    std::uint64_t state_bytes = 553'648'128;
    std::uint64_t chunk_count = 200'000;
    std::uint64_t chunk_bytes = 2'147'483'648ull;
    std::uint64_t total_chunk_bytes = 4'294'967'296ull;
};

// Reads a journal folder within the limits and checks it.
JournalResult<JournalState> read_journal_state(const std::filesystem::path& journal_folder,
                                               const JournalLimits& limits = {});

}  // namespace corvel_app::document
