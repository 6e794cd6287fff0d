// Sample copies: free names up to 999, no overwriting, no partial file left on failure, the
// companion folder, and finding an earlier copy.
#include "shell/home/samples.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace samples_test {

namespace {

namespace fs = std::filesystem;
using namespace shell::home;

// Copies small made-up samples into temporary folders and checks the name, the contents and the
// error text of each copy. The name rules are tested by filling a folder and copying again, so the
// files left by one copy are the input of the next. The failure tests bring about real system
// errors, a file in place of a folder and a file size limit, and do not fake them. The last tests
// cover finding an earlier copy and the name splitting.
const std::uint8_t portrait_bytes[] = {0xff, 0xd8, 0xff, 0xe0, 1, 2, 3};

SamplePicture portrait(std::string file_name = "Portrait.jpg") {
    SamplePicture s;
    s.key = "portrait";
    s.file_name = std::move(file_name);
    s.contents = portrait_bytes;
    return s;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so comparing with expected text also
    // checks that the file exists.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CopySample, CreatesTheFolderThenNumbersEachNewCopy) {
    test_support::TempFolder dir;
    const fs::path folder = dir.path / "data" / "samples";
    struct Case {
        std::string file_name;
        std::vector<std::string> names;
    } cases[] = {
        {"Portrait.jpg", {"Portrait.jpg", "Portrait 2.jpg", "Portrait 3.jpg"}},
        {"Notes", {"Notes", "Notes 2"}},        // no extension: no dot
        {".hidden", {".hidden", ".hidden 2"}},  // a leading dot only: no extension
        {"sub/Fruit.png", {"Fruit.png"}},       // the last component only
    };
    // The cases share one folder and copies stay in it, so a name counts up from round to round.
    // Numbering starts at 2: the plain name counts as the first.
    for (const Case& c : cases) {
        for (const std::string& expected : c.names) {
            auto copy = copy_sample_to_samples_dir(portrait(c.file_name), folder);
            ASSERT_TRUE(copy.ok()) << copy.error();
            EXPECT_EQ(*copy, folder / expected);
            EXPECT_EQ(read(*copy),
                      std::string(std::begin(portrait_bytes), std::end(portrait_bytes)));
        }
    }
    EXPECT_FALSE(copy_sample_to_samples_dir(portrait(""), folder).ok());
}

TEST(CopySample, NoFreeNameAfter999AndNothingOverwritten) {
    test_support::TempFolder dir;
    std::ofstream(dir.path / "Portrait.jpg") << "mine";
    // Together with the plain name this takes 999 names, the last being "Portrait 999.jpg".
    for (int i = 2; i <= 999; ++i) {
        std::ofstream(dir.path / ("Portrait " + std::to_string(i) + ".jpg")) << "mine";
    }
    auto copy = copy_sample_to_samples_dir(portrait(), dir.path);
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error(), "no free name for the sample");
    EXPECT_EQ(read(dir.path / "Portrait.jpg"), "mine");
    // A gap in the middle is found and filled, so the search goes through the names and does not
    // continue after the highest number.
    fs::remove(dir.path / "Portrait 500.jpg");
    auto freed = copy_sample_to_samples_dir(portrait(), dir.path);
    ASSERT_TRUE(freed.ok());
    EXPECT_EQ(freed->filename(), "Portrait 500.jpg");
}

TEST(CopySample, AFolderThatCannotBeCreatedGivesTheSystemText) {
    test_support::TempFolder dir;
    // A regular file stands where a parent folder is needed; Linux answers with error 20, ENOTDIR.
    std::ofstream(dir.path / "file") << "x";
    auto copy = copy_sample_to_samples_dir(portrait(), dir.path / "file" / "samples");
    ASSERT_FALSE(copy.ok());
    EXPECT_NE(copy.error().find("(os error 20)"), std::string::npos) << copy.error();
}

TEST(CopySample, AFailedWriteLeavesNoPartialFile) {
    // A file size limit below the sample: the write fails after the name was taken.
    test_support::TempFolder dir;
    // Crossing the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The sample has 7 bytes, so at most 3 fit. The hard limit stays as it was, which lets the old
    // soft limit be set again.
    small.rlim_cur = 3;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto copy = copy_sample_to_samples_dir(portrait(), dir.path);
    // The limit and the signal are put back before the first assertion on the copy, since a failed
    // ASSERT leaves the test at once and would keep them for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_FALSE(copy.ok());
    EXPECT_NE(copy.error().find("os error"), std::string::npos) << copy.error();
    EXPECT_FALSE(fs::exists(dir.path / "Portrait.jpg"));
}

TEST(CopySample, CompanionsLandInANewFolderNamedAfterTheStem) {
    test_support::TempFolder dir;
    const std::uint8_t side[] = {'s'};
    SamplePicture s = portrait("Scene.psd");
    s.companions = {{"texture.png", side}};
    // With "Scene" taken, the number goes to the folder and the file inside keeps its plain name,
    // next to its companion.
    fs::create_directory(dir.path / "Scene");
    auto copy = copy_sample_to_samples_dir(s, dir.path);
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_EQ(*copy, dir.path / "Scene 2" / "Scene.psd");
    EXPECT_EQ(read(dir.path / "Scene 2" / "texture.png"), "s");
}

TEST(FindFileByStemPrefix, TheStemAloneOrWithANumberAndTheSameExtension) {
    test_support::TempFolder dir;
    for (const char* name :
         {"Portraits of family.jpg", "Portrait.png", "Portrait 2.jpg", "Portrait x.jpg"}) {
        std::ofstream(dir.path / name) << "x";
    }
    // "Portraits of family" goes on without a space and "Portrait x" has no number after it, so
    // neither counts as a copy of "Portrait".
    EXPECT_EQ(find_file_by_stem_prefix("Portrait", "jpg", dir.path), dir.path / "Portrait 2.jpg");
    EXPECT_EQ(find_file_by_stem_prefix("Portrait", "png", dir.path), dir.path / "Portrait.png");
    // The extension is compared with its case, and a missing folder, as in the last call, gives no
    // result and no error.
    EXPECT_EQ(find_file_by_stem_prefix("Portrait", "JPG", dir.path), std::nullopt);
    EXPECT_EQ(find_file_by_stem_prefix("Fruit", "jpg", dir.path), std::nullopt);
    EXPECT_EQ(find_file_by_stem_prefix("Portrait", "jpg", dir.path / "none"), std::nullopt);
}

TEST(SplitFileName, AtTheLastDot) {
    EXPECT_EQ(split_file_name("a.b.jpg").stem, "a.b");
    EXPECT_EQ(split_file_name("a.b.jpg").extension, "jpg");
    // A dot at the very start does not begin an extension, the same rule by which ".hidden" is
    // numbered ".hidden 2".
    EXPECT_EQ(split_file_name(".psd").extension, std::nullopt);
    EXPECT_EQ(split_file_name("..").extension, std::nullopt);
    EXPECT_EQ(split_file_name("x").stem, "x");
}

}  // namespace
}  // namespace samples_test
