#pragma once
// Hyphenation points of a line segment: soft hyphens, pattern dictionaries for ten languages
// (libhyphen over the system's dictionaries) and rule-based Romanian syllables.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_engine/records.h"

namespace text_engine {

enum class DictionaryLanguage : std::uint8_t {
    Czech,
    Dutch,
    English,
    French,
    German,
    Hungarian,
    Italian,
    Polish,
    Slovak,
    Spanish
};

std::string language_subtag(std::string_view locale);
std::optional<DictionaryLanguage> dictionary_language(std::string_view subtag);
// Break positions (character indices) of a Romanian word.
std::vector<std::uint64_t> romanian_hyphen_points(const std::vector<char32_t>& word);
// Syllable break positions (character indices) from the language's pattern dictionary; empty
// when the dictionary is not installed or the word cannot be written in its encoding.
std::vector<std::uint64_t> dictionary_hyphen_points(DictionaryLanguage lang, std::string_view word);

// Absolute byte offsets of the hyphenation points of the content [s, c) of one segment.
std::vector<std::uint64_t> hyphenation_points(std::string_view text, std::uint64_t s,
                                              std::uint64_t c, const std::vector<StyleSpan>& spans,
                                              const Paragraph& paragraph,
                                              const std::string& default_language);

}  // namespace text_engine
