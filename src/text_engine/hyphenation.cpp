/*
 * Finds the byte offsets at which a word may be broken across lines. hyphenation_points cuts the
 * range into word segments, takes each word's language from the style span at its start, and uses
 * either the soft hyphens already in the word or candidates from a hyphenator. Romanian goes
 * through syllable rules coded here, ten other languages through libhyphen dictionaries, and the
 * rest yield no candidates. Both hyphenators return character indices within the word, which the
 * caller filters by the paragraph's minimum lengths and turns into absolute byte offsets. The only
 * mutable state kept between calls is the table of dictionaries, filled per language on first use.
 */
#include "text_engine/hyphenation.h"

#include <hyphen.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "common/log.h"
#include "common/utf8.h"
#include "text_engine/unicode.h"

namespace text_engine {

// Copies up to the first '-' or '_' and lowers ASCII letters, so "PT_br" gives "pt". A locale
// without a separator comes back whole, and an empty one stays empty.
std::string language_subtag(std::string_view locale) {
    std::string out;
    for (char c : locale) {
        if (c == '-' || c == '_') break;
        out += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return out;
}

// The comparison is case-sensitive, so callers pass the output of language_subtag. Three-letter
// codes and languages outside the table give nullopt, which the caller treats as no candidates.
std::optional<DictionaryLanguage> dictionary_language(std::string_view subtag) {
    static const std::pair<const char*, DictionaryLanguage> table[] = {
        {"cs", DictionaryLanguage::Czech},   {"nl", DictionaryLanguage::Dutch},
        {"en", DictionaryLanguage::English}, {"fr", DictionaryLanguage::French},
        {"de", DictionaryLanguage::German},  {"hu", DictionaryLanguage::Hungarian},
        {"it", DictionaryLanguage::Italian}, {"pl", DictionaryLanguage::Polish},
        {"sk", DictionaryLanguage::Slovak},  {"es", DictionaryLanguage::Spanish},
    };
    if (subtag.size() != 2) return std::nullopt;
    for (const auto& [code, lang] : table)
        if (subtag == code) return lang;
    return std::nullopt;
}

namespace {

// A null dict means that no file could be loaded for the language; encoding is meaningful only
// when dict is set.
struct Dictionary {
    HyphenDict* dict = nullptr;
    std::string encoding;
};

// Rows are indexed by the numeric value of DictionaryLanguage, so their order must follow the
// enum. Within a row the names are tried from left to right and the first file that loads wins;
// nullptr pads the shorter rows.
const char* const kDictionaryFiles[10][3] = {
    {"hyph_cs_CZ.dic", "hyph_cs.dic", nullptr},          {"hyph_nl_NL.dic", "hyph_nl.dic", nullptr},
    {"hyph_en_US.dic", "hyph_en.dic", "hyph_en_GB.dic"}, {"hyph_fr.dic", "hyph_fr_FR.dic", nullptr},
    {"hyph_de_DE.dic", "hyph_de.dic", nullptr},          {"hyph_hu_HU.dic", "hyph_hu.dic", nullptr},
    {"hyph_it_IT.dic", "hyph_it.dic", nullptr},          {"hyph_pl_PL.dic", "hyph_pl.dic", nullptr},
    {"hyph_sk_SK.dic", "hyph_sk.dic", nullptr},          {"hyph_es_ES.dic", "hyph_es.dic", nullptr},
};

const std::filesystem::path kDictionaryFolder = "/usr/share/hyphen";

// Loaded once per process and only read afterwards.
const Dictionary& dictionary(DictionaryLanguage lang) {
    static std::array<Dictionary, 10> dicts;
    static std::once_flag once[10];
    const std::size_t i = std::size_t(lang);
    // call_once lets threads ask for the same language at the same time: one loads, the others
    // wait, and later reads need no lock. A language without a usable file is not tried again, so
    // the warning appears once per language. A loaded HyphenDict is kept for the life of the
    // process.
    std::call_once(once[i], [i] {
        for (const char* name : kDictionaryFiles[i]) {
            if (!name) continue;
            const std::filesystem::path p = kDictionaryFolder / name;
            std::error_code ec;
            // The error_code overload keeps a missing or unreadable folder from throwing; the next
            // name is tried instead.
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            std::ifstream f(p);
            std::string first;
            // The first line of a libhyphen dictionary names its character set. It is read here
            // separately because encode must write the word in that same encoding. Trailing
            // carriage returns and spaces would spoil the name comparison and the converter
            // lookup, so they are cut.
            std::getline(f, first);
            while (!first.empty() && (first.back() == '\r' || first.back() == ' '))
                first.pop_back();
            HyphenDict* d = hnj_hyphen_load(p.c_str());
            if (!d) continue;
            dicts[i].dict = d;
            dicts[i].encoding = first.empty() ? "UTF-8" : first;
            return;
        }
        common::log_warn("text_engine",
                         "no hyphenation dictionary for language " + std::to_string(i));
    });
    return dicts[i];
}

// The word in the dictionary's encoding with the character index of every byte.
bool encode(const Dictionary& d, std::string_view word, std::string& out,
            std::vector<std::size_t>& char_of) {
    const std::vector<char32_t> chars = utf8_to_chars(word);
    const bool utf8 = d.encoding == "UTF-8" || d.encoding == "utf-8";
    // One entry goes into char_of for each byte written, so the two outputs stay equally long. For
    // "né" the three bytes map to characters 0, 1 and 1. Both outputs are appended to and must
    // come in empty.
    if (utf8) {
        for (std::size_t k = 0; k < chars.size(); ++k) {
            std::string enc;
            common::append_utf8(enc, chars[k]);
            out += enc;
            char_of.insert(char_of.end(), enc.size(), k);
        }
        return true;
    }
    UErrorCode st = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(d.encoding.c_str(), &st);
    if (U_FAILURE(st) || !cnv) return false;
    // ICU substitutes a replacement character by default. The stop callback turns an unmappable
    // character into an error, so the word is refused rather than hyphenated with a wrong letter
    // in it.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    bool ok = true;
    for (std::size_t k = 0; k < chars.size() && ok; ++k) {
        UChar u[2];
        int32_t n = 0;
        // A character above U+FFFF takes two UTF-16 units, hence the array of two and the count in
        // n.
        U16_APPEND_UNSAFE(u, n, UChar32(chars[k]));
        char buf[8];
        st = U_ZERO_ERROR;
        const int32_t m = ucnv_fromUChars(cnv, buf, sizeof buf, u, n, &st);
        // Only encodings that give exactly one byte per character are accepted here. The status is
        // reset for every character, because ICU calls return at once when handed a failed status.
        if (U_FAILURE(st) || m != 1)
            ok = false;
        else {
            out += buf[0];
            char_of.push_back(k);
        }
    }
    ucnv_close(cnv);
    return ok;
}

}  // namespace

std::vector<std::uint64_t> dictionary_hyphen_points(DictionaryLanguage lang,
                                                    std::string_view word) {
    std::vector<std::uint64_t> out;
    const Dictionary& d = dictionary(lang);
    if (!d.dict || word.empty()) return out;
    std::string enc;
    std::vector<std::size_t> char_of;
    if (!encode(d, word, enc, char_of) || enc.empty()) return out;
    // libhyphen requires the hyphens buffer to be at least five bytes longer than the word.
    std::vector<char> hyphens(enc.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    if (hnj_hyphen_hyphenate2(d.dict, enc.data(), int(enc.size()), hyphens.data(), nullptr, &rep,
                              &pos, &cut) == 0) {
        // An odd value marks a permitted break. In the ASCII word "hyphen" an odd value at index 1
        // gives point 2, as in "hy-phen". The loop stops one short of the end, since a break after
        // the last byte would not divide the word and char_of has no entry beyond it.
        for (std::size_t i = 0; i + 1 < enc.size(); ++i) {
            if (!(hyphens[i] & 1)) continue;
            // A non-standard break changes the letters around it; the engine only inserts a hyphen.
            if (rep && rep[i]) continue;
            // Break after byte i: before the character of byte i + 1, when that starts a character.
            if (char_of[i + 1] == char_of[i]) continue;
            out.push_back(char_of[i + 1]);
        }
    }
    // libhyphen allocates these arrays with malloc and leaves them to the caller. rep stays null
    // when no non-standard break was found; otherwise its strings are freed before the array
    // itself.
    if (rep) {
        for (std::size_t i = 0; i < enc.size(); ++i) std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Works in three steps: lower the word, group it into letters, then place one break in each
// consonant group that stands between vowels. Adjacent vowels are never parted, and consonants
// before the first vowel or after the last one get no break.
std::vector<std::uint64_t> romanian_hyphen_points(const std::vector<char32_t>& word) {
    std::vector<char32_t> w(word);
    // Each character is replaced by exactly one other, so positions in w are also positions in
    // word. 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no
    // lower case.
    for (char32_t& c : w) {
        if (c >= 'A' && c <= 'Z')
            c += 32;
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c += 32;
        else if (c > 0xFF)
            c = to_lower_simple(c);
    }
    struct Letter {
        std::uint64_t index;
        std::uint64_t length;
        bool vowel;
    };
    std::vector<Letter> letters;
    for (std::size_t i = 0; i < w.size();) {
        // "ch" and "gh" count as one consonant, so no break can fall inside them. "ureche" becomes
        // u, r, e, ch, e and gets points 1 and 3: "u-re-che".
        if ((w[i] == 'c' || w[i] == 'g') && i + 1 < w.size() && w[i + 1] == 'h') {
            letters.push_back({i, 2, false});
            i += 2;
            continue;
        }
        const char32_t c = w[i];
        const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y' ||
                           c == 0xE2 || c == 0xEE || c == 0x103;
        letters.push_back({i, 1, vowel});
        ++i;
    }
    auto text_of = [&](std::size_t from, std::size_t count) {
        std::u32string s;
        for (std::size_t k = from; k < from + count; ++k)
            s.append(w.begin() + letters[k].index,
                     w.begin() + letters[k].index + letters[k].length);
        return s;
    };
    std::vector<std::uint64_t> out;
    std::size_t k = 0;
    while (k < letters.size() && !letters[k].vowel) ++k;
    while (k < letters.size()) {
        while (k < letters.size() && letters[k].vowel) ++k;
        const std::size_t c1 = k;
        while (k < letters.size() && !letters[k].vowel) ++k;
        if (k >= letters.size()) break;  // the word ends in consonants (or in the vowels)
        const std::size_t c = k - c1;
        if (c == 0) continue;
        std::size_t at;
        // A single consonant opens the next syllable: in "casă" the break goes before s, at index
        // 2.
        if (c == 1) {
            at = c1;
        } else if (c == 2) {
            const Letter& a = letters[c1];
            const char32_t a0 = w[a.index];
            const std::u32string second = text_of(c1 + 1, 1);
            // A listed consonant followed by l or r moves to the next syllable as a pair, so
            // "codru" breaks at 2, "co-dru". Other pairs are split, so "carte" breaks at 3,
            // "car-te". The length test keeps "ch" and "gh" from matching through their first
            // character.
            const bool stop = a.length == 1 && std::u32string_view(U"bcdfghptv").find(a0) !=
                                                   std::u32string_view::npos;
            at = (stop && (second == U"l" || second == U"r")) ? c1 : c1 + 1;
        } else if (c == 3) {
            static const std::u32string groups[] = {U"lpt",      U"mpt",      U"mp\u021B", U"nct",
                                                    U"nc\u0219", U"nc\u021B", U"ndv",      U"rct",
                                                    U"rtf",      U"stm"};
            const std::u32string s = text_of(c1, 3);
            // The listed groups keep two consonants on the left: "sculptor" contains "lpt" and
            // breaks at 5, "sculp-tor". Other groups of three keep one, as "contra" does with
            // "con-tra", and so do longer ones, as in "mon-stru".
            at = std::find(std::begin(groups), std::end(groups), s) != std::end(groups) ? c1 + 2
                                                                                        : c1 + 1;
        } else {
            at = c1 + 1;
        }
        out.push_back(letters[at].index);
    }
    return out;
}

std::vector<std::uint64_t> hyphenation_points(std::string_view text, std::uint64_t s,
                                              std::uint64_t c, const std::vector<StyleSpan>& spans,
                                              const Paragraph& p,
                                              const std::string& default_language) {
    std::vector<std::uint64_t> out;
    if (s >= c || c > text.size()) return out;
    const std::string_view content = text.substr(s, c - s);
    const bool soft = content.find("\xC2\xAD") != std::string_view::npos;
    // Soft hyphens are honoured even when automatic hyphenation is off, so the early return needs
    // both to be absent.
    if (!p.hyphenate && !soft) return out;
    for (const WordSegment& seg : word_segments(text, s, c)) {
        if (!seg.word_like || seg.end <= seg.start) continue;
        const std::string_view word = text.substr(seg.start, seg.end - seg.start);
        std::string lang = default_language;
        if (!spans.empty()) {
            // The first span ending after the word's start decides the language of the whole word,
            // even if the word runs into another span. A start beyond the last span's end uses the
            // last span, and a span without a locale leaves the default language.
            const StyleSpan* span = &spans.back();
            for (const StyleSpan& sp : spans)
                if (sp.end > seg.start) {
                    span = &sp;
                    break;
                }
            if (span->style.locale) lang = *span->style.locale;
        }
        // A word with a soft hyphen gets only the points written into it; the length, case and
        // minimum-distance tests below do not apply. Each point lies just after the two-byte soft
        // hyphen, and one at the very end of the word is dropped.
        if (word.find("\xC2\xAD") != std::string_view::npos) {
            for (std::size_t i = word.find("\xC2\xAD"); i != std::string_view::npos;
                 i = word.find("\xC2\xAD", i + 2))
                if (i + 2 < word.size()) out.push_back(seg.start + i + 2);
            continue;
        }
        if (!p.hyphenate) continue;
        std::vector<char32_t> chars;
        std::vector<std::uint64_t> byte_of;
        for (std::size_t i = 0; i < word.size();) {
            std::size_t len;
            chars.push_back(decode_utf8(word, i, &len));
            byte_of.push_back(i);
            i += len;
        }
        const std::size_t n = chars.size();
        // The limits count characters, not bytes. Two is the least that can be divided, and words
        // above 64 characters are left whole.
        if (n < std::max<std::size_t>(p.hyphenate_min_word, 2) || n > 64) continue;
        auto upper = [](char32_t ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0x1F3FF && is_uppercase(ch));
        };
        auto letter = [](char32_t ch) {
            return (ch < 0x80 && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z')) ||
                   (ch >= 0x80 && is_alphabetic(ch));
        };
        bool ok = true, lower_seen = false;
        // Only letters and the two apostrophes U+0027 and U+2019 may occur, so a digit rules out
        // the whole word. At least one letter must not be upper case, which leaves words in
        // capitals undivided.
        for (char32_t ch : chars) {
            const bool ascii_letter = ch < 0x80 && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z');
            if (!(ascii_letter || ch == 0x27 || ch == 0x2019 || (ch >= 0xAA && is_alphabetic(ch))))
                ok = false;
            if (letter(ch) && !upper(ch)) lower_seen = true;
        }
        if (!ok || !lower_seen) continue;
        if (p.hyphenate_capitalised != 1 && upper(chars[0])) continue;
        const std::string sub = language_subtag(lang);
        std::vector<std::uint64_t> cand;
        if (sub == "ro")
            cand = romanian_hyphen_points(chars);
        else if (auto dl = dictionary_language(sub))
            cand = dictionary_hyphen_points(*dl, word);
        const std::size_t before = std::max<std::size_t>(p.hyphenate_min_before, 1);
        const std::size_t after = std::max<std::size_t>(p.hyphenate_min_after, 1);
        for (std::uint64_t q : cand) {
            // With n = 8, before = 2 and after = 3, points 2 to 5 survive. The tests on 0 and n
            // also keep the neighbour lookups below inside the word.
            if (q < before || q + after > n || q == 0 || q >= n) continue;
            // Both neighbours must be letters, so no break lands beside an apostrophe.
            if (!letter(chars[q - 1]) || !letter(chars[q])) continue;
            out.push_back(seg.start + byte_of[q]);
        }
    }
    return out;
}

}  // namespace text_engine
