/*
 * Pins down how a language byte picks the texts, how language codes are looked up, and how
 * placeholders are filled.
 */
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include "l10n/base_texts.h"

namespace l10n_test {

TEST(L10n, LanguageByteIsTakenModuloSeven) {
    // 9 % 7 == 2, which is French.
    l10n::set_ui_language(9);
    EXPECT_EQ(l10n::base().cancel, "Annuler");
    l10n::set_ui_language(0);
    EXPECT_EQ(l10n::base().cancel, "Cancel");
    l10n::set_ui_language(255);  // 255 % 7 == 3
    EXPECT_EQ(l10n::base().cancel, "Cancelar");
    l10n::set_ui_language(0);
}

TEST(L10n, CodesAndOwnNames) {
    EXPECT_EQ(l10n::language_from_code("hu"), 4);
    EXPECT_EQ(l10n::language_from_code("HU"), -1);
    EXPECT_EQ(l10n::language_own_name(5), "Slovenčina");
}

TEST(L10n, FillPlaceholdersPairByPair) {
    EXPECT_EQ(l10n::fill_placeholders("About {app} {app}", {{"app", "X"}}), "About X X");
    // The pairs apply in turn to the whole text: "{a}{b}" becomes "{b}{b}", then "yy".
    EXPECT_EQ(l10n::fill_placeholders("{a}{b}", {{"a", "{b}"}, {"b", "y"}}), "yy");
    EXPECT_EQ(l10n::fill_placeholders("none", {{"k", "v"}}), "none");
}

}  // namespace l10n_test
