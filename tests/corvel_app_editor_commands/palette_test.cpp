// The command palette answers the first twelve catalogue entries whose label holds the query,
// in catalogue order, folding case and the languages' accents.
#include <gtest/gtest.h>

#include "corvel_app/editor/commands/palette.h"
#include "l10n/l10n.h"

namespace corvel_app::editor::commands {
namespace palette_test {
namespace {

// Checks the command palette by the label texts it answers. The helper runs one query and keeps
// the labels in the order they came, so a comparison covers order and number as well as content.
// The expected texts are English unless a test switches the UI language, which is global and must
// be put back to 0 afterwards. Two further tests look past the search, at the fixed positions in
// the full catalogue and at the text folding by itself.
std::vector<std::string> labels(std::string_view query) {
    std::vector<std::string> out;
    for (const PaletteEntry& e : command_catalogue(query)) out.emplace_back(e.label);
    return out;
}

TEST(Palette, AnswersInCatalogueOrder) {
    using L = std::vector<std::string>;
    struct Case {
        const char* query;
        L want;
    };
    // Blanks, the wide space U+3000 among them, count as an empty query. A match may sit inside a
    // word ("Sélect" finds "Deselect"), and "colour" fills all twelve places.
    const Case cases[] = {
        {"",
         {"New Picture…", "Open…", "Save", "Save As…", "Export…", "Place a Picture…", "Undo",
          "Redo", "Fill…", "Fill from Surroundings", "Outline Selection…", "Free transform"}},
        {" \t\u3000", labels("")},
        {"layer",
         {"Mirror layer left to right", "Mirror layer top to bottom", "New layer",
          "Duplicate layer", "Delete layer", "Group Layers", "Show only inside the layer below",
          "Layer Style…"}},
        {"TURN", {"Turn Right", "Turn Left", "Turn 180°", "Turn by an Angle…", "Turn into Pixels"}},
        {"colour",
         {"RGB colour", "Solid colour", "Select by Colour…", "Colour balance",
          "Mix colour channels", "Invert colours", "Fewer colours", "Colour by brightness",
          "Adjust one colour", "Replace a colour", "Remove colour", "Colour dots"}},
        {"Sélect",
         {"Outline Selection…", "Crop to Selection", "From Selection", "Select All", "Deselect",
          "Invert Selection", "Select Subject", "Select by Colour…", "Save Selection",
          "Load Selection…", "Paint the Selection (Quick Mask)"}},
        {"qqqq", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(c.query), c.want) << c.query;
    EXPECT_EQ(labels("e").size(), palette_answer_limit);
}

TEST(Palette, CatalogueHoldsEveryAdjustmentAndFilterOnce) {
    const auto all = palette_entries();
    ASSERT_EQ(all.size(), palette_entry_count);
    // Entry 61 is the last before the adjustments, which take 62 to 79; the filters follow from 80
    // to 109. The data is the index within its own group, so entry 85 opens filter 5.
    EXPECT_EQ(all[61].command.name, names::ShowShortcuts);
    for (std::size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(all[62 + i].command.name, names::OpenAdjustment);
        EXPECT_EQ(all[62 + i].command.data, std::optional<std::uint64_t>(i));
    }
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(all[80 + i].command.name, names::OpenFilter);
        EXPECT_EQ(all[80 + i].command.data, std::optional<std::uint64_t>(i));
    }
}

TEST(Palette, FoldsOnlyTheThirtySixLetters) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Accented capitals are lowered and lose their accent. The row that stays as it is shows
    // accents outside the folded set surviving, so "ř" does not become "r". "İ" lowers to two code
    // points, an i and a combining dot.
    const Case cases[] = {
        {"ÀÁÂÄĂ", "aaaaa"},
        {"ČÇĎ", "ccd"},
        {"ÉÊËÈ", "eeee"},
        {"ĹĽŇÑ", "llnn"},
        {"ŐÖÔÓŔ", "oooor"},
        {"ŞȘŠŢȚŤ",
         "ssstt"
         "t"},
        {"ŰÜÛÚÝŽ", "uuuuyz"},
        {"ãåìòõùßøř", "ãåìòõùßøř"},
        {"İ", "i\u0307"},
        {"Straße", "straße"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_palette_text(c.text), c.key) << c.text;
    EXPECT_EQ(normalize_palette_text("a\xff"), "a\uFFFD");  // broken UTF-8 is no crash
}

TEST(Palette, SearchesTheLabelsOfTheUiLanguage) {
    l10n::set_ui_language(1);
    const auto with_umlaut = labels("Ebene");
    EXPECT_FALSE(with_umlaut.empty());
    EXPECT_EQ(labels("Übersicht"), labels("ubersicht"));
    EXPECT_EQ(labels("verflussigen"), labels("Verflüssigen"));
    // Rules out that the two spellings above agree merely because both find nothing.
    EXPECT_FALSE(labels("verflussigen").empty());
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace palette_test
}  // namespace corvel_app::editor::commands
