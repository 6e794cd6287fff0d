/*
 * Keeps the small JSON records that let unsaved documents be found again after a run has ended.
 * Writing turns a JournalInfo into text and stores it under the entry's number; scanning pairs
 * each numbered record with the document of the same number and parses it back. The record is what
 * makes an entry visible: a document without a readable one is not listed. Both ways of deleting
 * therefore take the record away first, and discarding scans again to decide whether the folder
 * can go too.
 */
#include "shell/journal_entries.h"

#include <limits>

#include "common/files.h"
#include "common/hex.h"
#include "common/json.h"
#include "common/utf8.h"
#include "shell/file_helpers.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

// The record is a few hundred bytes; a bigger file is not one of ours.
constexpr std::uint64_t info_read_limit = 1024 * 1024;

// "n.json" with n an unsigned 32-bit decimal (digits, an optional leading "+"); returns "n".
std::optional<std::string> entry_number(const fs::path& p) {
    auto ext = file_extension(p);
    if (!ext || *ext != "json") return std::nullopt;
    // The stem is returned as written, sign and leading zeros included, because the caller builds
    // the document's name from it: "+7.json" belongs to "+7.journal".
    std::string stem = file_stem(p);
    std::string_view digits = stem;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + std::uint64_t(c - '0');
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow however long the name is. 4294967295 is accepted, 4294967296
        // is not.
        if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return stem;
}

}  // namespace

std::optional<JournalInfo> read_journal_info(std::string_view text) {
    auto parsed = common::parse_json_strict(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const common::Json& o = *parsed;
    JournalInfo info;
    auto name = o.find("name");
    if (name == o.end() || !name->is_string()) return std::nullopt;
    info.name = name->get<std::string>();
    auto saved = common::json_i64(o, "saved_at");
    if (!saved) return std::nullopt;
    info.saved_at = *saved;
    // A missing or null original is allowed and means that no path is known; any other type that
    // is not a string rejects the whole record.
    auto original = o.find("original");
    if (original != o.end()) {
        if (original->is_string())
            info.original = original->get<std::string>();
        else if (!original->is_null())
            return std::nullopt;
    }
    // The byte form is consulted when no original text was found. A value of odd length or of
    // another type is ignored and the entry stays without an original, but a bad digit in an
    // even-length string rejects the record.
    if (!info.original) {
        auto raw = o.find("original_bytes");
        if (raw != o.end() && raw->is_string() &&
            raw->get_ref<const std::string&>().size() % 2 == 0) {
            const std::string& hex = raw->get_ref<const std::string&>();
            std::string bytes;
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                int hi = common::lower_hex_digit(hex[i]), lo = common::lower_hex_digit(hex[i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                // Two digits make one byte: "2f" gives 2 << 4 | 15 = 47, the character "/".
                bytes.push_back(char(hi << 4 | lo));
            }
            info.original = std::move(bytes);
        }
    }
    return info;
}

std::vector<RecoveryEntry> scan_journal_entries(const fs::path& folder) {
    std::vector<std::pair<fs::path, fs::path>> candidates;
    candidates.emplace_back(folder / "document.pdf", folder / "info.json");
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        auto n = entry_number(it->path());
        if (!n) continue;
        fs::path journal = folder / (*n + ".journal");
        std::error_code dec;
        // The container folder wins when both kinds exist for a number. If neither does, the pdf
        // candidate is still added here and dropped by the file check below.
        if (fs::is_directory(journal, dec))
            candidates.emplace_back(journal, it->path());
        else
            candidates.emplace_back(folder / (*n + ".pdf"), it->path());
    }
    std::vector<RecoveryEntry> out;
    for (const auto& [document, info_path] : candidates) {
        std::error_code sec;
        bool file = fs::is_regular_file(document, sec);
        auto ext = file_extension(document);
        // A path ending in "journal" needs no second check, since it became a candidate by being a
        // folder.
        if (!file && !(ext && *ext == "journal")) continue;
        auto text = read_text_limited(info_path, info_read_limit);
        if (!text) continue;
        auto info = read_journal_info(*text);
        if (!info) continue;
        out.push_back({folder, document, info_path, info->name, info->original, info->saved_at});
    }
    return out;
}

std::string journal_info_json(const JournalInfo& info) {
    common::JsonWriter w;
    w.begin_object();
    // A name that is not UTF-8 loses its bad bytes here, whereas the original path below keeps its
    // exact bytes.
    w.key("name").string(common::utf8_lossy(info.name));
    w.key("original");
    if (!info.original) {
        w.null();
    } else if (common::is_valid_utf8(*info.original)) {
        w.string(*info.original);
    } else {
        static const char* hex = "0123456789abcdef";
        std::string h;
        // The unsigned type matters: as a negative char, c >> 4 would index before the table. The
        // byte 0xE9 becomes "e9".
        for (unsigned char c : *info.original) {
            h.push_back(hex[c >> 4]);
            h.push_back(hex[c & 15]);
        }
        // The key "original" is already written, so it needs its value before the next key can
        // follow.
        w.null();
        w.key("original_bytes").string(h);
    }
    w.key("saved_at").i64(info.saved_at);
    w.end_object();
    return w.take();
}

common::Status<> write_journal_entry_info(const fs::path& own_folder, std::uint32_t id,
                                          const JournalInfo& info) {
    auto made = common::create_folders(own_folder);
    if (!made) return made;
    return common::write_file_atomically(own_folder / (std::to_string(id) + ".json"),
                                         journal_info_json(info));
}

void remove_journal_entry(const fs::path& own_folder, std::uint32_t id) {
    std::error_code ec;
    const std::string n = std::to_string(id);
    // With the record gone first, a removal that stops halfway leaves files that the scan no
    // longer lists as an entry.
    fs::remove(own_folder / (n + ".json"), ec);
    fs::remove(own_folder / (n + ".pdf"), ec);
    fs::remove_all(own_folder / (n + ".journal"), ec);
}

void discard_journal_entry(const RecoveryEntry& entry) {
    std::error_code ec;
    fs::remove(entry.info, ec);
    if (fs::is_directory(entry.document, ec))
        fs::remove_all(entry.document, ec);
    else
        fs::remove(entry.document, ec);
    // Emptiness is judged by the scan and not by the directory, so files that form no listed entry
    // do not keep the folder; remove_all takes them with it.
    if (scan_journal_entries(entry.folder).empty()) fs::remove_all(entry.folder, ec);
}

}  // namespace shell
