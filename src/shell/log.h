#pragma once
// The process-wide logger: every accepted record goes to standard error and, with the local
// time, to "app.log" in the logs folder of the data folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/log.h"

namespace shell {

using common::log_level_name;
using common::LogLevel;

// The maximum level named by the value of SCRIVEL_LOG: exactly one of the five level names,
// ignoring ASCII case; anything else (or no value) is warn.
LogLevel log_level_from_env(const char* value);

// The data folder joined with "logs", or none without a data folder.
std::optional<std::filesystem::path> logs_dir();

struct LoggerOptions {
    LogLevel max_level = LogLevel::warn;
    // Folder of "app.log"; none means standard error only.
    std::optional<std::filesystem::path> logs_folder;
    // "app.log" larger than this at start becomes "app.1.log".
    std::uint64_t rotate_above = 1024 * 1024;
    // One run never appends more than this to "app.log", so a loop that logs cannot fill the disk.
    std::uint64_t run_limit = 64ull * 1024 * 1024;
    bool to_stderr = true;
};

class AppLogger {
  public:
    // Creates the logs folder, rotates and opens "app.log"; every failure only means no file.
    explicit AppLogger(LoggerOptions options);
    ~AppLogger();
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    bool enabled(LogLevel level, std::string_view target) const;
    void log(LogLevel level, std::string_view target, std::string_view message);
    void flush();
    bool has_file() const;
    LogLevel max_level() const { return options_.max_level; }

  private:
    LoggerOptions options_;
    // Guards the file and the byte count, so lines from different threads never mix.
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
    bool limit_reached_ = false;
};

// Installs the process-wide logger once, as the sink of the common log seam too, so every
// module's records reach it; later calls change nothing.
void install_logger(LoggerOptions options);
// The installed logger, or none.
AppLogger* installed_logger();

bool log_enabled(LogLevel level, std::string_view target);
// Records through the installed logger; without one the record is dropped.
void log(LogLevel level, std::string_view target, std::string_view message);
void log_flush();

inline void log_error(std::string_view target, std::string_view m) {
    shell::log(LogLevel::error, target, m);
}
inline void log_warn(std::string_view target, std::string_view m) {
    shell::log(LogLevel::warn, target, m);
}
inline void log_info(std::string_view target, std::string_view m) {
    shell::log(LogLevel::info, target, m);
}
inline void log_debug(std::string_view target, std::string_view m) {
    shell::log(LogLevel::debug, target, m);
}

}  // namespace shell
