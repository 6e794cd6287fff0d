/*
 * Filters log records by level and target and writes them to standard error and to a size-limited
 * file. install_logger creates the one logger and hooks it into the common log sink; the free
 * functions reach it through an atomic pointer and do nothing while that is null. The file, its
 * byte count and the limit flag are shared between threads under the logger's mutex. Once the
 * run's limit is reached the file takes no more records, but standard error still does.
 */
#include "shell/log.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <ctime>
#include <memory>

#include "common/log_line.h"
#include "shell/app_record.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

// The network layer logs its protocol chatter under these targets; at debug and trace it
// would bury everything else.
constexpr std::array<std::string_view, 2> http_client_targets = {"http", "curl"};

// Accepts the bare name or a path below it: "http" and "http::client" match, "https" and "http::"
// do not.
bool is_http_client_target(std::string_view target) {
    for (std::string_view t : http_client_targets) {
        if (target == t) return true;
        if (target.size() > t.size() + 2 && target.substr(0, t.size()) == t &&
            target.substr(t.size(), 2) == "::")
            return true;
    }
    return false;
}

// Folds only A to Z by hand, so the result does not depend on the process locale.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

LogLevel log_level_from_env(const char* value) {
    if (!value) return LogLevel::warn;
    std::string_view v(value);
    constexpr std::array<std::pair<std::string_view, LogLevel>, 5> names = {{
        {"error", LogLevel::error},
        {"warn", LogLevel::warn},
        {"info", LogLevel::info},
        {"debug", LogLevel::debug},
        {"trace", LogLevel::trace},
    }};
    for (const auto& [name, level] : names)
        if (equals_ignoring_ascii_case(v, name)) return level;
    return LogLevel::warn;
}

std::optional<fs::path> logs_dir() {
    auto d = app_data_dir();
    if (!d) return std::nullopt;
    return *d / "logs";
}

AppLogger::AppLogger(LoggerOptions options) : options_(std::move(options)) {
    std::lock_guard lock(mutex_);
    // Returning here leaves `file_` null, which the other methods take as "no file".
    if (!options_.logs_folder || !create_data_folders(*options_.logs_folder)) return;
    fs::path current = *options_.logs_folder / "app.log";
    std::error_code ec;
    auto size = fs::file_size(current, ec);
    // A missing "app.log" sets `ec` and skips the rotation. The rename replaces an earlier
    // "app.1.log", so at most one old log is kept; if it fails, the run appends to the existing
    // file.
    if (!ec && size > options_.rotate_above)
        fs::rename(current, *options_.logs_folder / "app.1.log", ec);
    // "a" appends to what earlier runs wrote, and "e" closes the descriptor in programs this
    // process executes.
    file_ = std::fopen(current.c_str(), "ae");
}

AppLogger::~AppLogger() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool AppLogger::has_file() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

// Relies on the level values growing from error to trace. It takes no lock, because the options do
// not change after construction.
bool AppLogger::enabled(LogLevel level, std::string_view target) const {
    if (int(level) > int(options_.max_level)) return false;
    if (int(level) >= int(LogLevel::debug) && is_http_client_target(target)) return false;
    return true;
}

void AppLogger::log(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level, target)) return;
    const std::string line = common::log_line(level, target, message);
    // Comes before the limit test, so a full file does not silence standard error.
    if (options_.to_stderr) common::write_all(STDERR_FILENO, line);

    std::lock_guard lock(mutex_);
    if (!file_ || limit_reached_) return;
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local {};
    ::localtime_r(&ts.tv_sec, &local);
    char stamp[32];
    std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::string_view stamp_text(stamp, n);
    std::uint64_t size = stamp_text.size() + line.size();
    // Room is kept for the closing note, so the file ends by saying why it ends.
    constexpr std::uint64_t note_room = 160;
    // With the default limit of 67108864 bytes, the file closes at the first record that would
    // take the count past 67108704. The count covers this run only, not what the file held at the
    // start.
    if (written_ + size + note_room > options_.run_limit) {
        // Set before the note is written, so the note appears at most once.
        limit_reached_ = true;
        std::string note = std::string(stamp_text) +
                           "[WARN shell::log] this run's log reached its size limit; later lines "
                           "go to standard error only\n";
        // With a very small run limit even the note may not fit; it is then left out and the limit
        // still holds.
        if (written_ + note.size() <= options_.run_limit) {
            std::fwrite(note.data(), 1, note.size(), file_);
            written_ += note.size();
        }
        std::fflush(file_);
        return;
    }
    std::fwrite(stamp_text.data(), 1, stamp_text.size(), file_);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushing each record hands it to the system at once, so lines already logged survive a crash
    // of the process.
    std::fflush(file_);
    written_ += size;
}

void AppLogger::flush() {
    std::lock_guard lock(mutex_);
    if (file_) std::fflush(file_);
}

namespace {
std::atomic<AppLogger*> g_logger{nullptr};
std::once_flag g_logger_once;
}  // namespace

void install_logger(LoggerOptions options) {
    std::call_once(g_logger_once, [&] {
        // Lives until the process ends: any thread may still log during exit.
        auto* logger = new AppLogger(std::move(options));
        // The sink below captures the raw pointer, which is valid only because the logger is never
        // deleted.
        g_logger.store(logger);
        common::set_log_sink(
            [logger](LogLevel level, std::string_view target, std::string_view message) {
                logger->log(level, target, message);
            });
    });
}

AppLogger* installed_logger() {
    return g_logger.load();
}

// False without a logger, so callers can skip building a message nobody would receive.
bool log_enabled(LogLevel level, std::string_view target) {
    AppLogger* l = g_logger.load();
    return l && l->enabled(level, target);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    if (AppLogger* l = g_logger.load()) l->log(level, target, message);
}

void log_flush() {
    if (AppLogger* l = g_logger.load()) l->flush();
}

}  // namespace shell
