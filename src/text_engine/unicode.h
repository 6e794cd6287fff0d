#pragma once
// Unicode services of the text engine over ICU: UTF-8 walking, character properties,
// segmentation (grapheme, line, word) and bidi levels, all in byte offsets of UTF-8 text.
// Break iterators are made once per process and cloned once per thread; none is shared.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

// Decodes the character at byte offset i (which must be below the text size) and sets `len`
// to its byte length. The text is valid UTF-8 by the time layout code sees it.
char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t* len = nullptr);
// Byte offset of the start of the character that ends at `i` (i > 0).
std::size_t prev_char_start(std::string_view text, std::size_t i);
// Checking, repairing and encoding UTF-8 are common's (common/utf8.h).
std::vector<char32_t> utf8_to_chars(std::string_view text);

// ISO 15924 tag as a big-endian number; characters above U+E01EF read as 'Zzzz'.
std::uint32_t script_of(char32_t c);
bool is_common_script(std::uint32_t script);  // Zyyy, Zinh or Zzzz
bool is_lowercase(char32_t c);
bool is_uppercase(char32_t c);
bool is_alphabetic(char32_t c);
bool is_white_space(char32_t c);
char32_t to_lower_simple(char32_t c);
// Full upper-case mapping of one character (special casing, no locale), UTF-8.
std::string full_upper(char32_t c);

// Extended grapheme cluster boundaries: 0 first, the text length last.
std::vector<std::uint64_t> grapheme_boundaries(std::string_view text);

// UAX #14 strict line break offsets of text[from..], relative to `from`, increasing, 0 excluded.
std::vector<std::uint64_t> line_break_offsets(std::string_view text, std::size_t from);

struct WordSegment {
    std::uint64_t start = 0, end = 0;
    bool word_like = false;
};
// UAX #29 word segments of text[start, end) with absolute offsets.
std::vector<WordSegment> word_segments(std::string_view text, std::size_t start, std::size_t end);

struct BidiResult {
    std::vector<std::uint8_t> levels;  // one per byte
    std::uint8_t base_level = 0;
};
// direction 0 automatic, 1 LTR, 2 RTL.
BidiResult bidi_levels(std::string_view text, std::uint8_t direction);

}  // namespace text_engine
