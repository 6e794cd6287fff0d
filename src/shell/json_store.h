#pragma once
// The small JSON stores of the data folder ("preferences.json", "recent.json", ...): each is
// replaced whole and atomically, so a reader sees the old record or the new one.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"
#include "shell/preferences.h"

namespace shell {

// Writes `text` as the store `name` in `data_folder` (created mode 0700 when missing).
// Without a data folder nothing is written and the call succeeds.
common::Status<> write_json_store(const std::optional<std::filesystem::path>& data_folder,
                                  const std::string& name, const std::string& text);

// One background writer for every store: a save hands over its text and returns at once;
// saves of the same store that are still waiting collapse into the newest, so the file always
// ends up holding the last record handed over, and two writes never race on one file.
class StoreQueue {
  public:
    explicit StoreQueue(std::optional<std::filesystem::path> data_folder);
    // Writes whatever is still waiting, then stops the thread.
    ~StoreQueue();
    StoreQueue(const StoreQueue&) = delete;
    StoreQueue& operator=(const StoreQueue&) = delete;

    void submit(const std::string& name, std::string text);
    // Waits until everything submitted so far is on disk (or failed; failures are dropped).
    void flush();
    // Writes done so far, failed ones included; for tests.
    std::uint64_t writes() const;

  private:
    void run();

    std::optional<std::filesystem::path> folder_;
    // Guards pending_, busy_, stop_ and writes_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, std::string> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::uint64_t writes_ = 0;
    std::thread thread_;
};

// The process-wide queue over app_data_dir(), made on first use.
StoreQueue& store_queue();

// The saves of the preferences: a copy of the record is serialised now and written in the
// background; errors are dropped.
void save_preferences_task(const Preferences& p, StoreQueue& queue = store_queue());
void save_shell_preferences_task(const ShellPreferences& p, StoreQueue& queue = store_queue());

}  // namespace shell
