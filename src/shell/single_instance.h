#pragma once
// One editor per user: the first one locks "instance.lock" in the data folder for its whole
// life; a later one drops its file list into "inbox" and exits once the holder took it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/channel.h"

namespace shell {

using PathList = std::vector<std::filesystem::path>;
using OpenChannel = common::Channel<PathList>;

// An open file descriptor that closes on destruction (closing the lock file releases the lock).
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd();
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

struct InstanceOutcome {
    enum class Kind { holder, no_lock, exit };
    Kind kind = Kind::no_lock;
    UniqueFd lock;                // holder only
    std::filesystem::path inbox;  // holder only
};

struct HandOffTiming {
    std::chrono::milliseconds deadline{3000};
    std::chrono::milliseconds poll{40};
};

// The single-instance step for the editor's command-line file list. Never fails: every
// failure starts the editor without the lock.
InstanceOutcome take_single_instance(const std::optional<std::filesystem::path>& data_folder,
                                     const PathList& paths, HandOffTiming timing = {});

// Tries the exclusive whole-file lock without waiting; the open descriptor on success.
std::optional<UniqueFd> try_lock_file(const std::filesystem::path& lock_file);

// Hand-off content: a compact JSON array of the paths as strings; none when a path is not
// valid UTF-8 text.
std::optional<std::string> hand_off_json(const PathList& paths);
// The paths of a hand-off file: a JSON array of strings, nothing else.
std::optional<PathList> parse_hand_off(std::string_view text);

// The path resolved against the current folder, lexically (".." steps removed); an empty
// path stays as given.
std::filesystem::path absolute_path(const std::filesystem::path& p);

struct InboxEntry {
    std::filesystem::file_time_type modified;
    std::filesystem::path path;
};
// The ".json" entries of the inbox, oldest first, equal times ordered by path.
std::vector<InboxEntry> inbox_entries(const std::filesystem::path& inbox);

// One look into the inbox: reads and deletes every hand-off file and returns their lists in
// order. Files that cannot be read, deleted or parsed are dropped.
std::vector<PathList> take_inbox(const std::filesystem::path& inbox);

// The inbox watcher's body: looks every `interval` and sends each list; ends (closing the lock)
// when the receiver is gone.
void poll_inbox(std::filesystem::path inbox, UniqueFd lock, OpenChannel::Sender sender,
                std::chrono::milliseconds interval = std::chrono::milliseconds(300));

// The paths of the "file://" entries of a URI list whose host is empty or "localhost"; "%"
// with two hexadecimal digits is that byte, kept as it is when the result is not UTF-8. An
// entry on another host, without a path, or with an escaped NUL is left out.
PathList file_uri_list_to_paths(const std::vector<std::string>& uris);

}  // namespace shell
