#pragma once
// The word matcher of every search the shell offers (guides, start tasks, sizes, recent files).
#include <cstdint>
#include <string>
#include <string_view>

namespace shell::learn {

// Lower case (full Unicode mapping), then the accented Latin letters of the search table
// replaced by their base letters; ß, æ, œ and non-Latin letters stay. Invalid UTF-8 is read
// lossily.
std::string fold_search_text(std::string_view text);

struct WordMatch {
    bool matches = false;
    std::uint32_t score = 0;  // meaningful only when it matches
};

// Every word of the query must be found: 3 points at the start of a title word, else 2 inside
// the title, else 1 in `text`; plus 2 when the title starts with the whole trimmed query. A
// query without words matches nothing.
WordMatch search_words_match(std::string_view query, std::string_view title, std::string_view text);

}  // namespace shell::learn
