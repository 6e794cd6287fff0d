// The recorded actions' texts: every slot in all seven languages, with the same placeholders.
#include <gtest/gtest.h>

#include <set>

#include "l10n/actions_texts.h"

// Language 0 is the reference: its placeholder sets are collected once, and the remaining
// languages are compared with them slot by slot.
TEST(ActionsTexts, EverySlotInEveryLanguageKeepsItsPlaceholders) {
    EXPECT_TRUE(l10n::empty_slots(l10n::actions_table).empty());
    // Because it returns a set, "{n} of {n}" gives just "{n}": a translation may reorder or repeat
    // placeholders. An unclosed brace ends the scan.
    auto placeholders = [](std::string_view t) {
        std::set<std::string> out;
        for (std::size_t i = t.find('{'); i != std::string_view::npos; i = t.find('{', i + 1)) {
            std::size_t e = t.find('}', i);
            if (e == std::string_view::npos) break;
            out.insert(std::string(t.substr(i, e - i + 1)));
        }
        return out;
    };
    std::vector<std::pair<std::string, std::set<std::string>>> english;
    l10n::actions_table.in(0).for_each([&](const char* name, l10n::Text t) {
        english.push_back({name, placeholders(t)});
    });
    for (int lang = 1; lang < l10n::language_count; ++lang) {
        // The index restarts per language and relies on for_each visiting the slots in one fixed
        // order.
        std::size_t i = 0;
        l10n::actions_table.in(lang).for_each([&](const char* name, l10n::Text t) {
            EXPECT_EQ(placeholders(t), english[i].second) << name << " in language " << lang;
            ++i;
        });
    }
}
