#pragma once
// Crash recovery: every running instance holds "session.lock" in its own folder under
// "recovery"; a folder whose lock can be taken belongs to an instance that has ended.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "shell/journal_entries.h"
#include "shell/single_instance.h"

namespace shell {

using JournalScanner = std::function<std::vector<RecoveryEntry>(const std::filesystem::path&)>;

// The entries of the folders of ended instances, newest first (stable); ended folders that
// hold no entry are deleted. The temporaries an ended instance noted and left beside the
// user's files (a save it did not finish) are removed first. Folders of running instances are
// left alone.
std::vector<RecoveryEntry> scan_recovery_folders(const std::filesystem::path& data_folder,
                                                 const JournalScanner& scan = scan_journal_entries);

struct OwnRecoveryFolder {
    std::filesystem::path path;
    UniqueFd lock;  // held until the process ends
};

// Creates this instance's folder (16 random hex digits) and locks its "session.lock";
// none on any failure, and then nothing is journalled.
std::optional<OwnRecoveryFolder> create_own_recovery_folder(
    const std::filesystem::path& data_folder);

// The process-wide value: set once (later calls are ignored). A folder also becomes the home of
// the process's ledger of temporaries.
void set_recovery_folder(std::optional<OwnRecoveryFolder> folder);
// True once set_recovery_folder ran, whatever it was given.
bool recovery_folder_is_set();
// This instance's folder, or none (also before it was set).
std::optional<std::filesystem::path> recovery_folder();

}  // namespace shell
