#pragma once
// Double-quoted strings with backslash escapes, as JSON writes them and TOML's basic strings
// take them: one escaping for every writer of either.
#include <optional>
#include <string>
#include <string_view>

namespace common {

// How a quoted string spells what it escapes. TOML's basic strings take JSON's escapes but forbid
// a raw DEL, and this program has always written their \u codes in capitals. The debug form (the
// errors' debug texts) escapes \0 instead of \b and \f, and writes the other controls and DEL
// as \u{x}.
enum class QuoteStyle { json, toml, debug };

// `s` in double quotes with the escapes \" \\ \b \t \n \f \r, other controls as \u00xx (and DEL
// too in TOML, with capital hex digits), everything else (also non-ASCII UTF-8) unchanged; the
// debug form as said above.
void append_quoted_string(std::string& out, std::string_view s, QuoteStyle style);

// What a backslash and `letter` stand for in both JSON's and TOML's quoted strings (\" \\ \b \t
// \n \f \r); none for a letter either format escapes its own way or refuses.
std::optional<char> unescaped_letter(char letter);

}  // namespace common
