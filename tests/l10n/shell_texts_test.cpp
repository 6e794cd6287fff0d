/*
 * Checks that the shell texts and the short month names follow the current language, which each
 * step sets before it reads.
 */
#include "l10n/shell_texts.h"

#include <gtest/gtest.h>

namespace shell_texts_test {

namespace {

TEST(ShellTexts, LanguageByteModuloSevenAndTwelveMonths) {
    l10n::set_ui_language(9);
    EXPECT_EQ(l10n::shell().view, "Affichage");
    EXPECT_EQ(l10n::base().close, "Fermer");
    // Goes through each language, as a list with a month missing or blank could occur in just one
    // of them.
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
    // Read without fill_placeholders, so "{app}" is still in the text.
    EXPECT_EQ(l10n::shell().quit_app, "{app} beenden");
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace shell_texts_test
