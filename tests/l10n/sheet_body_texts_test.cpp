// The outline, move-by-numbers and layer style sheets' texts: every language filled in, and the
// outline's three positions told apart in each.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "l10n/sheet_body_texts.h"

namespace sheet_body_texts_test {

TEST(SheetBodyTexts, FilledInEveryLanguageWithDistinctPositions) {
    EXPECT_EQ(l10n::empty_slots(l10n::sheet_body_table), std::vector<std::string>{});
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        const auto& t = l10n::sheet_body_table.in(lang);
        const std::set<std::string> positions{std::string(t.stroke_inside),
                                              std::string(t.stroke_centre),
                                              std::string(t.stroke_outside)};
        EXPECT_EQ(positions.size(), 3u) << l10n::language_code(lang);
    }
}

}  // namespace sheet_body_texts_test
