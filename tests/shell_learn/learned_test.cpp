/*
 * Pins the text format of the file of read guides, and how LearnPanel loads it, marks guides as
 * read and saves them through a StoreQueue. Each store test prepares the folder before it makes
 * the queue and the panel, opens guides, then calls flush before looking at the file or the write
 * count. The panel holds a pointer to the queue, so the queue is declared first and outlives it.
 * What the panel found on disk decides whether later saves add to it, replace it or do not happen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "shell/json_store.h"
#include "shell/learn/learned_store.h"
#include "shell/learn/panel.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using shell::learn::LearnPanel;
using shell::learn::parse_learned;
using shell::learn::write_learned;

// Binary mode keeps line breaks as they are on disk, which the byte-exact comparisons need.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_all(const fs::path& p, std::string_view text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a panel reads it.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(LearnedFile, IsWrittenSortedByByteOneIdALineWithoutAFinalLineBreak) {
    EXPECT_EQ(write_learned({"crop", "brighten"}), "[\n  \"brighten\",\n  \"crop\"\n]");
    // By byte value "B" (42 hex) comes before "a" (61) and "b" (62), and "ü" comes last because
    // its first byte is C3. The quote inside an id is escaped.
    EXPECT_EQ(write_learned({"b", "B", "a\"q", "ü"}),
              "[\n  \"B\",\n  \"a\\\"q\",\n  \"b\",\n  \"\xc3\xbc\"\n]");
    EXPECT_EQ(write_learned({"x"}), "[\n  \"x\"\n]");
}

TEST(LearnedFile, TheStrictReaderTakesOnlyAnArrayOfStrings) {
    using Set = std::set<std::string>;
    // No value means the text was refused; an empty set means a valid file with nothing in it.
    // Repeated ids fold into one and unknown ids are kept, but a single element that is not a
    // string refuses the whole text.
    struct Case {
        const char* text;
        std::optional<Set> want;
    } cases[] = {
        {"[]", Set{}},
        {" \t\r\n[ ]\n ", Set{}},
        {"[\"crop\",\"crop\",\"zz-unknown\"]", Set{"crop", "zz-unknown"}},
        {"[\"a\\u00e9\\n\"]", Set{"a\xc3\xa9\n"}},
        {"[\n  \"brighten\",\n  \"crop\"\n]", Set{"brighten", "crop"}},
        {"", std::nullopt},
        {"{}", std::nullopt},
        {"{\"a\": 1}", std::nullopt},
        {"3", std::nullopt},
        {"[\"a\", 1]", std::nullopt},
        {"[[\"a\"]]", std::nullopt},
        {"[\"a\"] x", std::nullopt},
        {"[\"a\"", std::nullopt},
        {"[\"a\",]", std::nullopt},
        {"\xef\xbb\xbf[]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_learned(c.text), c.want) << c.text;
    for (const char* ids : {"crop", "a\"b", "\xc3\xa9t\xc3\xa9"}) {
        const Set s{ids, "open"};
        EXPECT_EQ(parse_learned(write_learned(s)), s);  // what is written reads back
    }
}

class LearnPanelStore : public ::testing::Test {
  protected:
    // Must stay the first member: members are initialised in order of declaration, and the two
    // paths are built from it.
    test_support::TempFolder tmp_;
    fs::path data_ = tmp_.path / "data";
    fs::path file_ = data_ / "learned.json";
};

TEST_F(LearnPanelStore, OpeningANewGuideSavesOnceThroughTheQueueAndKeepsUnknownIds) {
    fs::create_directories(data_);
    write_all(file_, "[\"zz-gone\", \"crop\", \"crop\"]");
    shell::StoreQueue queue(data_);
    LearnPanel panel({data_, &queue});
    int told = 0;
    panel.add_observer([&] { ++told; });
    EXPECT_EQ(panel.read_learned(), (std::set<std::string>{"crop", "zz-gone"}));

    panel.open_guide("crop");  // already read: nothing written
    queue.flush();
    EXPECT_EQ(panel.saves(), 0u);
    EXPECT_EQ(queue.writes(), 0u);
    EXPECT_EQ(panel.open_guide_id(), "crop");

    panel.scroll_y = 300;
    panel.open_guide("brighten");
    // The second call finds the guide already marked, so the queue still counts one write.
    panel.open_guide("brighten");
    queue.flush();
    EXPECT_EQ(queue.writes(), 1u);
    EXPECT_EQ(panel.scroll_y, 0);
    EXPECT_EQ(read_all(file_), "[\n  \"brighten\",\n  \"crop\",\n  \"zz-gone\"\n]");
    // Observers are told at every open, saved or not: once for "crop" and twice for "brighten".
    EXPECT_EQ(told, 3);

    panel.close_guide();
    panel.close_guide();  // none open: only redraws
    EXPECT_FALSE(panel.open_guide_id());
    EXPECT_EQ(told, 5);
}

TEST_F(LearnPanelStore, AMalformedFileIsReplacedAndAMissingOneMade) {
    const char* befores[] = {"{\"crop\": true}", nullptr};
    for (const char* before : befores) {
        // Starts each round from an empty folder, so the file of the first round is gone when the
        // missing case runs.
        fs::remove_all(data_);
        fs::create_directories(data_);
        if (before) write_all(file_, before);
        shell::StoreQueue queue(data_);
        LearnPanel panel({data_, &queue});
        EXPECT_TRUE(panel.read_learned().empty());
        panel.open_guide("text");
        queue.flush();
        EXPECT_EQ(read_all(file_), "[\n  \"text\"\n]") << (before ? before : "missing");
    }
}

TEST_F(LearnPanelStore, AFileThatCannotBeReadIsLeftAloneForTheRun) {
    // A folder where the file should be cannot be read; saving over it would lose what it is.
    fs::create_directories(file_ / "inside");
    shell::StoreQueue queue(data_);
    LearnPanel panel({data_, &queue});
    panel.open_guide("crop");
    panel.open_guide("open");
    queue.flush();
    EXPECT_EQ(queue.writes(), 0u);
    EXPECT_TRUE(fs::is_directory(file_ / "inside"));
    EXPECT_TRUE(panel.is_read("crop"));  // marks still show for this run
    EXPECT_TRUE(panel.is_read("open"));
}

TEST_F(LearnPanelStore, WithoutADataFolderNothingIsReadOrWritten) {
    // With no folder, read marks live in memory only.
    shell::StoreQueue queue(std::nullopt);
    LearnPanel panel({std::nullopt, &queue});
    panel.open_guide("crop");
    queue.flush();
    EXPECT_EQ(queue.writes(), 0u);
    EXPECT_TRUE(panel.is_read("crop"));
}

TEST(LearnPanel, AnObserverMayRemoveItselfAndTheSearchTellsOnlyOnChange) {
    LearnPanel panel;
    int a = 0, b = 0;
    int id_a = 0;
    // The id is captured by reference because it is known only after add_observer returns, when
    // the lambda already exists.
    id_a = panel.add_observer([&] {
        ++a;
        panel.remove_observer(id_a);
    });
    panel.add_observer([&] { ++b; });
    // The first call tells both observers, the second changes nothing, and the third tells the one
    // that is left, giving a = 1 and b = 2. A removal during the first round must therefore not
    // make the next observer miss its turn.
    panel.set_search_text("crop");
    panel.set_search_text("crop");
    panel.set_search_text("");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(panel.search_text(), "");
}

}  // namespace
