// Hyphenation: language subtags, the dictionary table, Romanian syllables and the rules that
// pick the points of a segment.
#include <gtest/gtest.h>

#include "text_engine/hyphenation.h"
#include "text_engine/unicode.h"

namespace hyphenation_test {

using namespace text_engine;

// libhyphen loses a few bytes while it reads some dictionaries; the dictionaries themselves
// are kept for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions() {
    // C linkage gives this function the unmangled name that the LeakSanitizer runtime looks up, so
    // standing inside a namespace doesn't hide it. The pattern matches leaks whose stack passes
    // through libhyphen; other leaks are still reported.
    return "leak:libhyphen.so\n";
}

namespace {

// Decodes to code points first, so the points below count characters, not bytes: in "împțire" the
// first point is 3 although "împ" takes 4 bytes.
std::vector<std::uint64_t> ro(const std::string& word) {
    return romanian_hyphen_points(utf8_to_chars(word));
}

// The one span ends at text.size(), so it covers the whole text. Its default style sets no locale,
// which leaves the language to the argument of points().
Paragraph hyph_para(const std::string& text) {
    Paragraph p;
    p.text = text;
    p.hyphenate = 1;
    p.hyphenate_min_word = 5;
    p.hyphenate_min_before = 2;
    p.hyphenate_min_after = 2;
    p.spans.push_back({TextStyle{}, text.size()});
    return p;
}

// Covers the whole text. The lang argument is a default: the locale tests below expect a span's
// own locale to win over it.
std::vector<std::uint64_t> points(const Paragraph& p, const std::string& lang = "en") {
    return hyphenation_points(p.text, 0, p.text.size(), p.spans, p, lang);
}

}  // namespace

TEST(HyphenationLanguages, SubtagsAndDictionaries) {
    // Both separators are accepted and the result is lower case. dictionary_language matches
    // exactly, so "EN" finds nothing there and a raw locale has to pass through language_subtag
    // first.
    EXPECT_EQ(language_subtag("pt_BR"), "pt");
    EXPECT_EQ(language_subtag("EN-us"), "en");
    EXPECT_EQ(language_subtag(""), "");
    EXPECT_EQ(dictionary_language("en"), DictionaryLanguage::English);
    EXPECT_EQ(dictionary_language("hu"), DictionaryLanguage::Hungarian);
    EXPECT_FALSE(dictionary_language("eng"));
    EXPECT_FALSE(dictionary_language("EN"));
    EXPECT_FALSE(dictionary_language("ro"));
    EXPECT_FALSE(dictionary_language(""));
}

TEST(HyphenationLanguages, RomanianSyllables) {
    struct Case {
        const char* word;
        // Counts of characters before each break: {1, 4} for "aplica" reads a-pli-ca, and an empty
        // list means the word stays whole.
        std::vector<std::uint64_t> want;
    } cases[] = {
        {"carte", {3}},
        {"copil", {2}},
        {"aplica", {1, 4}},
        {"arta", {2}},
        {"punct", {}},
        {"punctual", {4}},
        {"ochi", {1}},
        {"poezie", {3}},
        {"CARTE", {3}},
        {"", {}},
        {"str", {}},
        {"\xC3\xAEmp\xC8\x9B"
         "ire",
         {3, 5}},                      // împ-ți-re: "mpț" splits before ț
        {"fereastr\xC4\x83", {2, 6}},  // fe-reas-tră: s t r splits after s
    };
    for (const Case& c : cases) EXPECT_EQ(ro(c.word), c.want) << c.word;
}

TEST(HyphenationPoints, SoftHyphensWithoutAutomaticHyphenation) {
    // Points from hyphenation_points are byte offsets. The soft hyphen fills bytes 2 and 3, so the
    // break after it is 4; counted in characters it would be 3.
    Paragraph p = hyph_para(
        "co\xC2\xAD"
        "operate");
    p.hyphenate = 0;
    EXPECT_EQ(points(p), std::vector<std::uint64_t>{4});
    // A break after this soft hyphen would fall at offset 6, the end of the text, with nothing
    // left to carry over, so no point is expected.
    Paragraph end = hyph_para("word\xC2\xAD");
    end.hyphenate = 0;
    EXPECT_TRUE(points(end).empty());
    Paragraph off = hyph_para("hyphenation");
    off.hyphenate = 0;
    EXPECT_TRUE(points(off).empty());
}

TEST(HyphenationPoints, WordRules) {
    const auto lower = points(hyph_para("hyphenation"));
    EXPECT_FALSE(lower.empty());
    // Two letters must stay on either side of a break, so in this 11-letter word the points lie
    // from 2 to 9.
    for (std::uint64_t p : lower) {
        EXPECT_GE(p, 2u);
        EXPECT_LE(p + 2, 11u);
    }
    EXPECT_TRUE(points(hyph_para("UNESCO")).empty()) << "capitals only";
    // The same word with a capital first letter gives no points until hyphenate_capitalised is
    // set, so the flag alone makes the difference.
    Paragraph cap = hyph_para("Hyphenation");
    EXPECT_TRUE(points(cap).empty());
    cap.hyphenate_capitalised = 1;
    EXPECT_FALSE(points(cap).empty());
    EXPECT_TRUE(points(hyph_para("hyphen4tion")).empty()) << "a digit disqualifies";
    // 69 letters in total, far above the minimum length, so the upper limit is what rejects the
    // word.
    EXPECT_TRUE(points(hyph_para(std::string(65, 'a') + "tion")).empty()) << "too long";
    Paragraph small = hyph_para("four");
    EXPECT_TRUE(points(small).empty()) << "below the minimum word length";
    // The limits: with 2 before and 2 after, a five-letter word breaks only after letter 2 or 3.
    Paragraph five = hyph_para("rapid");
    for (std::uint64_t q : points(five, "ro")) EXPECT_TRUE(q == 2 || q == 3) << q;
    EXPECT_EQ(points(five, "ro"), std::vector<std::uint64_t>{2});  // ra-pid
}

TEST(HyphenationPoints, ApostrophesAndLocales) {
    // The Romanian rules place a point between n and ' in "don't"-like words; it is rejected.
    Paragraph apos = hyph_para("carn'tea");
    for (std::uint64_t q : points(apos, "ro")) {
        EXPECT_NE(apos.text[q - 1], '\'');
        EXPECT_NE(apos.text[q], '\'');
    }
    Paragraph p = hyph_para("Silbentrennung");
    // Without this flag the capital S would already rule the word out, and the check could not
    // tell whether the German patterns were found.
    p.hyphenate_capitalised = 1;
    TextStyle de;
    de.locale = "de-DE";
    p.spans = {{de, p.text.size()}};
    EXPECT_FALSE(points(p).empty());
    TextStyle pt;
    pt.locale = "pt-BR";
    Paragraph q = hyph_para("hyphenation");
    // The default language "en" does split this word, so an empty result shows that an unsupported
    // locale doesn't fall back to it.
    q.spans = {{pt, q.text.size()}};
    EXPECT_TRUE(points(q).empty()) << "no Portuguese patterns";
    TextStyle gb;
    gb.locale = "en-GB";
    q.spans = {{gb, q.text.size()}};
    EXPECT_EQ(points(q), points(hyph_para("hyphenation")));
    TextStyle rom;
    rom.locale = "ro-RO";
    Paragraph r = hyph_para("calculator");
    r.spans = {{rom, r.text.size()}};
    EXPECT_EQ(points(r), (std::vector<std::uint64_t>{3, 5, 7}));  // cal-cu-la-tor
}

TEST(HyphenationPoints, DictionariesOfEveryLanguage) {
    // Each dictionary splits a long word of its language; non-ASCII letters go through the
    // dictionary's own encoding.
    struct Case {
        DictionaryLanguage lang;
        const char* word;
    } cases[] = {
        {DictionaryLanguage::English, "information"},
        {DictionaryLanguage::German,
         "gesch\xC3\xA4"
         "ftsf\xC3\xBChrer"},
        {DictionaryLanguage::Hungarian, "megszent\xC3\xA9lyes\xC3\xADthetetlen"},
        {DictionaryLanguage::French, "extraordinaire"},
        {DictionaryLanguage::Spanish, "extraordinario"},
        {DictionaryLanguage::Slovak, "nevyhnutn\xC3\xA9"},
        {DictionaryLanguage::Czech,
         "nejneobhospoda\xC5\x99ov\xC3\xA1vateln\xC4\x9Bj\xC5\xA1\xC3\xAD"},
        {DictionaryLanguage::Dutch, "ongelooflijk"},
        {DictionaryLanguage::Italian, "straordinario"},
        {DictionaryLanguage::Polish, "niepodleg\xC5\x82o\xC5\x9B\xC4\x87"},
    };
    for (const Case& c : cases) {
        // Called without a Paragraph, so the minimum lengths before and after don't apply. The
        // points need only lie strictly inside the word.
        const auto pts = dictionary_hyphen_points(c.lang, c.word);
        EXPECT_GE(pts.size(), 2u) << c.word;
        // The bound is in characters because these points are too: "nevyhnutné" has 10 characters
        // but 11 bytes.
        const std::size_t n = utf8_to_chars(c.word).size();
        for (std::uint64_t q : pts) {
            EXPECT_GT(q, 0u);
            EXPECT_LT(q, n);
        }
    }
}

}  // namespace hyphenation_test
