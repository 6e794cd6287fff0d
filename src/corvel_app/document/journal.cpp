/*
 * Keeps a project's journal as a folder with one state.json and a file for each chunk, and reads
 * it back. open_chunk_set_at lists the chunk files already there, JournalChunkWriter can write
 * chunks early and let their bytes go, and write_journal adds what is missing, replaces state.json
 * and then deletes chunk files no longer used. read_journal_state gathers the pieces from disk and
 * hands them to check_journal, which accepts them only if they agree with the manifest. Writers to
 * one folder take turns through FolderLock.
 */
#include "corvel_app/document/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "common/pool.h"
#include "common/version.h"
#include "shell/file_helpers.h"

namespace corvel_app::document {
namespace fs = std::filesystem;
using common::err;

namespace {

// Has to stay in the form that parse_entry_name accepts after "chunks/", as open_chunk_set_at
// recognises the files by it.
std::string chunk_file_name(const ChunkId& id, std::string_view kind) {
    return id.text() + "." + std::string(kind);
}

}  // namespace

// Also creates the journal folder, which FolderLock needs, since opening the lock file does not
// create folders.
common::Result<ChunkSet> open_chunk_set_at(const fs::path& journal_folder) {
    auto made = common::create_folders(journal_folder / "chunks");
    if (!made) return err(made.error());
    ChunkSet set{journal_folder, {}};
    std::error_code ec;
    fs::directory_iterator it(journal_folder / "chunks", ec);
    if (ec) return err(ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Files are recognised by name alone and their content is not read here; digests are
        // compared in check_journal. A file with another kind of name stays out of the set, so
        // write_journal never deletes it.
        auto entry = parse_entry_name("chunks/" + it->path().filename().string());
        if (entry && entry->kind == ContainerEntry::Kind::Chunk)
            set.present.emplace(entry->id, entry->chunk_kind);
    }
    return set;
}

// Tab id 7, for example, has its journal in "7.journal" under the recovery folder.
common::Result<ChunkSet> open_journal_chunk_set(const fs::path& recovery_folder, std::uint32_t id) {
    return open_chunk_set_at(recovery_folder / (std::to_string(id) + ".journal"));
}

// One journal folder has one writer at a time: the autosave, the background journal and the
// quit-time journal of a tab take turns on this lock instead of deleting each other's chunks.
class FolderLock {
  public:
    // Blocks until the other holder lets go, and starts again when a signal interrupts the wait.
    // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
    // beyond this object's life. The lock belongs to this open descriptor, so a second FolderLock
    // on the same folder waits even within one process.
    explicit FolderLock(const fs::path& folder) {
        fd_ = ::open((folder / ".writer.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        // Closing the descriptor releases the lock. The lock file itself stays, so later writers
        // open and lock the same file.
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

namespace {

// What the reader would refuse is not written: a journal that cannot be read back is no journal.
std::optional<JournalError> over_reader_limits(const JournalState& state,
                                               const JournalLimits& limits) {
    // These are the default JournalLimits, also in write_journal. The test uses recorded lengths,
    // so it covers chunks whose bytes have already been written and let go.
    if (state.chunks.size() > limits.chunk_count)
        return JournalError::over_limit(std::to_string(state.chunks.size()) + " chunks");
    std::uint64_t sum = 0;
    for (const auto& [id, chunk] : state.chunks) {
        if (chunk.length() > limits.chunk_bytes)
            return JournalError::over_limit("a chunk of " + std::to_string(chunk.length()) +
                                            " bytes");
        sum += chunk.length();
    }
    if (sum > limits.total_chunk_bytes)
        return JournalError::over_limit(std::to_string(sum) + " bytes of chunks");
    return std::nullopt;
}

// Writes one chunk file that the folder lacks; the caller holds the folder's lock.
common::Status<std::string> write_chunk_file(ChunkSet& set, const ChunkId& id,
                                             const records::Chunk& chunk, WriteStats& stats) {
    // The kind is part of the key because it is part of the file name: the same id under another
    // kind is a separate file.
    auto key = std::make_pair(id, chunk.kind);
    // This test must come before the one for missing bytes: a chunk written early has no bytes
    // left, but its key is in the set, so it passes as done.
    if (set.present.count(key)) return common::ok();
    if (!chunk.bytes) return common::err(std::string("a chunk was let go before it was written"));
    std::string_view bytes(reinterpret_cast<const char*>(chunk.bytes->data()), chunk.bytes->size());
    auto w = common::write_file_atomically(set.folder / "chunks" / chunk_file_name(id, chunk.kind),
                                           bytes);
    if (!w) return common::err(w.error());
    // Entered only after the write succeeded. A failed chunk stays unlisted, and the next attempt
    // writes it again.
    set.present.insert(key);
    stats.chunk_files++;
    stats.bytes += chunk.bytes->size();
    return common::ok();
}

}  // namespace

// The folder stays locked for as long as the writer lives. It has to be destroyed before
// write_journal is called on the same folder from the same thread, because that call takes its own
// lock and would wait for this one forever.
JournalChunkWriter::JournalChunkWriter(ChunkSet& set)
    : set_(set), lock_(std::make_unique<FolderLock>(set.folder)) {}

// Defined here, where FolderLock is a complete type, as deleting it through the unique_ptr
// requires.
JournalChunkWriter::~JournalChunkWriter() = default;

void JournalChunkWriter::operator()(const ChunkId& id, records::Chunk& chunk) {
    // Without the lock, or when the write fails, the bytes stay for write_journal, which takes
    // the lock again and reports what went wrong.
    if (!lock_->held() || !write_chunk_file(set_, id, chunk, stats_)) return;
    // The size is taken before the reference is dropped, since there is nothing left to measure
    // afterwards. Other owners of the shared bytes keep them.
    chunk.spilled = chunk.bytes->size();
    chunk.bytes.reset();
}

JournalResult<WriteStats> write_journal(ChunkSet& set, const JournalState& state) {
    return write_journal(set, state, WriteStats{});
}

// The order keeps the folder readable if a write fails part way: chunks first, then state.json in
// one atomic replacement, and deletions last. If the old state lists A and B and the new one B and
// C, C is written, the state is replaced, and only then is A deleted. Until the replacement, the
// old state still finds both its chunks. Counting starts from the `stats` passed in, so earlier
// writes can be included.
JournalResult<WriteStats> write_journal(ChunkSet& set, const JournalState& state,
                                        WriteStats stats) {
    const JournalLimits limits;
    // Checked before the lock is taken and before any file is written, so a refusal here leaves
    // the folder as it was.
    if (auto refused = over_reader_limits(state, limits)) return err(*refused);
    FolderLock lock(set.folder);
    if (!lock.held())
        return err(
            JournalError::io(common::system_error_text("lock " + set.folder.string(), errno)));
    const fs::path chunk_folder = set.folder / "chunks";
    for (const auto& [id, chunk] : state.chunks)
        if (auto w = write_chunk_file(set, id, chunk, stats); !w)
            return err(JournalError::io(w.error()));

    const std::int64_t now = unix_now();
    JournalManifest m;
    m.format = std::string(kFormatId);
    // Without keep_version the manifest's defaults of 1 and 1 stand. With it, higher stamps read
    // from a file survive; the reader to require is raised to at least 1, because check_journal
    // refuses 0.
    if (state.keep_version && state.version >= 2) {
        m.version = state.version;
        m.min_reader = std::max<std::uint32_t>(state.min_reader, 1);
    }
    m.app_version = std::string(common::program_version);
    m.created = state.created.value_or(now);
    m.modified = now;
    for (const auto& [name, value] : state.parts) {
        if (!is_valid_part_name(name)) return err(JournalError::damaged("bad part name " + name));
        // Serialised here to learn the size for the manifest. The value is written again into the
        // state below, in the same compact layout.
        auto text = value_to_json_bytes(value);
        if (!text) return err(text.error());
        PartInfo info{text->size(), Json::object()};
        if (auto p = state.previous_parts.find(name); p != state.previous_parts.end())
            info.retained = p->second;
        m.parts[name] = std::move(info);
    }
    for (const auto& [id, chunk] : state.chunks) {
        // Uses length() and not the bytes, which may be gone already. check_journal later compares
        // this number with the size of the file.
        ChunkInfo info{chunk.kind, chunk.length(), Json::object()};
        if (auto p = state.previous_chunks.find(id); p != state.previous_chunks.end())
            info.retained = p->second;
        m.chunks[id.text()] = std::move(info);
    }
    if (state.thumbnail) m.thumbnail = "thumbnail.png";
    m.retained = state.retained;

    // Built by hand so the document value is written once, straight into the buffer.
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    w.begin_object();
    w.key("manifest").value(manifest_to_json(m));
    w.key("document").value(state.document);
    w.key("parts").begin_object();
    for (const auto& [name, value] : state.parts) w.key(name).value(value);
    w.end_object();
    w.end_object();
    std::string text = w.take();
    // The full size is known only now. Chunk files may already have been added, but the old
    // state.json is still in place and none of its chunks have been deleted.
    if (text.size() > limits.state_bytes)
        return err(
            JournalError::over_limit("a state of " + std::to_string(text.size()) + " bytes"));
    auto written = common::write_file_atomically(set.folder / "state.json", text);
    if (!written) return err(JournalError::io(written.error()));
    stats.bytes += text.size();

    for (auto it = set.present.begin(); it != set.present.end();) {
        auto c = state.chunks.find(it->first);
        // An id that is still used under a new kind counts as stale under the old one. If X goes
        // from kind "a" to kind "b", X.b was written above and X.a is deleted here.
        if (c != state.chunks.end() && c->second.kind == it->second) {
            ++it;
            continue;
        }
        ::unlink((chunk_folder / chunk_file_name(it->first, it->second)).c_str());
        it = set.present.erase(it);
    }
    return stats;
}

// Checks from the outside in: format and versions before any content, then the document, parts and
// chunks. The manifest leads, so a listed part or chunk that is absent is an error, while an entry
// it does not list is left out of the result.
JournalResult<JournalState> check_journal(ContainerEntries entries) {
    if (!entries.manifest) return err(JournalError::damaged("no manifest"));
    auto mj = parse_container_json(*entries.manifest);
    if (!mj) return err(JournalError::damaged("manifest: " + mj.error()));
    auto manifest = manifest_from_json(*mj);
    if (!manifest) return err(JournalError::damaged("manifest: " + manifest.error()));
    JournalManifest& m = *manifest;
    if (m.format != kFormatId)
        return err(JournalError::wrong_format(m.format, std::string(kFormatId)));
    // Version 3 with min_reader 1 passes. Version 1 with min_reader 2 contradicts itself and
    // counts as damaged, while version 3 with min_reader 2 is sound but too new for this reader.
    if (m.min_reader == 0 || m.version == 0 || m.min_reader > m.version)
        return err(JournalError::damaged("version " + std::to_string(m.version) +
                                         " readable from " + std::to_string(m.min_reader)));
    if (m.min_reader > 1) return err(JournalError::too_new(m.min_reader));

    JournalState state;
    state.created = m.created;
    state.retained = m.retained;
    // Lets write_journal put the same version stamps back instead of lowering them to 1.
    state.keep_version = m.version != 1;
    state.version = m.version;
    state.min_reader = m.min_reader;

    if (!entries.document) return err(JournalError::damaged("no document"));
    auto doc = parse_container_json(*entries.document);
    if (!doc) return err(JournalError::damaged("document: " + doc.error()));
    state.document = std::move(*doc);

    for (const auto& [name, info] : m.parts) {
        auto e = entries.parts.find(name);
        if (e == entries.parts.end())
            return err(JournalError::damaged("part " + name + " is missing"));
        auto v = parse_container_json(e->second);
        if (!v) return err(JournalError::damaged("part " + name + ": " + v.error()));
        state.parts[name] = std::move(*v);
        if (!info.retained.empty()) state.previous_parts[name] = info.retained;
    }
    // Kinds and lengths first, in manifest order; then the digests, in parallel.
    std::vector<std::pair<const std::string*, ChunkId>> listed;
    listed.reserve(m.chunks.size());
    for (const auto& [key, info] : m.chunks) {
        auto id = ChunkId::parse(key);
        if (!id) return err(JournalError::damaged("chunk id " + key));
        auto e = entries.chunks.find(*id);
        if (e == entries.chunks.end())
            return err(JournalError::damaged("chunk " + key + " is missing"));
        if (e->second.kind != info.kind || e->second.bytes->size() != info.size)
            return err(JournalError::damaged("chunk " + key + " is not what the manifest says"));
        listed.emplace_back(&key, *id);
    }
    // Not a vector of bool, whose packed bits would make neighbouring results share memory; here
    // each parallel task writes an element of its own.
    std::vector<char> matches(listed.size());
    common::parallel_for(listed.size(), [&](std::size_t i) {
        matches[i] = ChunkId::of(*entries.chunks.at(listed[i].second).bytes) == listed[i].second;
    });
    // Results are looked at only after all digests are done, and in manifest order, so with
    // several bad chunks the same one is named each time.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string& key = *listed[i].first;
        if (!matches[i])
            return err(JournalError::damaged("chunk " + key + " does not match its content"));
        const ChunkId& id = listed[i].second;
        state.chunks[id] = entries.chunks.at(id);
        const ChunkInfo& info = m.chunks.at(key);
        if (!info.retained.empty()) state.previous_chunks[id] = info.retained;
    }
    // Taken only if the manifest names one and its bytes were supplied; having just one of the two
    // is not an error.
    if (m.thumbnail && entries.thumbnail) state.thumbnail = std::move(entries.thumbnail);
    return state;
}

JournalResult<JournalState> read_journal_state(const fs::path& folder,
                                               const JournalLimits& limits) {
    auto state_bytes = shell::read_file_limited(folder / "state.json", limits.state_bytes);
    if (!state_bytes) return err(std::move(state_bytes).error());
    std::string_view text(reinterpret_cast<const char*>(state_bytes->data()), state_bytes->size());
    auto parsed = parse_container_json(text);
    if (!parsed) return err(JournalError::damaged("journal state: " + parsed.error()));
    // The member pointers below point into `parsed`, which therefore has to outlive their last
    // use.
    const Json& s = *parsed;

    // The state is an object of three members, or an array of the same values in order.
    const Json* manifest = nullptr;
    const Json* document = nullptr;
    const Json* parts = nullptr;
    if (s.is_object()) {
        if (auto it = s.find("manifest"); it != s.end()) manifest = &*it;
        if (auto it = s.find("document"); it != s.end()) document = &*it;
        if (auto it = s.find("parts"); it != s.end()) parts = &*it;
    } else if (s.is_array() && s.size() >= 2 && s.size() <= 3) {
        manifest = &s[0];
        document = &s[1];
        if (s.size() == 3) parts = &s[2];
    } else {
        return err(JournalError::damaged("journal state: invalid type: expected a state record"));
    }
    if (!manifest) return err(JournalError::damaged("journal state: missing field `manifest`"));
    if (!document) return err(JournalError::damaged("journal state: missing field `document`"));
    if (parts && !parts->is_object())
        return err(JournalError::damaged("journal state: invalid type for field `parts`"));
    auto m = manifest_from_json(*manifest);
    if (!m) return err(JournalError::damaged("journal state: " + m.error()));
    // Checked before the loop below, so an overlong list is refused before a single chunk file is
    // opened.
    if (m->chunks.size() > limits.chunk_count)
        return err(JournalError::over_limit(std::to_string(m->chunks.size()) + " chunks"));

    ContainerEntries entries;
    // check_journal takes text, so the parsed values are written out again. Retained keys come
    // through because manifest_to_json includes them.
    entries.manifest =
        common::write_json(manifest_to_json(*m), common::JsonWriter::Layout::compact);
    auto doc_text = value_to_json_bytes(*document);
    if (!doc_text) return err(std::move(doc_text).error());
    entries.document = std::move(*doc_text);
    if (parts) {
        for (auto it = parts->begin(); it != parts->end(); ++it) {
            if (!is_valid_part_name(it.key()))
                return err(JournalError::damaged("part name " + it.key()));
            auto t = value_to_json_bytes(it.value());
            if (!t) return err(std::move(t).error());
            entries.parts[it.key()] = std::move(*t);
        }
    }
    std::uint64_t sum = 0;
    for (const auto& [key, info] : m->chunks) {
        auto id = ChunkId::parse(key);
        if (!id) return err(JournalError::damaged("chunk id " + key));
        // The name is built from the parsed id and a kind that manifest_from_json has already
        // checked, not from the raw key, so it cannot lead outside the chunks folder.
        auto bytes = shell::read_file_limited(folder / "chunks" / chunk_file_name(*id, info.kind),
                                              limits.chunk_bytes);
        if (!bytes) return err(std::move(bytes).error());
        // The sum stops at the largest value instead of wrapping round to a small one that would
        // pass the limit. With 10 left to the top and a file of 20 bytes, 20 > 10 holds and the
        // sum becomes UINT64_MAX.
        sum = bytes->size() > UINT64_MAX - sum ? UINT64_MAX : sum + bytes->size();
        if (sum > limits.total_chunk_bytes)
            return err(JournalError::over_limit(std::to_string(sum) + " bytes of chunks"));
        entries.chunks[*id] = JournalChunk{
            info.kind, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))};
    }
    return check_journal(std::move(entries));
}

}  // namespace corvel_app::document
