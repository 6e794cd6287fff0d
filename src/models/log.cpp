/*
 * Passes log lines to a replaceable sink, or to the application's log while none is set.
 */
#include "models/log.h"

#include <atomic>

#include "shell/log.h"

namespace models {
namespace {
void to_app_log(LogLevel level, std::string_view target, std::string_view message) {
    shell::log(level == LogLevel::error  ? shell::LogLevel::error
               : level == LogLevel::warn ? shell::LogLevel::warn
                                         : shell::LogLevel::info,
               target, message);
}
std::atomic<LogSink> g_sink{nullptr};
}  // namespace

LogSink set_log_sink(LogSink sink) {
    return g_sink.exchange(sink);
}

void log_line(LogLevel level, std::string_view target, std::string_view message) {
    // Loaded once, so the null test and the call use the same sink even if set_log_sink runs in
    // between.
    LogSink s = g_sink.load();
    (s ? s : to_app_log)(level, target, message);
}

}  // namespace models
