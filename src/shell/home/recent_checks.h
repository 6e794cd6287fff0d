#pragma once
// What the start screen knows of each recent file, and the bookkeeping of the background
// checks that learn it: one check per path in flight, requests meanwhile merged into one more,
// a redraw only when a state really changed, and a sweep every two seconds on the monotonic
// clock (a clock set back cannot stop it).
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shell::home {

// A file's last-write time as the file system keeps it.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct RecentFileState {
    enum class Kind : std::uint8_t { known, known_no_time, pending, missing };
    Kind kind = Kind::pending;
    FileStamp written;  // only for known
    friend bool operator==(const RecentFileState& a, const RecentFileState& b) {
        return a.kind == b.kind && (a.kind != Kind::known || a.written == b.written);
    }
};

// The background step: the metadata of the path, following links. Not found (the file or a
// folder on its way) is missing; any other failure leaves the file listed without a time.
RecentFileState run_recent_file_check(const std::string& path);

// The key under which equal paths meet: components joined by one "/", doubled and trailing
// separators dropped ("\" is a file-name character here).
std::string path_key(std::string_view path);

class RecentFileChecks {
  public:
    using Clock = std::chrono::steady_clock;

    // The state of `path` for this frame. A path seen for the first time is entered as pending;
    // `start_check` is then set and the caller starts its background check.
    RecentFileState state_of(const std::string& path, bool& start_check);
    // Asks for a check; true when one should start now, false when one runs (it will be
    // followed by one more) or the path is not kept.
    bool request_check(const std::string& path);

    struct Applied {
        bool redraw = false;       // the state changed
        bool check_again = false;  // a request came in while this check ran; start it now
    };
    // A check's answer; dropped for a path no longer kept.
    Applied apply(const std::string& path, RecentFileState state);

    // Keeps only the paths of the recent list.
    void prune(const std::vector<std::string>& recent);
    // When more than one whole second has passed since the last sweep (or none ran yet): the
    // paths whose checks should start now.
    std::vector<std::string> sweep(Clock::time_point now);

    std::size_t size() const { return checks_.size(); }

  private:
    struct Check {
        std::string path;
        RecentFileState state;
        bool checking = false;
        bool recheck = false;
    };
    std::unordered_map<std::string, Check> checks_;
    std::optional<Clock::time_point> last_sweep_;
};

}  // namespace shell::home
