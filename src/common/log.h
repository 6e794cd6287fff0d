#pragma once
// The process-wide log seam: every module records through `common::log` with a level and a
// target (a module path such as "text_engine" or "models::store"). Until the application installs
// its logger as the sink, records of level warn and above go to standard error as
// "[LEVEL target] message" lines and the rest are dropped.
#include <functional>
#include <string_view>

namespace common {

enum class LogLevel : int { error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view log_level_name(LogLevel level);

// Receives every record; called from any thread, possibly several at once.
using LogSink =
    std::function<void(LogLevel level, std::string_view target, std::string_view message)>;

// Installs the sink and returns the one it replaces; an empty sink restores standard error.
LogSink set_log_sink(LogSink sink);

void log(LogLevel level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view m) {
    log(LogLevel::error, target, m);
}
inline void log_warn(std::string_view target, std::string_view m) {
    log(LogLevel::warn, target, m);
}
inline void log_info(std::string_view target, std::string_view m) {
    log(LogLevel::info, target, m);
}
inline void log_debug(std::string_view target, std::string_view m) {
    log(LogLevel::debug, target, m);
}
inline void log_trace(std::string_view target, std::string_view m) {
    log(LogLevel::trace, target, m);
}

}  // namespace common
