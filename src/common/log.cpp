#include "common/log.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "common/log_line.h"

namespace common {

namespace {

// One write call per line, so lines from different threads never interleave.
void write_stderr_line(LogLevel level, std::string_view target, std::string_view message) {
    if (int(level) > int(LogLevel::warn)) return;
    write_all(STDERR_FILENO, log_line(level, target, message));
}

// The sink is shared, so a record keeps the sink it started with alive while another thread
// replaces it, and no lock is held while the sink runs. Both live until the process ends: any
// thread may still log during exit.
std::mutex& sink_mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::shared_ptr<const LogSink>& sink_slot() {
    static auto* s = new std::shared_ptr<const LogSink>;
    return *s;
}

}  // namespace

std::string log_line(LogLevel level, std::string_view target, std::string_view message) {
    std::string line;
    line.reserve(target.size() + message.size() + 16);
    line += '[';
    line += log_level_name(level);
    line += ' ';
    line += target;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(std::size_t(n));
    }
}

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::error:
            return "ERROR";
        case LogLevel::warn:
            return "WARN";
        case LogLevel::info:
            return "INFO";
        case LogLevel::debug:
            return "DEBUG";
        case LogLevel::trace:
            return "TRACE";
    }
    return "WARN";
}

LogSink set_log_sink(LogSink sink) {
    std::shared_ptr<const LogSink> next =
        sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    std::lock_guard lock(sink_mutex());
    std::shared_ptr<const LogSink> old = std::exchange(sink_slot(), std::move(next));
    return old ? *old : LogSink{};
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    std::shared_ptr<const LogSink> s;
    {
        std::lock_guard lock(sink_mutex());
        s = sink_slot();
    }
    if (s)
        (*s)(level, target, message);
    else
        write_stderr_line(level, target, message);
}

}  // namespace common
