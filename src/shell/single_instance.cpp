#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/files.h"
#include "common/hex.h"
#include "common/json.h"
#include "common/utf8.h"
#include "shell/app_record.h"
#include "shell/file_helpers.h"

namespace shell {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<UniqueFd> try_lock_file(const fs::path& lock_file) {
    int fd = ::open(lock_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    UniqueFd f(fd);
    // flock, not fcntl locks: those vanish when any descriptor of the file closes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    return f;
}

namespace {

// Opens the lock file; the lock is tried separately so a refused lock can be told from a
// failed open.
UniqueFd open_lock_file(const fs::path& p) {
    return UniqueFd(::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

bool write_whole_file(const fs::path& p, std::string_view text) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    UniqueFd f(fd);
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(std::size_t(n));
    }
    return ::close(f.release()) == 0;
}

// A hand-off list is a few paths; anything much larger is not one.
constexpr std::uint64_t hand_off_read_limit = 16ull * 1024 * 1024;

}  // namespace

fs::path absolute_path(const fs::path& p) {
    if (p.empty()) return p;
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) return p;
    return a.lexically_normal();
}

std::optional<std::string> hand_off_json(const PathList& paths) {
    std::string out = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& s = paths[i].native();
        if (!common::is_valid_utf8(s)) return std::nullopt;
        if (i) out += ',';
        common::append_json_string(out, s);
    }
    out += ']';
    return out;
}

std::optional<PathList> parse_hand_off(std::string_view text) {
    auto v = common::parse_json_strict(text, {.max_depth = 2});
    if (!v || !v->is_array()) return std::nullopt;
    PathList out;
    for (const auto& e : *v) {
        if (!e.is_string()) return std::nullopt;
        out.emplace_back(e.get<std::string>());
    }
    return out;
}

InstanceOutcome take_single_instance(const std::optional<fs::path>& data_folder,
                                     const PathList& paths, HandOffTiming timing) {
    InstanceOutcome no_lock;
    if (!data_folder) return no_lock;
    fs::path inbox = *data_folder / "inbox";
    if (!create_data_folders(inbox)) return no_lock;
    UniqueFd lock = open_lock_file(*data_folder / "instance.lock");
    if (!lock) return no_lock;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        InstanceOutcome holder;
        holder.kind = InstanceOutcome::Kind::holder;
        holder.lock = std::move(lock);
        holder.inbox = inbox;
        return holder;
    }

    auto name = common::random_hex(8);
    if (!name) return no_lock;
    PathList absolute;
    for (const auto& p : paths) absolute.push_back(absolute_path(p));
    auto text = hand_off_json(absolute);
    if (!text) return no_lock;
    fs::path part = inbox / (*name + ".part");
    fs::path json = inbox / (*name + ".json");
    if (!write_whole_file(part, *text)) return no_lock;
    if (::rename(part.c_str(), json.c_str()) != 0) return no_lock;

    const auto deadline = Clock::now() + timing.deadline;
    while (Clock::now() < deadline) {
        std::error_code ec;
        if (!fs::exists(json, ec) && !ec)
            return InstanceOutcome{InstanceOutcome::Kind::exit, {}, {}};
        std::this_thread::sleep_for(timing.poll);
    }
    // Exactly one side manages to delete the file: the holder after reading it, or we.
    if (::unlink(json.c_str()) == 0) return no_lock;
    if (errno == ENOENT) return InstanceOutcome{InstanceOutcome::Kind::exit, {}, {}};
    // Not deletable and never taken: nobody will open these files, so start ourselves.
    return no_lock;
}

std::vector<InboxEntry> inbox_entries(const fs::path& inbox) {
    std::vector<InboxEntry> out;
    std::error_code ec;
    fs::directory_iterator it(inbox, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        auto ext = file_extension(p);
        if (!ext || *ext != "json") continue;
        std::error_code tec;
        auto t = fs::last_write_time(p, tec);
        if (tec) t = fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{});
        out.push_back({t, p});
    }
    std::sort(out.begin(), out.end(), [](const InboxEntry& a, const InboxEntry& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.path < b.path;
    });
    return out;
}

std::vector<PathList> take_inbox(const fs::path& inbox) {
    std::vector<PathList> out;
    for (const auto& e : inbox_entries(inbox)) {
        auto bytes = read_text_limited(e.path, hand_off_read_limit);
        bool deleted = ::unlink(e.path.c_str()) == 0;
        if (!bytes || !deleted) continue;
        if (auto list = parse_hand_off(*bytes)) out.push_back(std::move(*list));
    }
    return out;
}

// `lock` is only held: the single-instance lock lasts exactly as long as this thread.
void poll_inbox(fs::path inbox, [[maybe_unused]] UniqueFd lock, OpenChannel::Sender sender,
                std::chrono::milliseconds interval) {
    for (;;) {
        std::this_thread::sleep_for(interval);
        // Checked every look, not only on a send, so the thread also ends when the inbox stays
        // empty.
        if (!sender.receiver_alive()) return;
        for (auto& list : take_inbox(inbox))
            if (!sender.send(std::move(list))) return;
    }
}

PathList file_uri_list_to_paths(const std::vector<std::string>& uris) {
    const auto hex = common::hex_digit;
    PathList out;
    for (const auto& uri : uris) {
        if (uri.size() < 7 || uri.compare(0, 7, "file://") != 0) continue;
        std::string_view rest = std::string_view(uri).substr(7);
        // The authority ends at the path's first slash: empty or "localhost" is this machine;
        // a file on another host is no path here (it would turn into a relative one).
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") continue;
        rest.remove_prefix(slash);
        std::string bytes;
        bool nul = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 &&
                hex(rest[i + 2]) >= 0) {
                const char b = char(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
                nul = nul || b == '\0';
                bytes += b;
                i += 2;
            } else {
                bytes += rest[i];
            }
        }
        // A NUL ends a path for the system: the file named would be another one.
        if (nul) continue;
        // Paths are bytes on Linux: a name that is not UTF-8 still names its file.
        out.emplace_back(std::move(bytes));
    }
    return out;
}

}  // namespace shell
