/*
 * Checks the removal of old update folders and the choice of the user's temporary folder on a real
 * file system. Each case gets a fresh tree with a private folder to clean and an outside folder
 * that must survive. Ages are set by hand against a fixed time that is passed in as now, so the
 * results do not depend on the clock of the machine.
 */
#include "shell/update/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace shell::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string prefix = "orvane-corvel-update-";
// Exactly 16 hex digits, the length the name rule demands after the prefix.
const std::string hex16 = "0123456789abcdef";

class LeftoversTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/lumara-leftovers-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        temp = root / "tmp";
        outside = root / "outside";
        fs::create_directories(temp);
        fs::create_directories(outside / "keep");
        std::ofstream(outside / "keep" / "precious.txt") << "x";
        ::chmod(temp.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(root); }

    // Sets the modification time of `p` itself (not of a link's target).
    static void age(const fs::path& p, std::int64_t mtime) {
        // The first entry is the access time and the second the modification time. The flag below
        // makes the call act on a link itself.
        timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
    }
    // The age is set last, because creating entries inside a folder updates its modification time.
    fs::path folder(const std::string& name, std::int64_t mtime) {
        fs::path p = temp / name;
        fs::create_directories(p / "inner");
        std::ofstream(p / "inner" / "file.bin") << "data";
        age(p, mtime);
        return p;
    }

    fs::path root, temp, outside;
    // The file system stamps new entries with the real time, so an entry whose age matters has to
    // go through age().
    const std::int64_t t0 = 1'800'000'000;
    const std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::seconds(t0));
};

// Covers both letter cases, a letter just past f, 15 and 17 digits, a missing dash, another prefix
// and a byte outside ASCII.
TEST_F(LeftoversTest, NameRuleTable) {
    struct Case {
        std::string name;
        bool match;
    } cases[] = {
        {prefix + hex16, true},
        {prefix + "0123456789ABCDEF", true},
        {prefix + "0123456789abcdeg", false},
        {prefix + hex16.substr(1), false},
        {prefix + hex16 + "0", false},
        {"orvane-corvel-update" + hex16, false},
        {"other-update-" + hex16, false},
        {prefix + "0123456789abcde\xff", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_leftover_update_name(c.name, prefix), c.match) << c.name;
}

TEST_F(LeftoversTest, RemovesOnlyOldMatchingRealFolders) {
    // The limit is 600 seconds and inclusive: an age of exactly 600 goes, while 599 below stays.
    const fs::path old_enough = folder(prefix + "aaaaaaaaaaaaaaaa", t0 - 600);
    const fs::path older_upper = folder(prefix + "BBBBBBBBBBBBBBBB", t0 - 86400);
    const fs::path too_young = folder(prefix + "cccccccccccccccc", t0 - 599);
    const fs::path future = folder(prefix + "dddddddddddddddd", t0 + 100);
    const fs::path bad_name = folder(prefix + "gggggggggggggggg", t0 - 9999);
    const fs::path short_name = folder(prefix + "eeeeeeeeeeeeeee", t0 - 9999);
    const fs::path file = temp / (prefix + "ffffffffffffffff");
    std::ofstream(file) << "not a folder";
    age(file, t0 - 9999);
    // A link with a matching name to an old folder: neither the link nor its target goes.
    const fs::path link = temp / (prefix + "1111111111111111");
    fs::create_directory_symlink(outside, link);
    age(link, t0 - 9999);
    age(outside, t0 - 9999);
    // Inside a folder that goes, a link to the outside is removed as a link only.
    const fs::path with_link = folder(prefix + "2222222222222222", t0 - 700);
    fs::create_directory_symlink(outside / "keep", with_link / "inner" / "escape");
    age(with_link, t0 - 700);

    // The three are the two old folders and the one holding the link. The count covers top
    // folders, not the entries inside them.
    EXPECT_EQ(remove_old_update_files_in(temp, prefix, now), 3u);
    EXPECT_FALSE(fs::exists(old_enough));
    EXPECT_FALSE(fs::exists(older_upper));
    EXPECT_FALSE(fs::exists(with_link));
    for (const fs::path& stays : {too_young, future, bad_name, short_name, file})
        EXPECT_TRUE(fs::exists(stays)) << stays;
    // Asks about the link itself, since exists would follow it and report on the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.txt"));
}

TEST_F(LeftoversTest, DeepTreesGoWithTheirFolder) {
    const fs::path top = folder(prefix + "3333333333333333", t0 - 1000);
    fs::path p = top;
    for (int i = 0; i < 20; ++i) p /= "d";
    fs::create_directories(p);
    std::ofstream(p / "leaf") << "x";
    // Creating the first nested folder changed the time of the top one, so its age has to be set
    // again.
    age(top, t0 - 1000);
    EXPECT_EQ(remove_old_update_files_in(temp, prefix, now), 1u);
    EXPECT_FALSE(fs::exists(top));
}

TEST_F(LeftoversTest, OnlyAPrivateTemporaryFolderIsUsed) {
    ::setenv("TMPDIR", temp.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(user_temp_folder(), temp);
    // Shared folders, relative paths and links are not the user's own.
    const fs::path shared = root / "shared";
    // The mode is set by a separate chmod because the umask would trim it at creation.
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    // It points to the folder accepted above, so a refusal can come only from its being a link.
    const fs::path link = root / "link";
    fs::create_directory_symlink(temp, link);
    for (const std::string& v :
         {std::string("/tmp"), shared.string(), std::string("relative"), link.string()}) {
        ::setenv("TMPDIR", v.c_str(), 1);
        EXPECT_EQ(user_temp_folder(), std::nullopt) << v;
    }
    ::setenv("XDG_RUNTIME_DIR", temp.c_str(), 1);
    // TMPDIR still holds the refused link here, so this shows that XDG_RUNTIME_DIR is tried when
    // TMPDIR is unusable.
    EXPECT_EQ(user_temp_folder(), temp);
}

}  // namespace
}  // namespace shell::update
