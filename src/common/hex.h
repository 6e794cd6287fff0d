#pragma once
// Reading hexadecimal digits, one of each for every parser: escapes, ids, colours, file URIs.

namespace common {

// The digit's value, 0 to 15, in either case; -1 for any other character.
constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The same for the texts this program writes in lower case only (chunk ids, the journal's and
// the crash report's hex): an upper-case digit is -1 there.
constexpr int lower_hex_digit(char c) {
    return c >= 'A' && c <= 'F' ? -1 : hex_digit(c);
}

}  // namespace common
