#pragma once
// The entries an instance leaves in its recovery folder: n.json (the record naming the
// document) beside n.journal (its container folder) or n.pdf (an older kind), or the older
// one-document layout "info.json" with "document.pdf".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace shell {

struct JournalInfo {
    std::string name;
    std::optional<std::string> original;
    std::int64_t saved_at = 0;
};

struct RecoveryEntry {
    std::filesystem::path folder;
    std::filesystem::path document;  // n.journal folder, or n.pdf / document.pdf file
    std::filesystem::path info;      // n.json or info.json
    std::string name;
    std::optional<std::string> original;
    std::int64_t saved_at = 0;
};

// The entry record; none when "name" or "saved_at" is missing or anything is out of place.
std::optional<JournalInfo> read_journal_info(std::string_view text);

// The entries of one instance folder in candidate order; what cannot be read is left out.
std::vector<RecoveryEntry> scan_journal_entries(const std::filesystem::path& folder);

// Deletes the entry, and its instance folder when no entry is left in it. Failures are ignored.
void discard_journal_entry(const RecoveryEntry& entry);

// The record as stored: pretty-printed, name, original, saved_at. An original path that is not
// UTF-8 is stored as null with its bytes in hexadecimal under "original_bytes", so the
// document can still be found again.
std::string journal_info_json(const JournalInfo& info);

// Writes "<id>.json" into this instance's own folder. Its failure is the autosave's failure: an
// entry that is not on disk is not safe.
common::Status<> write_journal_entry_info(const std::filesystem::path& own_folder, std::uint32_t id,
                                          const JournalInfo& info);

// Deletes "<id>.json", "<id>.pdf" and the folder "<id>.journal"; failures are ignored.
void remove_journal_entry(const std::filesystem::path& own_folder, std::uint32_t id);

}  // namespace shell
