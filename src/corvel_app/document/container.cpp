/*
 * Sorts container entry names into kinds and converts the manifest between JSON and
 * JournalManifest. parse_entry_name accepts or refuses a name by form alone, using the same part
 * and chunk kind rules that the journal code and the manifest reader apply. manifest_from_json
 * checks types and required fields and sets unknown keys aside in `retained`, and manifest_to_json
 * writes them back, so a read followed by a write keeps what another writer added. Whether chunk
 * ids, versions and contents fit together is left to the caller.
 */
#include "corvel_app/document/container.h"

#include <time.h>

namespace corvel_app::document {

using common::err;

// The ranges are compared by hand, so the locale has no say and capitals are refused. Neither a
// dot nor a slash can pass, which lets a kind serve as a file name's ending.
bool is_valid_chunk_kind(std::string_view kind) {
    if (kind.empty() || kind.size() > 16) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Dots are refused, so "parts/a.b.json" is no valid part entry: removing ".json" leaves "a.b".
bool is_valid_part_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The order of the tests matters: the four fixed names come first, then the rules that hold for
// any path, and only then the folder, part and chunk forms. What passes the general rules but has
// no special form is returned as Other, not refused.
JournalResult<ContainerEntry> parse_entry_name(std::string_view name) {
    using K = ContainerEntry::Kind;
    if (name == "mimetype") return ContainerEntry{K::Mimetype, {}, {}, {}};
    if (name == "manifest.json") return ContainerEntry{K::Manifest, {}, {}, {}};
    if (name == "document.json") return ContainerEntry{K::Document, {}, {}, {}};
    if (name == "thumbnail.png") return ContainerEntry{K::Thumbnail, {}, {}, {}};
    auto refuse = [&](std::string_view what) {
        return err(JournalError::damaged(std::string(what) + " " + std::string(name)));
    };
    if (name.empty() || name.size() > 200 || name.front() == '/') return refuse("entry name");
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // Only printable ASCII without the space passes. Colon and backslash are refused because
        // some systems read them as drive or path separators.
        if (u < 0x21 || u > 0x7E || c == ':' || c == '\\') return refuse("entry name");
    }
    std::string_view body = name;
    // A single trailing slash marks a folder and is taken off before the pieces are checked, as it
    // would otherwise leave an empty last piece. "a//" is still refused, because "a/" remains and
    // its last piece is empty.
    bool folder = body.back() == '/';
    if (folder) body.remove_suffix(1);
    // Walks the pieces between slashes. "a/../b" gives "a" and then "..", which is refused, so no
    // accepted name can climb out of its folder; "a//b" fails on its empty middle piece.
    for (std::size_t start = 0;;) {
        std::size_t slash = body.find('/', start);
        std::string_view piece =
            body.substr(start, slash == std::string_view::npos ? body.npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..") return refuse("entry name");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (folder) return ContainerEntry{K::Folder, std::string(name), {}, {}};
    if (body.starts_with("parts/")) {
        std::string_view rest = body.substr(6);
        // The length test keeps the subtraction below from wrapping. "parts/.json" gets past it
        // with exactly 5 characters, but leaves an empty part name, which is refused next.
        if (rest.size() < 5 || !rest.ends_with(".json")) return refuse("part name");
        std::string_view part = rest.substr(0, rest.size() - 5);
        if (!is_valid_part_name(part)) return refuse("part name");
        return ContainerEntry{K::Part, std::string(part), {}, {}};
    }
    if (body.starts_with("chunks/")) {
        std::string_view rest = body.substr(7);
        // Split at the first dot, so a second dot ends up in the kind and is refused there.
        std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) return refuse("chunk name");
        auto id = ChunkId::parse(rest.substr(0, dot));
        if (!id) return refuse("chunk name");
        std::string_view kind = rest.substr(dot + 1);
        if (!is_valid_chunk_kind(kind))
            return err(JournalError::damaged("bad chunk kind " + std::string(kind)));
        return ContainerEntry{K::Chunk, {}, *id, std::string(kind)};
    }
    return ContainerEntry{K::Other, std::string(name), {}, {}};
}

namespace {

std::string missing(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}
std::string bad_type(std::string_view key, const char* what) {
    return "invalid type for field `" + std::string(key) + "`: expected " + what;
}

common::Result<std::uint64_t> read_u64(const Json& v, std::string_view key) {
    if (!v.is_number_unsigned()) {
        // Non-negative integers parse as unsigned; negative or fractional ones are refused.
        return err(bad_type(key, "an unsigned integer"));
    }
    return v.get<std::uint64_t>();
}
// Goes through read_u64 and then checks the range, so 4294967296 is refused instead of being cut
// down to 0.
common::Result<std::uint32_t> read_u32(const Json& v, std::string_view key) {
    auto n = read_u64(v, key);
    if (!n) return err(n.error());
    if (*n > UINT32_MAX) return err(bad_type(key, "an unsigned 32-bit integer"));
    return std::uint32_t(*n);
}
common::Result<std::int64_t> read_i64(const Json& v, std::string_view key) {
    // Values held as unsigned are handled first, because those above INT64_MAX would turn negative
    // in the conversion. What is left for the second branch is the negative integers.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return err(bad_type(key, "a 64-bit integer"));
        return std::int64_t(v.get<std::uint64_t>());
    }
    if (!v.is_number_integer()) return err(bad_type(key, "an integer"));
    return v.get<std::int64_t>();
}

common::Result<PartInfo> part_from_json(const Json& v) {
    if (!v.is_object()) return err(std::string("invalid type: expected a part record"));
    PartInfo p;
    bool has_size = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "size") {
            auto n = read_u64(it.value(), "size");
            if (!n) return err(n.error());
            p.size = *n;
            has_size = true;
        } else {
            // Keys not known here are kept with the record, not refused, and manifest_to_json
            // writes them back.
            p.retained[it.key()] = it.value();
        }
    }
    if (!has_size) return err(missing("size"));
    return p;
}

common::Result<ChunkInfo> chunk_from_json(const Json& v) {
    if (!v.is_object()) return err(std::string("invalid type: expected a chunk record"));
    ChunkInfo c;
    bool has_kind = false, has_size = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "kind") {
            if (!it.value().is_string()) return err(bad_type("kind", "a string"));
            c.kind = it.value().get<std::string>();
            // Checked at this point because the journal reader builds a chunk's file name from
            // this kind. The journal error is reduced to its text, since results here carry plain
            // strings.
            if (!is_valid_chunk_kind(c.kind))
                return err(JournalError::damaged("bad chunk kind " + c.kind).message());
            has_kind = true;
        } else if (it.key() == "size") {
            auto n = read_u64(it.value(), "size");
            if (!n) return err(n.error());
            c.size = *n;
            has_size = true;
        } else {
            c.retained[it.key()] = it.value();
        }
    }
    if (!has_kind) return err(missing("kind"));
    if (!has_size) return err(missing("size"));
    return c;
}

}  // namespace

common::Result<JournalManifest> manifest_from_json(const Json& v) {
    if (!v.is_object()) return err(std::string("invalid type: expected a manifest object"));
    JournalManifest m;
    // One flag for each required field, at the same index as its name in `required`; the indexes
    // set in the loop below have to stay in step with that order.
    bool seen[6] = {};
    static const char* required[6] = {"format",      "version", "min_reader",
                                      "app_version", "created", "modified"};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "format" || k == "app_version") {
            if (!x.is_string()) return err(bad_type(k, "a string"));
            (k == "format" ? m.format : m.app_version) = x.get<std::string>();
            seen[k == "format" ? 0 : 3] = true;
        } else if (k == "version" || k == "min_reader") {
            auto n = read_u32(x, k);
            if (!n) return err(n.error());
            (k == "version" ? m.version : m.min_reader) = *n;
            seen[k == "version" ? 1 : 2] = true;
        } else if (k == "created" || k == "modified") {
            auto n = read_i64(x, k);
            if (!n) return err(n.error());
            (k == "created" ? m.created : m.modified) = *n;
            seen[k == "created" ? 4 : 5] = true;
        } else if (k == "parts") {
            if (!x.is_object()) return err(bad_type(k, "an object"));
            for (auto p = x.begin(); p != x.end(); ++p) {
                auto info = part_from_json(p.value());
                if (!info) return err(info.error());
                m.parts[p.key()] = std::move(*info);
            }
        } else if (k == "chunks") {
            if (!x.is_object()) return err(bad_type(k, "an object"));
            for (auto c = x.begin(); c != x.end(); ++c) {
                // The key is stored as it stands, without a check that it is a chunk id;
                // check_journal and read_journal_state parse it later and can name it in their
                // errors.
                auto info = chunk_from_json(c.value());
                if (!info) return err(info.error());
                m.chunks[c.key()] = std::move(*info);
            }
        } else if (k == "thumbnail") {
            // Null means the same as a missing key, and manifest_to_json leaves the key out in
            // both cases.
            if (x.is_null())
                m.thumbnail.reset();
            else if (x.is_string())
                m.thumbnail = x.get<std::string>();
            else
                return err(bad_type(k, "a string or null"));
        } else {
            m.retained[k] = x;
        }
    }
    // Reports the first gap in the order of `required`, whatever the order in the input: without
    // version and created, the error names version. Parts, chunks and thumbnail may be absent.
    for (int i = 0; i < 6; ++i)
        if (!seen[i]) return err(missing(required[i]));
    return m;
}

Json manifest_to_json(const JournalManifest& m) {
    Json j = Json::object();
    j["format"] = m.format;
    j["version"] = m.version;
    j["min_reader"] = m.min_reader;
    j["app_version"] = m.app_version;
    j["created"] = m.created;
    j["modified"] = m.modified;
    Json parts = Json::object();
    for (const auto& [name, p] : m.parts) {
        Json e = Json::object();
        e["size"] = p.size;
        // Retained keys go in last and would replace a known key of the same name. Those from the
        // readers above never clash, because known keys are not put into `retained`.
        for (auto it = p.retained.begin(); it != p.retained.end(); ++it) e[it.key()] = it.value();
        parts[name] = std::move(e);
    }
    j["parts"] = std::move(parts);
    Json chunks = Json::object();
    for (const auto& [id, c] : m.chunks) {
        Json e = Json::object();
        e["kind"] = c.kind;
        e["size"] = c.size;
        for (auto it = c.retained.begin(); it != c.retained.end(); ++it) e[it.key()] = it.value();
        chunks[id] = std::move(e);
    }
    j["chunks"] = std::move(chunks);
    if (m.thumbnail) j["thumbnail"] = *m.thumbnail;
    for (auto it = m.retained.begin(); it != m.retained.end(); ++it) j[it.key()] = it.value();
    return j;
}

common::Result<Json> parse_container_json(std::string_view text) {
    // Deep enough for 64 nested groups with their images; the readers bound the nesting themselves.
    return common::parse_json_strict(
        text, {.max_depth = 512, .duplicate_message = "duplicate field `{}`"});
}

JournalResult<std::string> value_to_json_bytes(const Json& v) {
    // Our writer cannot fail on a value that exists; non-finite numbers have no JSON form.
    std::string out = common::write_json(v, common::JsonWriter::Layout::compact);
    return out;
}

std::int64_t unix_now() {
    // Zeroed first, so if the clock call fails and leaves it alone, the result is 0.
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec < 0 ? 0 : std::int64_t(ts.tv_sec);
}

}  // namespace corvel_app::document
