/*
 * Remembers what the last look at the disk told about recent files, keyed by path_key().
 * state_of(), request_check() and sweep() only say which checks are to be run. The caller runs
 * them and must hand each result to apply(), or the entry stays marked as checking.
 */
#include "shell/home/recent_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

namespace shell::home {

RecentFileState run_recent_file_check(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return {RecentFileState::Kind::known, {st.st_mtim.tv_sec, st.st_mtim.tv_nsec}};
    }
    // Other errors, such as a folder without search permission, do not prove the file gone, so it
    // does not count as missing.
    if (errno == ENOENT || errno == ENOTDIR) return {RecentFileState::Kind::missing, {}};
    return {RecentFileState::Kind::known_no_time, {}};
}

std::string path_key(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    bool separator = !path.empty() && path.front() == '/';
    for (char c : path) {
        if (c == '/') {
            separator = true;
            continue;
        }
        // The slash is written only when a name follows: "/a//b/" becomes "/a/b".
        if (separator) key.push_back('/');
        separator = false;
        key.push_back(c);
    }
    if (key.empty() && !path.empty() && path.front() == '/') key.push_back('/');
    return key;
}

RecentFileState RecentFileChecks::state_of(const std::string& path, bool& start_check) {
    start_check = false;
    std::string key = path_key(path);
    auto it = checks_.find(key);
    if (it != checks_.end()) return it->second.state;
    Check& c = checks_[key];
    c.path = path;
    c.checking = true;
    start_check = true;
    return c.state;
}

bool RecentFileChecks::request_check(const std::string& path) {
    auto it = checks_.find(path_key(path));
    if (it == checks_.end()) return false;
    if (it->second.checking) {
        // The running check may have read the disk before this request, so one more follows it,
        // however many requests come.
        it->second.recheck = true;
        return false;
    }
    it->second.checking = true;
    return true;
}

RecentFileChecks::Applied RecentFileChecks::apply(const std::string& path, RecentFileState state) {
    auto it = checks_.find(path_key(path));
    // Pruned while its check ran: the result is dropped.
    if (it == checks_.end()) return {};
    Check& c = it->second;
    c.checking = false;
    Applied out;
    out.redraw = !(c.state == state);
    c.state = state;
    if (c.recheck) {
        c.recheck = false;
        c.checking = true;
        out.check_again = true;
    }
    return out;
}

void RecentFileChecks::prune(const std::vector<std::string>& recent) {
    std::unordered_set<std::string> keep;
    for (const std::string& p : recent) keep.insert(path_key(p));
    std::erase_if(checks_, [&](const auto& kv) { return !keep.contains(kv.first); });
}

std::vector<std::string> RecentFileChecks::sweep(Clock::time_point now) {
    // Whole seconds count: 1.9 s is cut to 1 and is too soon, 2.0 s passes.
    if (last_sweep_ &&
        std::chrono::duration_cast<std::chrono::seconds>(now - *last_sweep_).count() <= 1) {
        return {};
    }
    last_sweep_ = now;
    std::vector<std::string> start;
    for (auto& [key, c] : checks_) {
        if (request_check(c.path)) start.push_back(c.path);
    }
    return start;
}

}  // namespace shell::home
