#include "l10n/shell_texts.h"

#include <set>

#include <gtest/gtest.h>

namespace {

std::set<std::string> placeholders(l10n::Text t) {
    std::set<std::string> out;
    for (std::size_t open = t.find('{'); open != l10n::Text::npos; open = t.find('{', open + 1)) {
        std::size_t close = t.find('}', open);
        if (close == l10n::Text::npos) break;
        out.insert(std::string(t.substr(open, close - open + 1)));
    }
    return out;
}

TEST(ShellTexts, EverySlotFilledInEveryLanguage) {
    EXPECT_TRUE(l10n::empty_slots(l10n::shell_table).empty());
}

// A translation that drops or renames a placeholder would show "{app}" or lose the value.
TEST(ShellTexts, TranslationsKeepTheEnglishPlaceholders) {
    std::vector<std::pair<std::string, std::set<std::string>>> english;
    l10n::shell_table.in(0).for_each(
        [&](const char* name, l10n::Text t) { english.emplace_back(name, placeholders(t)); });
    for (int lang = 1; lang < l10n::language_count; ++lang) {
        std::size_t i = 0;
        l10n::shell_table.in(lang).for_each([&](const char* name, l10n::Text t) {
            EXPECT_EQ(placeholders(t), english[i].second)
                << name << " (" << l10n::language_code(lang) << ")";
            ++i;
        });
    }
}

TEST(ShellTexts, LanguageByteModuloSevenAndTwelveMonths) {
    l10n::set_ui_language(9);
    EXPECT_EQ(l10n::shell().view, "Affichage");
    EXPECT_EQ(l10n::base().close, "Fermer");
    for (std::uint8_t lang = 0; lang < 7; ++lang) {
        l10n::set_ui_language(lang);
        auto months = l10n::short_month_names();
        EXPECT_EQ(months.size(), 12u) << int(lang);
        for (auto m : months) EXPECT_FALSE(m.empty()) << int(lang);
    }
    l10n::set_ui_language(0);
    EXPECT_EQ(l10n::short_month_names().front(), "Jan");
    EXPECT_EQ(l10n::fill_placeholders(l10n::shell().version, {{"version", "1.2.1"}}),
              "Version 1.2.1");
    l10n::set_ui_language(1);
    EXPECT_EQ(l10n::fill_placeholders(l10n::shell().version, {{"version", "1.2.1"}}),
              "Version 1.2.1");
    EXPECT_EQ(l10n::shell().quit_app, "{app} beenden");
    l10n::set_ui_language(0);
}

}  // namespace
