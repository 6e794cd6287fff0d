#pragma once
// A disk that fills up or breaks, for the files of one folder: the test binary's own `write`,
// `fsync` and `sync_file_range` (failing_disk_hooks.h) stand in front of the C library's for
// every caller in the process and pass straight to the system unless a `FailingDisk` is armed.
// Armed, a write to a file in its folder gets only the room left (then ENOSPC, as a full disk), a
// flush fails with EIO when asked, and every start of writeback is noted. Any source of the
// binary may include this header; exactly one includes failing_disk_hooks.h.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// One start of writeback the code under test asked for.
struct WritebackStart {
    std::uint64_t offset = 0, bytes = 0;
    unsigned flags = 0;
};

struct DiskState {
    std::atomic<bool> armed{false};
    std::mutex lock;
    std::string folder;  // with a trailing slash
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
    bool broken_flush = false;
    std::vector<WritebackStart> started;
    std::vector<std::uint64_t> writes;  // the length of each write asked for
};

inline DiskState& disk_state() {
    static DiskState s;
    return s;
}

// Whether `fd` is a file in the armed folder; the state's lock is then held by `held`.
inline bool on_failing_disk(int fd, std::unique_lock<std::mutex>& held) {
    DiskState& s = disk_state();
    if (!s.armed.load()) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    held = std::unique_lock<std::mutex>(s.lock);
    return std::string(path).rfind(s.folder, 0) == 0;
}

class FailingDisk {
  public:
    explicit FailingDisk(const std::filesystem::path& folder) {
        DiskState& s = disk_state();
        std::lock_guard<std::mutex> held(s.lock);
        s.folder = std::filesystem::canonical(folder).string() + "/";
        s.room = std::numeric_limits<std::uint64_t>::max();
        s.broken_flush = false;
        s.started.clear();
        s.writes.clear();
        s.armed = true;
    }
    ~FailingDisk() { disk_state().armed = false; }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Bytes that still fit on the disk, over all its files.
    void set_room(std::uint64_t bytes) {
        std::lock_guard<std::mutex> held(disk_state().lock);
        disk_state().room = bytes;
    }
    void break_flush() {
        std::lock_guard<std::mutex> held(disk_state().lock);
        disk_state().broken_flush = true;
    }
    std::vector<WritebackStart> writeback_started() const {
        std::lock_guard<std::mutex> held(disk_state().lock);
        return disk_state().started;
    }
    std::vector<std::uint64_t> writes() const {
        std::lock_guard<std::mutex> held(disk_state().lock);
        return disk_state().writes;
    }
};

}  // namespace test_support
