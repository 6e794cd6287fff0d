/*
 * Wraps ICU so that its results can index the caller's UTF-8 string directly. Segmentation points
 * an iterator at the bytes in place, while bidi runs on a UTF-16 copy and maps each level back to
 * the bytes it came from. Decoding steps over one byte where a sequence is malformed, so every
 * walk over the text advances. If ICU cannot serve a request, callers get a simpler or empty
 * result instead of an error.
 */
#include "text_engine/unicode.h"

#include "common/log.h"
#include "common/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <memory>
#include <mutex>

#include "text_engine/records.h"

namespace text_engine {

namespace {

bool cont(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of a valid sequence at i, or 0 when the bytes there are not valid UTF-8.
std::size_t valid_len(std::string_view t, std::size_t i) {
    const unsigned char b = t[i];
    const std::size_t n = t.size();
    if (b < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF) return (i + 1 < n && cont(t[i + 1])) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (i + 2 >= n || !cont(t[i + 1]) || !cont(t[i + 2])) return 0;
        const unsigned char b1 = t[i + 1];
        // Below A0 the value would fit in fewer bytes; E0 80 AF, for instance, would be a second
        // spelling of '/'.
        if (b == 0xE0 && b1 < 0xA0) return 0;
        if (b == 0xED && b1 >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (i + 3 >= n || !cont(t[i + 1]) || !cont(t[i + 2]) || !cont(t[i + 3])) return 0;
        const unsigned char b1 = t[i + 1];
        // The same overlong check for four bytes; the next line refuses values above U+10FFFF.
        if (b == 0xF0 && b1 < 0x90) return 0;
        if (b == 0xF4 && b1 >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// Process-wide prototypes, cloned once per thread (ICU iterators are not thread-safe).
enum class Kind { Grapheme, Line, Word };

// Returns a new clone that the caller owns, or null if ICU fails. The lock covers creating and
// cloning, since threads share the prototypes. A failed prototype stays empty, so the next thread
// to ask tries again.
icu::BreakIterator* make_iterator(Kind kind) {
    static std::mutex mu;
    static std::unique_ptr<icu::BreakIterator> protos[3];
    std::lock_guard<std::mutex> lock(mu);
    auto& p = protos[int(kind)];
    if (!p) {
        UErrorCode st = U_ZERO_ERROR;
        switch (kind) {
            case Kind::Grapheme:
                p.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), st));
                break;
            case Kind::Line:
                // The keyword selects strict line breaking, which for example keeps small kana
                // from starting a line.
                p.reset(icu::BreakIterator::createLineInstance(icu::Locale("@lb=strict"), st));
                break;
            case Kind::Word:
                p.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), st));
                break;
        }
        if (U_FAILURE(st)) {
            common::log_error("text_engine",
                              std::string("ICU break iterator unavailable: ") + u_errorName(st));
            p.reset();
            return nullptr;
        }
    }
    return p->clone();
}

icu::BreakIterator* thread_iterator(Kind kind) {
    thread_local std::unique_ptr<icu::BreakIterator> its[3];
    thread_local bool tried[3] = {false, false, false};
    if (!tried[int(kind)]) {
        // Set before the attempt, so a thread whose iterator failed keeps null and does not retry
        // and log on each call.
        tried[int(kind)] = true;
        its[int(kind)].reset(make_iterator(kind));
    }
    return its[int(kind)].get();
}

// Closes the UText when the calling function returns, after the boundaries have been copied out.
struct UTextHolder {
    UText* ut = nullptr;
    ~UTextHolder() {
        if (ut) utext_close(ut);
    }
};

// Must be called before the iterator is moved, because the thread's iterator is still set to the
// text of its previous use.
bool set_text(icu::BreakIterator* it, UTextHolder& h, std::string_view text) {
    UErrorCode st = U_ZERO_ERROR;
    // The UTF-8 provider reads the bytes without copying them and counts in bytes, so boundaries
    // need no conversion. The text has to stay alive while the iterator runs over it.
    h.ut = utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &st);
    if (U_FAILURE(st)) return false;
    it->setText(h.ut, st);
    return U_SUCCESS(st);
}

}  // namespace

char32_t decode_utf8(std::string_view t, std::size_t i, std::size_t* len) {
    const std::size_t n = valid_len(t, i);
    // A malformed byte counts as one character of length 1: FF 41 reads as U+FFFD, then 'A'.
    if (len) *len = n ? n : 1;
    const unsigned char b = t[i];
    switch (n) {
        case 1:
            return b;
        case 2:
            // For C3 A9 this is (3 << 6) | 0x29 = 0xE9.
            return char32_t(((b & 0x1F) << 6) | (t[i + 1] & 0x3F));
        case 3:
            return char32_t(((b & 0x0F) << 12) | ((t[i + 1] & 0x3F) << 6) | (t[i + 2] & 0x3F));
        case 4:
            return char32_t(((b & 0x07) << 18) | ((t[i + 1] & 0x3F) << 12) |
                            ((t[i + 2] & 0x3F) << 6) | (t[i + 3] & 0x3F));
        default:
            return 0xFFFD;
    }
}

std::size_t prev_char_start(std::string_view t, std::size_t i) {
    if (i == 0) return 0;
    // Walks back over continuation bytes, at most four bytes in all, the longest sequence there
    // is. From the end of E2 82 AC it goes from offset 2 to 0.
    std::size_t j = i - 1;
    while (j > 0 && cont(t[j]) && i - j < 4) --j;
    return j;
}

std::vector<char32_t> utf8_to_chars(std::string_view t) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t len;
        out.push_back(decode_utf8(t, i, &len));
        i += len;
    }
    return out;
}

std::uint32_t script_of(char32_t c) {
    if (c > 0xE01EF) return make_tag('Z', 'z', 'z', 'z');
    UErrorCode st = U_ZERO_ERROR;
    const UScriptCode sc = uscript_getScript(UChar32(c), &st);
    const char* name = U_SUCCESS(st) ? uscript_getShortName(sc) : nullptr;
    // A failed lookup reads as unknown script, which is_common_script accepts.
    if (!name || std::char_traits<char>::length(name) != 4) return make_tag('Z', 'z', 'z', 'z');
    return make_tag(name[0], name[1], name[2], name[3]);
}

bool is_common_script(std::uint32_t s) {
    return s == make_tag('Z', 'y', 'y', 'y') || s == make_tag('Z', 'i', 'n', 'h') ||
           s == make_tag('Z', 'z', 'z', 'z');
}

bool is_lowercase(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE);
}
bool is_uppercase(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}
bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}
bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}
char32_t to_lower_simple(char32_t c) {
    return char32_t(u_tolower(UChar32(c)));
}

std::string full_upper(char32_t c) {
    // A character outside the basic plane needs two units. The result may be longer than the
    // input, as 'ß' becomes "SS"; if the mapping fails, the character itself is returned.
    UChar src[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, UChar32(c));
    UChar dst[8];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t m = u_strToUpper(dst, 8, src, n, "", &st);
    std::string out;
    if (U_FAILURE(st) || m <= 0 || m > 8) {
        common::append_utf8(out, c);
        return out;
    }
    for (int32_t i = 0; i < m;) {
        UChar32 ch;
        U16_NEXT(dst, i, m, ch);
        common::append_utf8(out, char32_t(ch));
    }
    return out;
}

std::vector<std::uint64_t> grapheme_boundaries(std::string_view text) {
    // Neighbouring entries enclose one cluster; empty text yields a single 0 and so no cluster.
    std::vector<std::uint64_t> out{0};
    if (text.empty()) return out;
    icu::BreakIterator* it = thread_iterator(Kind::Grapheme);
    UTextHolder h;
    if (!it || !set_text(it, h, text)) {
        // Without the service, every character is its own cluster.
        for (std::size_t i = 0; i < text.size();) {
            std::size_t len;
            decode_utf8(text, i, &len);
            i += len;
            out.push_back(i);
        }
        return out;
    }
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        if (std::uint64_t(p) > out.back()) out.push_back(std::uint64_t(p));
    // Guarantees the final boundary even if the iterator stopped early, so no trailing bytes are
    // lost.
    if (out.back() != text.size()) out.push_back(text.size());
    return out;
}

std::vector<std::uint64_t> line_break_offsets(std::string_view text, std::size_t from) {
    std::vector<std::uint64_t> out;
    if (from >= text.size()) return out;
    // Only the slice is analysed, so characters before `from` have no influence on the breaks. The
    // end of the text is reported as a break too.
    const std::string_view slice = text.substr(from);
    icu::BreakIterator* it = thread_iterator(Kind::Line);
    UTextHolder h;
    if (!it || !set_text(it, h, slice)) return out;
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        if (p > 0 && (out.empty() || std::uint64_t(p) > out.back()))
            out.push_back(std::uint64_t(p));
    return out;
}

std::vector<WordSegment> word_segments(std::string_view text, std::size_t start, std::size_t end) {
    std::vector<WordSegment> out;
    if (start >= end || end > text.size()) return out;
    const std::string_view slice = text.substr(start, end - start);
    icu::BreakIterator* it = thread_iterator(Kind::Word);
    UTextHolder h;
    if (!it || !set_text(it, h, slice)) return out;
    int32_t prev = it->first();
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; prev = p, p = it->next()) {
        if (p <= prev) continue;
        // The status describes the segment that ends at the boundary just reached, so it must be
        // read before the iterator moves on. Spaces and punctuation fall in the NONE range: "Hi,
        // you" from offset 10 gives 10 to 12 and 14 to 17 as word-like, the comma and space not.
        const int32_t status = it->getRuleStatus();
        out.push_back({start + std::uint64_t(prev), start + std::uint64_t(p),
                       !(status >= UBRK_WORD_NONE && status < UBRK_WORD_NONE_LIMIT)});
    }
    return out;
}

BidiResult bidi_levels(std::string_view text, std::uint8_t direction) {
    BidiResult r;
    // These defaults remain if ICU fails later, so the caller still gets one level for each byte.
    r.levels.assign(text.size(), direction == 2 ? 1 : 0);
    r.base_level = direction == 2 ? 1 : 0;
    if (text.empty()) return r;
    // UTF-16 copy with the byte offset of every code unit.
    std::vector<UChar> u16;
    std::vector<std::size_t> byte_of;
    u16.reserve(text.size());
    byte_of.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len;
        const char32_t c = decode_utf8(text, i, &len);
        UChar buf[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(buf, n, UChar32(c));
        // Both halves of a surrogate pair record the same byte offset.
        for (int32_t k = 0; k < n; ++k) {
            u16.push_back(buf[k]);
            byte_of.push_back(i);
        }
        i += len;
    }
    UErrorCode st = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(u16.size()), 0, &st);
    if (U_FAILURE(st) || !bidi) return r;
    // Automatic direction follows the first strong character, and is left to right if there is
    // none.
    const UBiDiLevel para = direction == 1 ? 0 : direction == 2 ? 1 : UBIDI_DEFAULT_LTR;
    ubidi_setPara(bidi, u16.data(), int32_t(u16.size()), para, nullptr, &st);
    if (U_SUCCESS(st)) {
        const UBiDiLevel* lv = ubidi_getLevels(bidi, &st);
        if (U_SUCCESS(st) && lv) {
            for (std::size_t k = 0; k < u16.size(); ++k) {
                const std::size_t b = byte_of[k];
                // A unit covers the bytes up to the start of the next one. The first half of a
                // surrogate pair covers none, and the second half fills all four bytes.
                const std::size_t e = k + 1 < u16.size() ? byte_of[k + 1] : text.size();
                for (std::size_t j = b; j < e; ++j) r.levels[j] = lv[k];
            }
        }
        // Text holding several paragraphs can have a base level for each; the first one's is
        // returned.
        int32_t ps = 0, pe = 0;
        UBiDiLevel pl = 0;
        ubidi_getParagraphByIndex(bidi, 0, &ps, &pe, &pl, &st);
        if (U_SUCCESS(st)) r.base_level = pl;
    }
    ubidi_close(bidi);
    return r;
}

}  // namespace text_engine
