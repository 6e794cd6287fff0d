// The panels' text groups are filled in every language and keep the English placeholders.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "l10n/adjust_row_texts.h"
#include "l10n/layers_panel_texts.h"

namespace panel_texts_test {

namespace {

// Repeated names are kept, so a translation must use each one as often as English does, in
// whatever order.
std::multiset<std::string> placeholders(l10n::Text t) {
    std::multiset<std::string> out;
    for (std::size_t open = t.find('{'); open != l10n::Text::npos; open = t.find('{', open + 1)) {
        const std::size_t close = t.find('}', open);
        // An unclosed brace gives "{" alone, which can't equal a complete "{name}".
        out.insert(std::string(t.substr(open, close == l10n::Text::npos ? 1 : close - open + 1)));
        if (close == l10n::Text::npos) break;
    }
    return out;
}

template <class Record>
void check_table(const l10n::Table<Record>& table) {
    // Comparing with an empty list makes a failure print the slots that are empty.
    EXPECT_EQ(l10n::empty_slots(table), std::vector<std::string>{});
    std::vector<std::multiset<std::string>> english;
    table.in(0).for_each([&](const char*, l10n::Text t) { english.push_back(placeholders(t)); });
    for (int lang = 1; lang < l10n::language_count; ++lang) {
        std::size_t i = 0;
        table.in(lang).for_each([&](const char* slot, l10n::Text t) {
            // The index moves on once per slot, so it relies on for_each visiting the slots in the
            // same order as it did for English.
            EXPECT_EQ(placeholders(t), english[i++]) << slot << " " << lang;
        });
    }
}

TEST(PanelTexts, FilledInEveryLanguageWithTheEnglishPlaceholders) {
    check_table(l10n::adjust_row_table);
    check_table(l10n::layers_panel_table);
}

}  // namespace
}  // namespace panel_texts_test
