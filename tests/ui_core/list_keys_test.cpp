// Up and Down in a layer list, and what an inline rename reports.
#include <gtest/gtest.h>

#include "ui/core/list_keys.h"

namespace ui {
namespace {

// Keys are listed from top to bottom, so down from 3 gives row 1. The ends do not wrap. With no
// selection, or one no longer in the list, both up and down go to row 0; other keys return
// nothing.
TEST(ListKeys, UpAndDownTable) {
    const std::vector<std::string> keys{"3", "2", "1"};
    struct Case {
        const char* key;
        std::optional<std::string_view> selected;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {"down", "3", 1},
        {"up", "2", 0},
        {"up", "3", std::nullopt},
        {"down", "1", std::nullopt},
        {"up", std::nullopt, 0},
        {"down", "gone", 0},
        {"left", "2", std::nullopt},
        {"enter", "2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list_row_for_key(c.key, keys, c.selected), c.row)
            << c.key << " " << c.selected.value_or("-");
    // An empty list has no row 0 to fall back to.
    EXPECT_EQ(list_row_for_key("down", {}, std::nullopt), std::nullopt);
}

// Unicode spaces are trimmed as well as ASCII ones, and inner spaces stay. A name that is empty
// after trimming reports nothing.
TEST(RenameCommit, TrimmedTextOrNothing) {
    struct Case {
        std::string_view typed;
        std::optional<std::string> reported;
    };
    const Case cases[] = {
        {"  Sky  ", "Sky"},    {"Sky", "Sky"},  // unchanged names are still reported
        {"   ", std::nullopt}, {"", std::nullopt}, {"\u00a0\u3000Ég\u2003\t\n", "Ég"},
        {"a b", "a b"},
    };
    for (const Case& c : cases) EXPECT_EQ(rename_commit_text(c.typed), c.reported) << c.typed;
}

}  // namespace
}  // namespace ui
