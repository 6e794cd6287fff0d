/*
 * Checks that the save and export messages keep their placeholders in each language, and that
 * filling one in gives the expected German and English sentences.
 */
#include "l10n/file_task_texts.h"

#include <gtest/gtest.h>

namespace file_task_texts_test {

TEST(FileTaskTexts, CompleteAndKeepTheirPlaceholders) {
    for (int i = 0; i < l10n::language_count; ++i) {
        const auto& t = l10n::file_task_table.in(i);
        EXPECT_NE(t.saved.find("{name}"), std::string_view::npos) << i;
        EXPECT_NE(t.exported.find("{name}"), std::string_view::npos) << i;
        EXPECT_NE(t.save_failed.find("{reason}"), std::string_view::npos) << i;
        EXPECT_NE(t.export_failed.find("{reason}"), std::string_view::npos) << i;
    }
}

TEST(FileTaskTexts, FilledInTheCurrentLanguage) {
    l10n::set_ui_language(1);
    // file_tasks() takes no language and follows the current one, so the German text is built
    // before the language goes back to 0, which also leaves English set for the check below.
    const std::string de = l10n::fill_placeholders(l10n::file_tasks().saved, {{"name", "a.psd"}});
    l10n::set_ui_language(0);
    EXPECT_EQ(de, "a.psd gespeichert.");
    EXPECT_EQ(l10n::fill_placeholders(l10n::file_tasks().export_failed,
                                      {{"reason", "the file is read-only"}}),
              "The export failed: the file is read-only");
}

}  // namespace file_task_texts_test
