#pragma once
// UTF-8 checks for texts that come from files, the file system or other processes.
#include <string>
#include <string_view>

namespace common {

bool is_valid_utf8(std::string_view s);
// `s` with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view s);

// The code point of the valid sequence starting at byte `i` and its length in bytes, or a
// length of 0 when no valid sequence starts there (overlong forms and surrogates included).
struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;
};
Utf8Sequence utf8_sequence_at(std::string_view s, std::size_t i);

// Appends the UTF-8 form of one code point (the caller passes valid scalar values).
void append_utf8(std::string& out, char32_t c);

}  // namespace common
