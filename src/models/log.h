#pragma once
// Where the models library writes its log lines; the application points it at its own log.
#include <string_view>

namespace models {

enum class LogLevel { error, warn, info };

using LogSink = void (*)(LogLevel level, std::string_view target, std::string_view message);

// Replaces the sink (nullptr: the application log) and returns the former one.
LogSink set_log_sink(LogSink sink);
void log_line(LogLevel level, std::string_view target, std::string_view message);

}  // namespace models
