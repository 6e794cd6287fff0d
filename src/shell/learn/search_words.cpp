/*
 * Matches a typed query against a title and a further text, ignoring case and common Latin
 * accents. All three strings go through the same folding into UTF-32, one element per code point,
 * so the comparisons are plain substring searches. The query is then cut at white space and each
 * word earns points for the best place it is found; one word found nowhere ends the match. Nothing
 * is kept between calls.
 */
#include "shell/learn/search_words.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <utility>
#include <vector>

#include "common/utf8.h"

namespace shell::learn {
namespace {

// Decodes to code points. Invalid input is first repaired into a local string, which must outlive
// the loop because the view is pointed at it.
std::u32string to_chars(std::string_view text) {
    std::string valid;
    if (!common::is_valid_utf8(text)) {
        valid = common::utf8_lossy(text);
        text = valid;
    }
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        common::Utf8Sequence s = common::utf8_sequence_at(text, i);
        out.push_back(s.code_point);
        i += s.length ? s.length : 1;
    }
    return out;
}

// Base letters of the accented Latin letters the search ignores.
constexpr std::array<std::pair<char32_t, char>, 54> base_letters{{
    {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'å', 'a'}, {U'ă', 'a'},
    {U'ą', 'a'}, {U'ç', 'c'}, {U'ć', 'c'}, {U'č', 'c'}, {U'ď', 'd'}, {U'è', 'e'}, {U'é', 'e'},
    {U'ê', 'e'}, {U'ë', 'e'}, {U'ę', 'e'}, {U'ě', 'e'}, {U'ì', 'i'}, {U'í', 'i'}, {U'î', 'i'},
    {U'ï', 'i'}, {U'ĺ', 'l'}, {U'ľ', 'l'}, {U'ł', 'l'}, {U'ñ', 'n'}, {U'ń', 'n'}, {U'ň', 'n'},
    {U'ò', 'o'}, {U'ó', 'o'}, {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ø', 'o'}, {U'ő', 'o'},
    {U'ř', 'r'}, {U'ś', 's'}, {U'ş', 's'}, {U'š', 's'}, {U'ș', 's'}, {U'ţ', 't'}, {U'ť', 't'},
    {U'ț', 't'}, {U'ù', 'u'}, {U'ú', 'u'}, {U'û', 'u'}, {U'ü', 'u'}, {U'ů', 'u'}, {U'ű', 'u'},
    {U'ý', 'y'}, {U'ÿ', 'y'}, {U'ź', 'z'}, {U'ż', 'z'}, {U'ž', 'z'},
}};

// Expects a lower-case letter, since the table holds no capitals; characters outside the table
// come back unchanged.
char32_t base_letter(char32_t c) {
    for (const auto& [from, to] : base_letters) {
        if (from == c) return char32_t(to);
    }
    return c;
}

// The full lower-case mapping of one character (up to three characters).
void append_lower(std::u32string& out, char32_t c) {
    // ASCII needs no ICU call: 'A' (65) becomes 'a' (97).
    if (c < 0x80) {
        out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return;
    }
    UChar in[2];
    int32_t n = 0;
    // ICU works on UTF-16, so a character above U+FFFF is passed as a surrogate pair and the
    // result is decoded back below.
    U16_APPEND_UNSAFE(in, n, c);
    UChar lowered[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t m = u_strToLower(lowered, 8, in, n, "", &status);
    // If ICU fails, the character is kept as it was rather than dropped from the text.
    if (U_FAILURE(status)) {
        out.push_back(c);
        return;
    }
    for (int32_t i = 0; i < m;) {
        UChar32 d;
        U16_NEXT(lowered, i, m, d);
        out.push_back(char32_t(d));
    }
}

// Lower-casing comes before the accent table, so 'É' becomes 'é' and then 'e'. One character may
// append several, hence the inner loop over everything added since `from`.
std::u32string fold_chars(std::string_view text) {
    std::u32string out;
    for (char32_t c : to_chars(text)) {
        std::size_t from = out.size();
        append_lower(out, c);
        for (std::size_t i = from; i < out.size(); ++i) out[i] = base_letter(out[i]);
    }
    return out;
}

bool is_white(char32_t c) {
    return u_isUWhiteSpace(UChar32(c));
}

bool is_alnum(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::u32string_view trim(std::u32string_view s) {
    while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_white(s.back())) s.remove_suffix(1);
    return s;
}

// Title words are runs of letters and digits, so "photo" in "(photo)" counts as a word start. A
// query word with punctuation inside, such as "e-mail", can't match here and is left to the
// substring test.
bool starts_a_title_word(std::u32string_view title, std::u32string_view word) {
    for (std::size_t i = 0; i < title.size();) {
        while (i < title.size() && !is_alnum(title[i])) ++i;
        std::size_t start = i;
        while (i < title.size() && is_alnum(title[i])) ++i;
        if (i > start && title.substr(start, i - start).starts_with(word)) return true;
    }
    return false;
}

}  // namespace

std::string fold_search_text(std::string_view text) {
    std::string out;
    for (char32_t c : fold_chars(text)) common::append_utf8(out, c);
    return out;
}

WordMatch search_words_match(std::string_view query, std::string_view title,
                             std::string_view text) {
    const std::u32string q = fold_chars(query);
    std::vector<std::u32string_view> words;
    for (std::size_t i = 0; i < q.size();) {
        while (i < q.size() && is_white(q[i])) ++i;
        std::size_t start = i;
        while (i < q.size() && !is_white(q[i])) ++i;
        // The words are views into `q`, which therefore has to stay alive and unchanged until
        // scoring is done.
        if (i > start) words.emplace_back(std::u32string_view(q).substr(start, i - start));
    }
    if (words.empty()) return {};
    const std::u32string t = fold_chars(title);
    const std::u32string k = fold_chars(text);
    // For the title "Crop a photo", the query "crop a" scores 3 + 3 and the bonus 2, in all 8;
    // "photo" scores 3, and "hot" only 2.
    std::uint32_t score = 0;
    for (std::u32string_view w : words) {
        if (starts_a_title_word(t, w)) {
            score += 3;
        } else if (t.find(w) != std::u32string::npos) {
            score += 2;
        } else if (k.find(w) != std::u32string::npos) {
            score += 1;
        } else {
            return {};
        }
    }
    // The query is trimmed before it is folded; folding keeps white space, so trimming the
    // folded query gives the same text.
    if (std::u32string_view(t).starts_with(trim(q))) score += 2;
    return {true, score};
}

}  // namespace shell::learn
