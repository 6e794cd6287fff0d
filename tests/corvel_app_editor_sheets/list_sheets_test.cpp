// The palette's rows and Enter, the shortcut card, and the font list with the font choice.
#include "corvel_app/editor/sheets/list_sheets.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app_editor_handlers/canvas_rig.h"
#include "l10n/l10n.h"

namespace corvel_app::editor::sheets {
namespace list_sheets_test {
namespace {

// Copies the row labels into strings in palette order, so a whole result can be compared with an
// expected list, order included.
std::vector<std::string> labels(std::string_view q) {
    std::vector<std::string> out;
    for (const auto& e : palette_rows(q)) out.emplace_back(e.label);
    return out;
}

TEST(PaletteSheet, RowsAndWhatEnterRuns) {
    // An empty query counts as a match for everything. It gives the first entries of the palette,
    // cut off at twelve rows, and the language test below relies on that limit.
    const auto first = labels("");
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first.front(), "New Picture\u2026");
    EXPECT_EQ(first.back(), "Free transform");
    const std::vector<std::string> blurs{"Blur", "Even blur", "Motion blur", "Zoom blur",
                                         "Lens blur"};
    // Blanks around the query and the case of its letters make no difference: both spellings give
    // the same five rows in the same order.
    EXPECT_EQ(labels(" blur "), blurs);
    EXPECT_EQ(labels("BLUR"), blurs);
    EXPECT_TRUE(labels("layer new").empty());
    EXPECT_FALSE(palette_enter("qqqzz"));
    // Enter takes the command of the first row, so the order of the rows decides what runs. With
    // no rows the result is empty, as for "qqqzz" above.
    const auto enter = palette_enter("blur");
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->name, palette_rows("blur").front().command.name);
}

TEST(PaletteSheet, AccentsFoldPerLanguageButNotEveryLetter) {
    // Every language: a label typed without the folded accents is found again.
    for (int lang = 1; lang < 7; ++lang) {
        // The language is global state that later calls read, so it must be set back to 0 after
        // the loop. Otherwise tests that compare English labels would meet another language.
        l10n::set_ui_language(std::uint8_t(lang));
        for (const auto& e : commands::palette_entries()) {
            const std::string label(e.label);
            std::string plain = commands::normalize_palette_text(label);
            if (plain.find("\u00f9") != std::string::npos) {
                // A kept letter: typing the base letter does not find it.
                std::string base = plain;
                // The letter takes two bytes in UTF-8, so replacing two bytes swaps it whole: "où"
                // becomes "ou". A length of 1 would leave a stray byte behind.
                base.replace(base.find("\u00f9"), 2, "u");
                // The base spelling may still match some other label, so rows are allowed as long
                // as the first one is not this label.
                EXPECT_TRUE(palette_rows(base).empty() ||
                            std::string(palette_rows(base).front().label) != label);
                continue;
            }
            bool found = false;
            for (const auto& row : palette_rows(plain)) found = found || row.label == e.label;
            // Found among the twelve, unless twelve earlier labels contain it too.
            if (!found) {
                // A full list is the one accepted reason for a missing label. With fewer than
                // twelve rows nothing was cut off, so the folding itself must have failed.
                EXPECT_EQ(palette_rows(plain).size(), 12u) << lang << " " << label;
            }
        }
    }
    l10n::set_ui_language(0);
    EXPECT_EQ(commands::normalize_palette_text("\u00f9"), "\u00f9");
}

TEST(ShortcutSheet, FixedRowsThenEachToolLetterOnce) {
    const auto rows = shortcut_rows();
    // The string checked below has 20 letters, one for each tool row, which leaves 22 fixed rows.
    // Row 21 is therefore the last fixed one, and row 23 is the second tool row, "M".
    ASSERT_EQ(rows.size(), 42u);
    EXPECT_EQ(rows[0].label, "Open");
    EXPECT_EQ(rows[0].key, "Ctrl+O");
    EXPECT_TRUE(rows[0].key_cap);
    EXPECT_EQ(rows[2].key, "Ctrl+Shift+E");
    struct Plain {
        std::size_t row;
        const char* key;
    };
    // The first element names its type so that the element type of the braced list can be deduced;
    // the bare pairs after it are then converted to it.
    for (const Plain p : {Plain{14, "[ ]"}, {15, "X"}, {16, "D"}, {17, "TAB"}, {18, "SPACE"}}) {
        EXPECT_EQ(rows[p.row].key, p.key);
        EXPECT_FALSE(rows[p.row].key_cap) << p.key;
    }
    EXPECT_EQ(rows[21].key, "Ctrl+U");
    std::string letters;
    for (std::size_t i = fixed_shortcut_count; i < rows.size(); ++i) letters += rows[i].key;
    EXPECT_EQ(letters, "VMLWCIJSBYEGROPATUHZ");
    EXPECT_EQ(rows[23].label, "Box select");
}

TEST(FontSheet, OrderWithoutRegardToCaseStableAndWithoutExactDuplicates) {
    const std::vector<std::string> in{"beta",  "Alpha",    "alpha",      "Ärger",      "Z",
                                      "Alpha", "Alphabet", "\u00c9cole", "DejaVu Sans"};
    // "Alpha" and "alpha" compare equal without case and keep their input order, while the second
    // "Alpha" is an exact duplicate and goes. Accented capitals are not folded to their base
    // letter, so they sort after "Z".
    const std::vector<std::string> out{"Alpha",       "alpha", "Alphabet", "beta",
                                       "DejaVu Sans", "Z",     "Ärger",    "\u00c9cole"};
    EXPECT_EQ(sorted_font_families(in), out);
}

TEST(FontSheet, RowsFollowTheQueryUpToTwoHundred) {
    std::vector<std::string> many;
    // Starting at 1000 gives every number four digits, so text order and number order agree.
    // "family 12" then matches 1200 to 1249, which is 50 names.
    for (int i = 0; i < 250; ++i) many.push_back("Family " + std::to_string(1000 + i));
    many.push_back("Two  Spaces");
    many.push_back("Noto Sans Bold");
    EXPECT_EQ(font_rows(many, "").size(), 200u);
    EXPECT_EQ(font_rows(many, "").front(), "Family 1000");
    EXPECT_EQ(font_rows(many, "family 12").size(), 50u);
    EXPECT_EQ(font_rows(many, "FAMILY 1249"), std::vector<std::string>{"Family 1249"});
    // Unlike the palette's query, this one is not trimmed: two blanks are searched for as they
    // stand and find the one name with a double space.
    EXPECT_EQ(font_rows(many, "  "), std::vector<std::string>{"Two  Spaces"});
    EXPECT_EQ(font_rows(many, "NOTO SANS"), std::vector<std::string>{"Noto Sans Bold"});
    EXPECT_TRUE(font_rows(many, "zzz").empty());
}

TEST(FontSheet, TheListIsBuiltOnceAndChoosingSetsThePendingStyle) {
    test::CanvasRig r;
    auto first = r.editor->sheets_host().editor_font_families();
    auto second = r.editor->sheets_host().editor_font_families();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(sorted_font_families(*first), *first);
    // Any earlier request is dropped first, so the pending flag checked at the end can only come
    // from choose_font.
    r.editor->canvas_tools().drop_text_style_request();
    choose_font(r.editor->sheets_host().hub(), "DejaVu Serif");
    EXPECT_EQ(r.editor->tool_settings().text_font, "DejaVu Serif");
    EXPECT_TRUE(r.editor->canvas_tools_part().text_style_pending);
}

TEST(ListSheets, EnterAndARowCloseThePaletteAndAFontRowClosesItsSheet) {
    test::CanvasRig r;
    r.editor->sheets_host().open_command_palette();
    // The host owns the sheet and this is a plain pointer into it. Once enter() succeeds the host
    // lets the sheet go, so the pointer must not be used after that.
    auto* palette = dynamic_cast<PaletteSheet*>(r.editor->sheets_host().shown_sheet().get());
    ASSERT_TRUE(palette);
    palette->set_query("zzzq");
    EXPECT_FALSE(palette->enter());
    EXPECT_TRUE(r.editor->sheets_host().shown_sheet());  // nothing matches: stays open
    palette->set_query("blur");
    const auto cmd = palette->enter();
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->name, palette_rows("blur").front().command.name);
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());

    // A fixed list makes the sheet's rows independent of the fonts installed on the machine that
    // runs the test.
    r.editor->sheets_host().keep_font_families(
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"A", "b"}));
    r.editor->sheets_host().open_font_sheet();
    auto* fonts = dynamic_cast<FontSheet*>(r.editor->sheets_host().shown_sheet().get());
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->rows(), (std::vector<std::string>{"A", "b"}));
    fonts->choose("b");
    EXPECT_EQ(r.editor->tool_settings().text_font, "b");
    EXPECT_FALSE(r.editor->sheets_host().shown_sheet());
    r.editor->sheets_host().open_font_sheet();  // the same list again, an empty query
    EXPECT_EQ(dynamic_cast<FontSheet*>(r.editor->sheets_host().shown_sheet().get())->query(), "");
    EXPECT_EQ(dynamic_cast<FontSheet*>(r.editor->sheets_host().shown_sheet().get())->rows().size(),
              2u);
}

}  // namespace
}  // namespace list_sheets_test
}  // namespace corvel_app::editor::sheets
