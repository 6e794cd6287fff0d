#pragma once
// Double-quoted strings with backslash escapes, as JSON writes them and TOML's basic strings
// take them: one escaping for every writer of either.
#include <string>
#include <string_view>

namespace common {

// How a quoted string spells what it escapes. TOML's basic strings take JSON's escapes but forbid
// a raw DEL, and this program has always written their \u codes in capitals.
enum class QuoteStyle { json, toml };

// `s` in double quotes with the escapes \" \\ \b \t \n \f \r, other controls as \u00xx (and DEL
// too in TOML, with capital hex digits), everything else (also non-ASCII UTF-8) unchanged.
void append_quoted_string(std::string& out, std::string_view s, QuoteStyle style);

}  // namespace common
