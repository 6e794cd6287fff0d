// Fitting the approval view's names and texts into a few lines: wrapping at spaces, breaking a
// word only when it is wider than a line, and the "…" at a word or character boundary of the
// last line; checked on a font where every character is one pixel wide, and against the
// invariants on every prefix of a mixed text.
#include "shell/ai/text_fit.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

using shell::ai::fit_text;

// One pixel per character (a mark rides on its letter).
double width_of(std::string_view s) {
    double w = 0;
    for (std::size_t i = 0; i < s.size();) {
        const common::Utf8Sequence seq = common::utf8_sequence_at(s, i);
        const char32_t c = seq.code_point;
        if (!(c >= 0x0300 && c <= 0x036F)) w += 1;
        i += seq.length ? seq.length : 1;
    }
    return w;
}

TEST(TextFit, WrapsAtWordsAndCutsWithAnEllipsis) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        std::size_t lines;
        std::vector<std::string> shown;
        bool cut;
    };
    const Case cases[] = {
        {"fits on one line", "Claude", 10, 1, {"Claude"}, false},
        {"exactly the width", "abcdefghij", 10, 1, {"abcdefghij"}, false},
        {"wraps at the space", "Crop to 10 px", 8, 2, {"Crop to", "10 px"}, false},
        {"runs of spaces are one", "a   b\tc", 10, 1, {"a b c"}, false},
        {"last word that fits with the ellipsis",
         "Script Assistant Number Two",
         17,
         1,
         {"Script Assistant…"},
         true},
        {"the ellipsis needs room: one word less", "abcdef gh ijk", 9, 1, {"abcdef…"}, true},
        {"a word less would lose most of the line",
         "Script Assistant Number",
         16,
         1,
         {"Script Assistan…"},
         true},
        {"one long word is cut between characters",
         "Superlongassistantname",
         10,
         1,
         {"Superlong…"},
         true},
        {"a long word breaks over lines", "abcdefghijkl", 5, 3, {"abcde", "fghij", "kl"}, false},
        {"a long word breaks, then is cut",
         "abcdefghijklmnop",
         5,
         3,
         {"abcde", "fghij", "klmn…"},
         true},
        {"second of two lines cut at a word",
         "one two three four five six",
         9,
         2,
         {"one two", "three…"},
         true},
        {"empty", "", 10, 2, {}, false},
        {"only spaces", "   ", 10, 2, {}, false},
        {"nothing fits: a character a line", "abc", 0.5, 2, {"a", "…"}, true},
        {"marks stay on their letter", "cafe\u0301s", 4, 1, {"caf…"}, true},
        {"marks kept whole", "cafe\u0301 ok", 4, 2, {"cafe\u0301", "ok"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = fit_text(c.text, c.width, c.lines, width_of);
        EXPECT_EQ(f.lines, c.shown);
        EXPECT_EQ(f.cut, c.cut);
    }
}

TEST(TextFit, InvalidBytesAndZeroLines) {
    const auto f = fit_text("ab\xff", 10, 1, width_of);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_TRUE(common::is_valid_utf8(f.lines[0]));
    EXPECT_FALSE(f.cut);
    const auto none = fit_text("abc", 10, 0, width_of);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.cut);
}

// Every prefix of a text with short and long words, accents and wide letters: no line is wider
// than the width unless it is a single character, no more lines than asked, only the last line
// of a cut text ends with "…", and what is shown is the text's own words in order.
TEST(TextFit, InvariantsOnEveryPrefix) {
    const std::string text =
        "Ein sehr langer Assistentenname mit Überlänge und "
        "Donaudampfschifffahrtsgesellschaftskapitän café\u0301 日本語の名前 end";
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += common::utf8_sequence_at(text, i).length;
    }
    starts.push_back(text.size());
    for (double width : {1.0, 4.0, 9.0, 23.0, 60.0})
        for (std::size_t lines : {1u, 2u, 3u})
            for (std::size_t end : starts) {
                const std::string prefix = text.substr(0, end);
                SCOPED_TRACE(prefix + " @" + std::to_string(width) + "x" + std::to_string(lines));
                const auto f = fit_text(prefix, width, lines, width_of);
                ASSERT_LE(f.lines.size(), lines);
                std::string joined;
                for (std::size_t i = 0; i < f.lines.size(); ++i) {
                    const std::string& l = f.lines[i];
                    ASSERT_TRUE(common::is_valid_utf8(l));
                    EXPECT_LE(width_of(l), width) << l;
                    const bool ends_cut = l.ends_with("\u2026");
                    EXPECT_EQ(ends_cut, f.cut && i + 1 == f.lines.size()) << l;
                    std::string body = ends_cut ? l.substr(0, l.size() - 3) : l;
                    joined += body;
                }
                // Shown characters (without spaces) are the start of the text's characters.
                std::string squeezed;
                for (char ch : prefix)
                    if (ch != ' ') squeezed += ch;
                std::string shown;
                for (char ch : joined)
                    if (ch != ' ') shown += ch;
                EXPECT_TRUE(squeezed.starts_with(shown)) << shown;
                if (!f.cut) {
                    EXPECT_EQ(shown, squeezed);
                }
            }
}

}  // namespace
