/*
 * Pins the built-in guide catalogue and the helpers that order guides, split out their texts,
 * count words and estimate reading time. The catalogue is built in the UI language set at the time
 * of the call, so tests that depend on wording set the language first and put the old one back
 * through a guard. Languages are compared by reducing each catalogue to one line per guide, made
 * of the parts that must not change in translation. Covers are checked by reading the JPEG bytes
 * directly.
 */
#include "shell/learn/guides.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "l10n/l10n.h"
#include "shell/learn/guide_search.h"

namespace {

using shell::learn::GuideBlock;
using shell::learn::LearnGuide;

// Remembers the UI language when made and sets it back when it goes out of scope. A failed ASSERT
// returns from the test at once, so only a destructor is sure to run and keep the language from
// leaking into the next test.
struct LanguageGuard {
    std::uint8_t saved = l10n::ui_language();
    ~LanguageGuard() { l10n::set_ui_language(saved); }
};

// Title and summary come first, then the pieces of the blocks. The pieces are views and are copied
// here, so the result does not depend on the guide staying alive.
std::vector<std::string> texts_of(const LearnGuide& g) {
    std::vector<std::string> out{g.title, g.summary};
    for (std::string_view p : shell::learn::learn_collect_text_pieces(g.blocks))
        out.emplace_back(p);
    return out;
}

// Returns the marks with their braces. A multiset forgets the order, as a translation may name
// keys in another order, but keeps repeats, so a key named twice must be named twice everywhere.
std::multiset<std::string> key_marks(const std::string& text) {
    std::multiset<std::string> out;
    for (std::size_t at = text.find("{key:"); at != std::string::npos;
         at = text.find("{key:", at + 1)) {
        // 5 is the length of "{key:". In "Press {key:secondary-o}" the mark is at 6, so the search
        // for the brace starts at 11.
        const std::size_t close = text.find('}', at + 5);
        // With no closing brace from here on, no later mark can be closed either, so the scan can
        // stop.
        if (close == std::string::npos) break;
        out.insert(text.substr(at, close - at + 1));
    }
    return out;
}

// The shape every language must share: ids, keywords, which guides share a group, block kinds,
// step counts, samples and follow-ups, and the keystrokes each text names.
struct Shape {
    // One line per guide in catalogue order, so a changed order shows up as a mismatch too.
    std::vector<std::string> lines;
};
Shape shape_of(const std::vector<LearnGuide>& guides) {
    Shape s;
    for (const LearnGuide& g : guides) {
        std::string line = g.id + "|" + g.keywords + "|";
        // Group membership: the id of the first guide of the same group.
        for (const LearnGuide& h : guides)
            if (h.group == g.group) {
                // Group names are translated and cannot be compared themselves. "spots" and
                // "repair" share a group and both get "spots"; guides without a group compare
                // equal as well, so they all get "open".
                line += h.id;
                break;
            }
        for (const GuideBlock& b : g.blocks)
            line += "|" + std::to_string(int(b.kind)) + ":" + std::to_string(b.texts.size());
        // Reads the action without a check, so every guide passed in must have one.
        line += "|" + g.action->sample_key + "|" + g.action->follow_up;
        // Marks are gathered text by text. Their order inside one text is free, but moving a mark
        // from one step to another changes the line.
        for (const std::string& t : texts_of(g))
            for (const std::string& k : key_marks(t)) line += k;
        s.lines.push_back(line);
    }
    return s;
}

TEST(GuideCatalogue, EveryLanguageHasTheSameGuidesAndOnlyItsTextsDiffer) {
    LanguageGuard guard;
    // Language 0 is the reference; the loop further down starts at 1 and compares the others with
    // it.
    l10n::set_ui_language(0);
    const std::vector<LearnGuide> english = shell::learn::guide_catalogue();
    ASSERT_EQ(english.size(), 13u);
    const Shape want = shape_of(english);
    std::set<std::string> ids;
    for (const LearnGuide& g : english) {
        EXPECT_TRUE(ids.insert(g.id).second) << g.id;
        // Has to stop the test on failure, because the next lines index blocks 0 to 2.
        ASSERT_EQ(g.blocks.size(), 3u);
        EXPECT_EQ(g.blocks[0].kind, GuideBlock::Kind::Paragraph);
        EXPECT_EQ(g.blocks[1].kind, GuideBlock::Kind::Steps);
        EXPECT_EQ(g.blocks[2].kind, GuideBlock::Kind::Tip);
        EXPECT_GE(g.blocks[1].texts.size(), 4u) << g.id;
        EXPECT_LE(g.blocks[1].texts.size(), 5u) << g.id;
    }
    for (int lang = 1; lang < l10n::language_count; ++lang) {
        l10n::set_ui_language(std::uint8_t(lang));
        const std::vector<LearnGuide> guides = shell::learn::guide_catalogue();
        const Shape got = shape_of(guides);
        // The loops that follow use one index for both catalogues, so the sizes must agree first.
        ASSERT_EQ(got.lines.size(), want.lines.size());
        for (std::size_t i = 0; i < got.lines.size(); ++i)
            EXPECT_EQ(got.lines[i], want.lines[i]) << l10n::language_code(lang);
        for (std::size_t i = 0; i < guides.size(); ++i) {
            // A title equal to the English one counts as untranslated.
            EXPECT_NE(guides[i].title, english[i].title) << guides[i].id << " " << lang;
            for (const std::string& t : texts_of(guides[i]))
                EXPECT_FALSE(t.empty()) << guides[i].id << " " << lang;
        }
    }
}

TEST(GuideCatalogue, GroupsAndSamplesAreTheCataloguesOwn) {
    LanguageGuard guard;
    l10n::set_ui_language(0);
    std::string got;
    for (const LearnGuide& g : shell::learn::guide_catalogue())
        got += g.id + ":" + g.group.value_or("-") + ":" + g.action->sample_key + " ";
    EXPECT_EQ(got,
              "open:-:fruit tools:-:valley layers:-:poster save:-:poster crop:Fix photos:valley "
              "brighten:Fix photos:breakfast colour:Fix photos:oysters spots:Retouch:portrait "
              "repair:Retouch:old-portrait select:Cut out:fruit background:Cut out:fruit "
              "mask:Combine and add text:poster text:Combine and add text:poster ");
}

TEST(GuideCatalogue, EveryCoverIsASharedJpegOf640By400) {
    const std::vector<LearnGuide> a = shell::learn::guide_catalogue();
    const std::vector<LearnGuide> b = shell::learn::guide_catalogue();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& p = a[i].picture;
        ASSERT_GT(p.size(), 4u) << a[i].id;
        EXPECT_EQ(p.data(), b[i].picture.data());  // built in, never copied
        // A JPEG stream begins with the bytes FF D8.
        EXPECT_EQ(p[0], 0xFF);
        EXPECT_EQ(p[1], 0xD8);
        // The frame header: height then width, big-endian.
        bool found = false;
        // C0 and C2 mark a baseline and a progressive frame. Two length bytes and one precision
        // byte follow the marker, which puts the height at k + 5 and the width at k + 7. The bound
        // k + 8 keeps the last width byte inside the picture.
        for (std::size_t k = 2; k + 8 < p.size(); ++k)
            if (p[k] == 0xFF && (p[k + 1] == 0xC0 || p[k + 1] == 0xC2)) {
                // The shift binds tighter than the bar: 400 is stored as 01 90, that is 256 + 144,
                // and 640 as 02 80, that is 512 + 128.
                EXPECT_EQ(p[k + 5] << 8 | p[k + 6], 400) << a[i].id;
                EXPECT_EQ(p[k + 7] << 8 | p[k + 8], 640) << a[i].id;
                found = true;
                break;
            }
        EXPECT_TRUE(found) << a[i].id;
    }
}

LearnGuide grouped(std::string id, std::optional<std::string> group) {
    LearnGuide g;
    g.id = std::move(id);
    g.group = std::move(group);
    return g;
}

TEST(GuidesInGroupOrder, UngroupedFirstThenEachGroupInTheOrderOfItsFirstGuide) {
    EXPECT_TRUE(shell::learn::guides_in_group_order({}).empty());
    // "none" stands third but must come out first. A stays ahead of B because a1 stands before b1,
    // and within a group the input order holds.
    const std::vector<LearnGuide> in = {
        grouped("a1", "A"), grouped("b1", "B"), grouped("none", std::nullopt),
        grouped("a2", "A"), grouped("c1", ""),  grouped("b2", "B")};
    std::string got;
    for (const LearnGuide& g : shell::learn::guides_in_group_order(in)) got += g.id + " ";
    // An empty group text is a group like any other, not the absence of one.
    EXPECT_EQ(got, "none a1 a2 b1 b2 c1 ");

    LanguageGuard guard;
    l10n::set_ui_language(0);
    // The catalogue is already written in group order, so ordering it must change nothing.
    const std::vector<LearnGuide> catalogue = shell::learn::guide_catalogue();
    const std::vector<LearnGuide> ordered = shell::learn::guides_in_group_order(catalogue);
    ASSERT_EQ(ordered.size(), catalogue.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(ordered[i].id, catalogue[i].id);
}

TEST(LearnWordCount, CountsRunsBetweenUnicodeWhiteSpaceWithMarkupAsWritten) {
    // The literal with the spaces is split after each one because a hex escape swallows all hex
    // digits that follow, and the letters a to e are hex digits.
    struct Case {
        const char* text;
        std::size_t words;
    } cases[] = {
        {"", 0},
        {" \t\n ", 0},
        {"   two    words   ", 2},
        {"a\xc2\xa0"
         "b\xe2\x80\xaf"
         "c\xe3\x80\x80"
         "d\xc2\x85"
         "e",
         5},  // no-break and other spaces
        {"press {key:secondary-z} now", 3},
        {"[Layers] tab", 2},
        {"\xff\xfe", 1},  // invalid bytes are a word, not a separator
    };
    // The function adds to a running total; starting from 7 shows that the total is carried on and
    // not replaced.
    for (const Case& c : cases)
        EXPECT_EQ(shell::learn::learn_add_word_count(7, c.text), 7 + c.words) << c.text;
}

TEST(LearnTextPieces, AreTheParagraphEachStepAndTheTipInOrder) {
    LanguageGuard guard;
    l10n::set_ui_language(0);
    const LearnGuide open = shell::learn::guide_catalogue().front();
    const auto pieces = shell::learn::learn_collect_text_pieces(open.blocks);
    // One paragraph, four steps and one tip. The title and the summary are not among the pieces.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_TRUE(pieces[0].starts_with("You can open photos"));
    EXPECT_TRUE(pieces[1].starts_with("Press {key:secondary-o}"));
    EXPECT_TRUE(pieces[4].starts_with("Each picture opens"));
    EXPECT_TRUE(pieces[5].starts_with("Files you opened recently"));
}

TEST(ReadingMinutes, RoundUpPer160WordsAndNeverReadNothing) {
    auto guide_of = [](std::size_t summary_words, std::size_t body_words) {
        LearnGuide g;
        for (std::size_t i = 0; i < summary_words; ++i) g.summary += "w ";
        std::string body;
        for (std::size_t i = 0; i < body_words; ++i) body += "w ";
        // The empty second step must add no words.
        g.blocks = {{GuideBlock::Kind::Steps, {body, ""}}};
        return g;
    };
    // Summary and body are added up before dividing: 60 + 100 = 160 words fill one minute, and 61
    // + 100 = 161 round up to two. A guide without words still takes 1.
    EXPECT_EQ(shell::learn::reading_minutes(guide_of(0, 0)), 1u);
    EXPECT_EQ(shell::learn::reading_minutes(guide_of(60, 100)), 1u);
    EXPECT_EQ(shell::learn::reading_minutes(guide_of(61, 100)), 2u);
    EXPECT_EQ(shell::learn::reading_minutes(guide_of(0, 320)), 2u);
    EXPECT_EQ(shell::learn::reading_minutes(guide_of(0, 321)), 3u);
}

}  // namespace
