/*
 * Tests the markup used in guide texts and the search over the guide catalogue. Parsing turns
 * brackets, key marks and the app mark into plain text plus a list of runs that point into it. The
 * app record must be set before parsing, since the app's name comes from there; the search fixture
 * builds on that step and also sets the UI language before it makes the catalogue. Search looks at
 * texts as they are displayed, so it finds a shown keystroke but not the markup behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/l10n.h"
#include "shell/app_record.h"
#include "shell/learn/guide_search.h"
#include "shell/learn/guides.h"
#include "shell/learn/markup.h"

namespace {

using shell::learn::parse_article_text;
using shell::learn::TextRun;
using Kind = TextRun::Kind;

// The narrow no-break space takes three bytes in UTF-8. One is put on each side of a keystroke,
// and run offsets count those bytes.
const std::string nnbsp = "\xe2\x80\xaf";

class Markup : public ::testing::Test {
  protected:
    void SetUp() override { shell::set_app(shell::lumara_app_record()); }
};

TEST_F(Markup, ParsesNamesKeystrokesAndTheAppNameAndLeavesEverythingElseAsWritten) {
    const std::string app(shell::app().display_name);
    const std::string ctrl_z = nnbsp + "Ctrl+Z" + nnbsp;
    struct Case {
        std::string in;
        std::string text;
        // Each run is a start and an end in bytes, the end not included. "Made a mistake? " takes
        // 16 bytes and the padded "Ctrl+Z" 3 + 6 + 3 = 12, so the key runs from 16 to 28; 20 bytes
        // later "History" runs from 48 to 55. "Ábra " takes 6 bytes, as Á needs two.
        std::vector<TextRun> runs;
    } cases[] = {
        {"", "", {}},
        {"Made a mistake? {key:secondary-z} undoes it, and the [History] tab lists every step.",
         "Made a mistake? " + ctrl_z + " undoes it, and the History tab lists every step.",
         {{16, 16 + ctrl_z.size(), Kind::Key},
          {16 + ctrl_z.size() + 20, 16 + ctrl_z.size() + 27, Kind::Emphasis}}},
        {"[]", "", {{0, 0, Kind::Emphasis}}},
        {"[A] [B]", "A B", {{0, 1, Kind::Emphasis}, {2, 3, Kind::Emphasis}}},
        {"{key:[} and {key:]}",
         nnbsp + "[" + nnbsp + " and " + nnbsp + "]" + nnbsp,
         {{0, 7, Kind::Key}, {12, 19, Kind::Key}}},
        {"open [ never closed", "open [ never closed", {}},
        {"a {key:ctrl-x never closed", "a {key:ctrl-x never closed", {}},
        {"{app}", app, {}},
        {"end {app", "end {app", {}},
        {"{APP} {Key:x} {keyx} {name}", "{APP} {Key:x} {keyx} {name}", {}},
        {"[a [b] c]", "a [b c]", {{0, 4, Kind::Emphasis}}},               // no nesting
        {"[{key:z} {app}]", "{key:z} {app}", {{0, 13, Kind::Emphasis}}},  // nothing inside
        {"lone ] here", "lone ] here", {}},
        {"Ábra [Réteg]", "Ábra Réteg", {{6, 12, Kind::Emphasis}}},  // byte offsets
        {"\xff[x]",
         "\xff"
         "x",
         {{1, 2, Kind::Emphasis}}},
    };
    // Whatever opens first is read up to its first closing sign and nothing inside it is parsed,
    // so "[a [b] c]" ends at the first "]" and leaves " c]" as text. Empty brackets still give a
    // run, of length zero.
    for (const Case& c : cases) {
        const shell::learn::ArticleText got = parse_article_text(c.in);
        EXPECT_EQ(got.text, c.text) << c.in;
        EXPECT_EQ(got.runs, c.runs) << c.in;
    }
}

TEST_F(Markup, AKeystrokeShowsInItsDisplayForm) {
    const auto got = parse_article_text("Press {key:secondary-shift-h}.");
    EXPECT_EQ(got.text, "Press " + nnbsp + "Ctrl+Shift+H" + nnbsp + ".");
}

class GuideSearchTest : public Markup {
  protected:
    void SetUp() override {
        // This override hides the one of the base class, so the app record is set only if it is
        // called here.
        Markup::SetUp();
        saved_ = l10n::ui_language();
        l10n::set_ui_language(0);
        guides_ = shell::learn::guide_catalogue();
    }
    void TearDown() override { l10n::set_ui_language(saved_); }
    // Prints hits in the order they come back, so one string checks scores and order together.
    std::string results(std::string_view query) const {
        std::string out;
        for (const auto& r : shell::learn::search_guides(query, guides_))
            out += r.guide->id + "=" + std::to_string(r.score) + " ";
        return out;
    }
    std::uint8_t saved_ = 0;
    std::vector<shell::learn::LearnGuide> guides_;
};

TEST_F(GuideSearchTest, ScoresAndOrdersTheEnglishCatalogue) {
    // Every word of the query has to be found in a guide: "crop" finds tools, but "straighten
    // crop" drops it. Equal scores, as for "png", keep catalogue order.
    struct Case {
        const char* query;
        const char* want;
    } cases[] = {
        {"crop", "crop=5 tools=1 "},
        {"crop and", "crop=8 tools=2 "},
        {"straighten crop", "crop=6 "},
        {"png", "open=1 save=1 background=1 "},
        {"", ""},
        {"   ", ""},
        {"crop zebra", ""},           // one word found nowhere
        {"CROP", "crop=5 tools=1 "},  // capitals
        {"  crop  ", "crop=5 tools=1 "},
        {"cróp", "crop=5 tools=1 "},  // accents
        {"raighten", "crop=2 "},      // inside a title word, not at its start
        {"secondary", ""},            // markup never matches
        {"history", "tools=1 "},      // an emphasised name does
    };
    for (const Case& c : cases) EXPECT_EQ(results(c.query), c.want) << c.query;
}

TEST_F(GuideSearchTest, CtrlFindsEveryGuideThatShowsACtrlKeystroke) {
    const auto found = shell::learn::search_guides("ctrl", guides_);
    EXPECT_EQ(found.size(), 11u);
    for (const auto& r : found) {
        EXPECT_EQ(r.score, 1u) << r.guide->id;
        // The source texts say "secondary"; the search body holds the displayed form, and that is
        // what "ctrl" matches.
        EXPECT_NE(shell::learn::guide_search_body(*r.guide).find("Ctrl+"), std::string::npos);
    }
    for (std::size_t i = 1; i < found.size(); ++i)
        EXPECT_LT(found[i - 1].position, found[i].position);
}

TEST_F(GuideSearchTest, TheIteratorResumesAfterTheGuideItReturnedLast) {
    shell::learn::GuideSearch search("png", guides_);
    std::vector<std::size_t> positions;
    while (auto r = search.next_matching_guide()) positions.push_back(r->position);
    // Positions are places in the catalogue: open is 0, save is 3 and background is 10.
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 3, 10}));
    // A search that has run out stays at its end and does not start over.
    EXPECT_FALSE(search.next_matching_guide());
}

TEST(SortSearchResults, HigherScoreFirstAndTiesKeepCatalogueOrder) {
    // Each entry is a position and a score. The two entries with score 1 come in as 4, 0 and must
    // leave as 0, 4, so ties go by position; a stable sort by score alone would give 31240.
    std::vector<shell::learn::GuideSearchResult> r = {{4, 1}, {1, 3}, {0, 1}, {2, 3}, {3, 9}};
    shell::learn::sort_search_results(r);
    std::string got;
    for (const auto& x : r) got += std::to_string(x.position);
    EXPECT_EQ(got, "31204");
}

}  // namespace
