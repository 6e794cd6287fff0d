// The journal's book: whether a tab's work is kept safe, and which tabs it keeps.
#include "corvel_app/editor/journal_book.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "corvel_app_ops/fixtures.h"

namespace corvel_app::editor {
namespace journal_book_test {
namespace {

// Sets the id and the change count by hand, the two values of a tab that these tests vary.
DocumentTab tab_with(std::uint32_t id, std::uint64_t change_count) {
    DocumentTab tab(ops_test::document(4, 4), "Opened");
    tab.id = id;
    tab.change_count = change_count;
    return tab;
}

TEST(JournalBook, KeptSafeOnlyWhileTheJournalHoldsTheTabsCurrentChange) {
    struct Case {
        const char* what;
        bool booked;
        std::optional<std::uint64_t> journaled;
        bool kept_safe;
    };
    // The tab stands at change 7, and only an equal count is safe. A later count is refused too,
    // because a record at 8 does not describe this tab's state.
    const Case cases[] = {
        {"never booked", false, std::nullopt, false},
        {"booked, never written", true, std::nullopt, false},
        {"written before the latest change", true, 6, false},
        {"written at the latest change", true, 7, true},
        {"written at a later count (a stale tab)", true, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalBook book;
        // `of` makes the record when there is none, so the first row must not call it if it is to
        // test a tab the book has never seen.
        if (c.booked) book.of(3).journaled_change_count = c.journaled;
        EXPECT_EQ(book.kept_safe(tab_with(3, 7)), c.kept_safe);
        EXPECT_FALSE(book.kept_safe(tab_with(4, 7))) << "another tab's record is not this one's";
    }
}

TEST(JournalBook, ASaveRestartsTheIntervalAndForgettingStartsOver) {
    JournalBook book;
    EXPECT_FALSE(book.find(1));
    const Instant at = Instant{} + std::chrono::seconds(5);
    book.note_saved(1, at);
    ASSERT_TRUE(book.find(1));
    EXPECT_EQ(book.find(1)->last_write_time, at);
    // The defaults a new record starts from.
    EXPECT_EQ(book.find(1)->autosave_delay, std::chrono::milliseconds(30'000));
    EXPECT_EQ(book.find(1)->autosave_quiet, std::chrono::milliseconds(1'000));
    EXPECT_FALSE(book.find(1)->autosave_running);
    book.of(1).journaled_change_count = 2;
    book.forget(1);
    // Checked before `of` is called again, since that call makes a new record and would hide
    // whether the old one was removed.
    EXPECT_FALSE(book.find(1));
    EXPECT_FALSE(book.of(1).journaled_change_count) << "made again with nothing booked";
}

TEST(JournalBook, KeepOnlyDropsTheTabsThatAreGone) {
    JournalBook book;
    for (std::uint32_t id : {1u, 2u, 5u, 9u}) book.of(id).journaled_change_count = id;
    // The list names the open tabs. 1 and 5 are missing from it and lose their records, while 11
    // is open but was never booked and must not gain one.
    book.keep_only({2, 9, 11});
    EXPECT_FALSE(book.find(1));
    EXPECT_FALSE(book.find(5));
    ASSERT_TRUE(book.find(2));
    ASSERT_TRUE(book.find(9));
    EXPECT_EQ(book.find(9)->journaled_change_count, 9u) << "a kept record is left as it was";
    EXPECT_FALSE(book.find(11)) << "an open tab with nothing booked gets no record";
    // With no tab open, an empty list drops all records; it does not mean that nothing needs to be
    // done.
    book.keep_only({});
    EXPECT_FALSE(book.find(2));
    EXPECT_FALSE(book.find(9));
}

}  // namespace
}  // namespace journal_book_test
}  // namespace corvel_app::editor
