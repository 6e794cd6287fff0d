/*
 * Collects the recovery entries that ended instances left behind, and creates, locks and publishes
 * this instance's own folder. Holding "session.lock" is the only sign of life: the scan passes
 * over a folder whose lock it cannot take. The published folder carries its lock with it, so both
 * last equally long.
 */
#include "shell/recovery.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "common/files.h"
#include "shell/app_record.h"
#include "shell/left_temporaries.h"

namespace shell {
namespace fs = std::filesystem;

std::vector<RecoveryEntry> scan_recovery_folders(const fs::path& data_folder,
                                                 const JournalScanner& scan) {
    std::vector<RecoveryEntry> found;
    std::error_code ec;
    fs::directory_iterator it(data_folder / "recovery", ec), end;
    // A missing "recovery" folder or a failed step ends the loop without throwing, and the entries
    // found so far are still returned.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // symlink_status does not follow links, so a link to a folder is skipped and is never
        // scanned or deleted.
        if (!fs::is_directory(it->symlink_status(sec)) || sec) continue;
        const fs::path folder = it->path();
        // The lock is held while scanning, so a second instance starting now skips this folder.
        auto lock = try_lock_file(folder / "session.lock");
        if (!lock) continue;
        remove_left_temporaries(folder);
        auto entries = scan(folder);
        if (entries.empty()) {
            // Closes the lock file before its folder goes. A failed removal is ignored; what
            // remains is met again by a later scan.
            lock.reset();
            std::error_code rec;
            fs::remove_all(folder, rec);
            continue;
        }
        for (auto& e : entries) found.push_back(std::move(e));
    }
    std::stable_sort(
        found.begin(), found.end(),
        [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.saved_at > b.saved_at; });
    return found;
}

std::optional<OwnRecoveryFolder> create_own_recovery_folder(const fs::path& data_folder) {
    auto name = common::random_hex(8);
    if (!name) return std::nullopt;
    fs::path folder = data_folder / "recovery" / *name;
    if (!create_data_folders(folder)) return std::nullopt;
    auto lock = try_lock_file(folder / "session.lock");
    if (!lock) return std::nullopt;
    // The lock moves into the result: a caller that drops it makes this folder look like that of
    // an ended instance.
    return OwnRecoveryFolder{folder, std::move(*lock)};
}

namespace {
std::once_flag g_once;
std::atomic<bool> g_set{false};
// Never destroyed: the lock must last until the process ends.
OwnRecoveryFolder* g_folder = nullptr;
}  // namespace

void set_recovery_folder(std::optional<OwnRecoveryFolder> folder) {
    // On a later call the lambda does not run, so the folder passed in is destroyed on return and
    // its lock is released.
    std::call_once(g_once, [&] {
        if (folder) {
            g_folder = new OwnRecoveryFolder(std::move(*folder));
            common::set_temporary_ledger(temporary_ledger_in(g_folder->path));
        }
        // Set last, so a reader that sees true also sees the finished g_folder pointer.
        g_set = true;
    });
}

bool recovery_folder_is_set() {
    return g_set;
}

std::optional<fs::path> recovery_folder() {
    if (!g_set || !g_folder) return std::nullopt;
    return g_folder->path;
}

}  // namespace shell
