#include "shell/learn/search_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using shell::learn::fold_search_text;
using shell::learn::search_words_match;

TEST(FoldSearchText, LowersAndDropsAccentsOfLatinLettersOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Árvíztűrő TÜKÖRFÚRÓGÉP", "arvizturo tukorfurogep"},
        {"Șa ță ŠČ Łódź Ďábel Řeka", "sa ta sc lodz dabel reka"},
        {"Straße Æther Œuvre Ŕ", "straße æther œuvre ŕ"},  // outside the table
        {"ΑΒΓ Привет", "αβγ привет"},                      // lowered, not replaced
        {"İ", "i\xcc\x87"},                                // a full mapping of two characters
        {"\xff"
         "abc",
         "\xef\xbf\xbd"
         "abc"},  // invalid bytes read lossily
    };
    for (const Case& c : cases) EXPECT_EQ(fold_search_text(c.in), c.out) << c.in;
}

TEST(SearchWordsMatch, ScoresTitleWordStartsTitleInsidesAndTextHits) {
    struct Case {
        const char* query;
        const char* title;
        const char* text;
        bool matches;
        std::uint32_t score;
    } cases[] = {
        {"crop", "Crop", "cut the edges", true, 5},               // word start 3 + title starts 2
        {"crop and", "Crop and straighten", "", true, 8},         // 3 + 3 + whole query
        {"straighten crop", "Crop and straighten", "", true, 6},  // no bonus: order differs
        {"crop", "Tools", "crop and more", true, 1},              // text only
        {"rop", "Crop", "", true, 2},                             // inside a title word
        {"png", "Save", "export a png copy", true, 1},
        {"crop zzz", "Crop", "crop", false, 0},  // one word found nowhere
        {"   ", "Crop", "crop", false, 0},       // no word at all
        {"", "Crop", "crop", false, 0},
        {"CROP", "crop", "", true, 5},       // case does not matter
        {"é", "Edit", "", true, 5},          // nor accents
        {"  crop  ", "Crop", "", true, 5},   // trimmed for the bonus
        {"crop crop", "Crop", "", true, 6},  // a repeated word scores again, no bonus
        {"a-b", "A-b test", "", true, 4},    // a separator in the word: inside, not a word start
    };
    for (const Case& c : cases) {
        auto m = search_words_match(c.query, c.title, c.text);
        EXPECT_EQ(m.matches, c.matches) << c.query << " / " << c.title;
        if (c.matches) {
            EXPECT_EQ(m.score, c.score) << c.query << " / " << c.title;
        }
    }
}

}  // namespace
