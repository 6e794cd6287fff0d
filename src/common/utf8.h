#pragma once
// UTF-8 checks for texts that come from files, the file system or other processes.
#include <string>
#include <string_view>

namespace common {

bool is_valid_utf8(std::string_view s);
// `s` with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view s);

// Appends the UTF-8 form of one code point (the caller passes valid scalar values).
void append_utf8(std::string& out, char32_t c);

}  // namespace common
