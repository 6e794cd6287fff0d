#pragma once
// What every refused edit leaves on the fake hub: nothing committed, the tab still at its first
// step, one sticky toast saying why, and one change of everything, so the panel shows the
// unchanged layer again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/editor_fakes.h"

namespace test_support {

inline void expect_refused(const FakeDocumentEditing& fake, const std::string& why) {
    EXPECT_TRUE(fake.commits.empty());
    EXPECT_EQ(fake.tab->steps.size(), 1u);
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_EQ(fake.notices[0].text, why);
    EXPECT_TRUE(fake.notices[0].sticky);
    EXPECT_EQ(fake.announced,
              std::vector<corvel_app::editor::Change>{corvel_app::editor::Change::everything()});
}

}  // namespace test_support
