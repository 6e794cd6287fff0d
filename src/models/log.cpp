#include "models/log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace models {
namespace {
void to_stderr(LogLevel level, std::string_view target, std::string_view message) {
    const char* name = level == LogLevel::error ? "ERROR" : level == LogLevel::warn ? "WARN" : "INFO";
    std::string line = std::string(name) + " " + std::string(target) + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}
std::atomic<LogSink> g_sink{nullptr};
}  // namespace

LogSink set_log_sink(LogSink sink) { return g_sink.exchange(sink); }

void log_line(LogLevel level, std::string_view target, std::string_view message) {
    LogSink s = g_sink.load();
    (s ? s : to_stderr)(level, target, message);
}

}  // namespace models
