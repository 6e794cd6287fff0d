/*
 * Saves small JSON files from a background thread so that callers do not wait for the disk.
 * submit() leaves a text under its file name, run() takes the texts out one by one and writes
 * them, and flush() waits until nothing is queued or being written. One mutex guards the state
 * they share.
 */
#include "shell/json_store.h"

#include "common/files.h"
#include "shell/app_record.h"

namespace shell {
namespace fs = std::filesystem;

common::Status<> write_json_store(const std::optional<fs::path>& data_folder,
                                  const std::string& name, const std::string& text) {
    // Without a data folder nothing is stored, and that counts as success.
    if (!data_folder) return common::ok();
    fs::path target = *data_folder / name;
    if (target.parent_path().empty()) return common::err("no parent directory");
    LUMARA_TRY(common::create_folders(target.parent_path(), data_folder_mode));
    return common::write_file_atomically(target, text);
}

StoreQueue::StoreQueue(std::optional<fs::path> data_folder) : folder_(std::move(data_folder)) {
    // Started in the body, when the members run() uses are already constructed.
    thread_ = std::thread([this] { run(); });
}

StoreQueue::~StoreQueue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreQueue::submit(const std::string& name, std::string text) {
    {
        std::lock_guard lock(mutex_);
        // A newer text replaces one still waiting under the same name, so three quick saves may
        // cost one write.
        pending_[name] = std::move(text);
    }
    wake_.notify_all();
}

void StoreQueue::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last text leaves pending_ before its write begins.
    idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
}

std::uint64_t StoreQueue::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void StoreQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        // stop_ counts once the queue is empty, so the destructor's join waits for the remaining
        // writes.
        if (pending_.empty()) {
            if (stop_) return;
            continue;
        }
        // The extracted node owns its name and text, so submit() can queue the same name again
        // during the unlocked write.
        auto node = pending_.extract(pending_.begin());
        busy_ = true;
        lock.unlock();
        (void)write_json_store(folder_, node.key(), node.mapped());
        lock.lock();
        busy_ = false;
        ++writes_;
        if (pending_.empty()) idle_.notify_all();
    }
}

StoreQueue& store_queue() {
    // Never destroyed: saves may still be handed over while the process exits. flush() at the
    // end of the run writes what is waiting.
    static StoreQueue* q = new StoreQueue(app_data_dir());
    return *q;
}

void save_preferences_task(const Preferences& p, StoreQueue& queue) {
    queue.submit("preferences.json", write_preferences_json(p));
}

void save_shell_preferences_task(const ShellPreferences& p, StoreQueue& queue) {
    queue.submit("preferences.json", write_shell_preferences_json(p));
}

}  // namespace shell
