#pragma once
// One log record as a line of text, the same on standard error and in a log file:
// "[LEVEL target] message" and a line break, and its writing in whole to a file descriptor.
#include <string>
#include <string_view>

#include "common/log.h"

namespace common {

std::string log_line(LogLevel level, std::string_view target, std::string_view message);

// Writes all of `text`, again after an interrupted call; stops silently on any other failure,
// since a log that cannot be written has nowhere to say so.
void write_all(int fd, std::string_view text);

}  // namespace common
