/*
 * Checks that the texts for recovered files keep their placeholders in each language, and that a
 * filled-in name reads correctly in German and English.
 */
#include "l10n/recovery_texts.h"

#include <gtest/gtest.h>

namespace recovery_texts_test {

TEST(RecoveryTexts, CompleteAndKeepTheirPlaceholders) {
    for (int i = 0; i < l10n::language_count; ++i) {
        const auto& t = l10n::recovery_table.in(i);
        EXPECT_NE(t.recovered_name.find("{name}"), std::string_view::npos) << i;
        EXPECT_NE(t.recover_detail.find("{app}"), std::string_view::npos) << i;
        EXPECT_NE(t.recover_detail.find("{name}"), std::string_view::npos) << i;
    }
}

TEST(RecoveryTexts, FormattedTextKeepsItsLanguage) {
    l10n::set_ui_language(1);
    // The label is a string of its own, so it must still read in German after the language is set
    // back to 0.
    std::string label =
        l10n::fill_placeholders(l10n::recovery().recovered_name, {{"name", "Urlaub"}});
    l10n::set_ui_language(0);
    EXPECT_EQ(label, "Urlaub (wiederhergestellt)");
    EXPECT_EQ(l10n::fill_placeholders(l10n::recovery().recovered_name, {{"name", "Holiday"}}),
              "Holiday (recovered)");
}

}  // namespace recovery_texts_test
