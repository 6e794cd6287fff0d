#pragma once
// The project container: entry names, chunk ids, the manifest with its version stamps and
// retained keys, and the compact JSON of the state file.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "records/chunk.h"
#include "shell/journal_error.h"

namespace corvel_app::document {

using common::Json;
// The container's error is the shell's: file reading and the journal share one type.
using shell::JournalError;
template <class T>
using JournalResult = common::Result<T, JournalError>;

inline constexpr std::string_view kFormatId = "corvel";

using records::ChunkId;

// A chunk kind: 1 to 16 characters, each a-z or 0-9.
bool is_valid_chunk_kind(std::string_view kind);
// A part name: 1 to 64 characters, each a-z, 0-9, '_' or '-'.
bool is_valid_part_name(std::string_view name);

struct ContainerEntry {
    enum class Kind { Mimetype, Manifest, Document, Thumbnail, Part, Chunk, Folder, Other };
    Kind kind = Kind::Other;
    std::string name;  // Part: part name; Folder, Other: the entry name
    ChunkId id;        // Chunk
    std::string chunk_kind;
};
JournalResult<ContainerEntry> parse_entry_name(std::string_view name);

// Keys another writer added, in the order read; written back after the known keys.
using RetainedKeys = Json;  // always an object

struct PartInfo {
    std::uint64_t size = 0;
    RetainedKeys retained = Json::object();
};
struct ChunkInfo {
    std::string kind;
    std::uint64_t size = 0;
    RetainedKeys retained = Json::object();
};

struct JournalManifest {
    std::string format;
    std::uint32_t version = 1;
    std::uint32_t min_reader = 1;
    std::string app_version;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::map<std::string, PartInfo> parts;
    // Keyed by the manifest's own key text, so a key that is not an id can still be named
    // in the check's error.
    std::map<std::string, ChunkInfo> chunks;
    std::optional<std::string> thumbnail;
    RetainedKeys retained = Json::object();
};

// Reads a manifest from a JSON value; refusals are texts like "missing field `created`".
common::Result<JournalManifest> manifest_from_json(const Json& v);
Json manifest_to_json(const JournalManifest& m);

// Parses JSON with the manifest's wording for repeated keys ("duplicate field `x`").
common::Result<Json> parse_container_json(std::string_view text);

// The compact JSON text of a value, or damaged "not writable as JSON: …".
JournalResult<std::string> value_to_json_bytes(const Json& v);

// Chunk bytes are shared with the document that made them and never copied.
using records::SharedBytes;
using JournalChunk = records::Chunk;

// The content of one container, as the writer takes it and the check gives it.
struct JournalState {
    std::optional<std::int64_t> created;
    RetainedKeys retained = Json::object();
    std::map<ChunkId, RetainedKeys> previous_chunks;
    std::map<std::string, RetainedKeys> previous_parts;
    bool keep_version = false;
    std::uint32_t version = 1;
    std::uint32_t min_reader = 1;
    std::optional<std::vector<std::uint8_t>> thumbnail;
    Json document;
    std::map<std::string, Json> parts;
    records::ChunkSet chunks;

    // Adds a chunk under its digest; the same bytes given twice are one chunk, first kind kept.
    ChunkId add_chunk(std::string kind, SharedBytes bytes) {
        return records::add_chunk(chunks, std::move(kind), std::move(bytes));
    }
};

// Unix seconds of the precise clock; 0 before 1970.
std::int64_t unix_now();

}  // namespace corvel_app::document
